#pragma once
// The About box: a caption, a credit line and an OK button that closes it.
#include <QDialog>

class QPushButton;

namespace scrivette {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* okButton_ = nullptr;
};

}  // namespace scrivette
