#pragma once
// The About box: a caption, a credit line and an OK button that closes it.
#include <QDialog>

class QLabel;
class QPushButton;

namespace scrivette {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label2 = nullptr;
    QPushButton* BOK = nullptr;
};

}  // namespace scrivette
