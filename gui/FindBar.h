#pragma once
// The find bar over the memo: the text to find, next and previous, match
// case and wrap around. Enter finds the next hit, Shift+Enter the previous
// one, Esc closes the bar. The window does the finding (onFind) and the bar
// says when there was no hit.
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scrivette {

struct FindRequest {
    QString text;
    bool backward = false;
    bool matchCase = false;
    bool wrapAround = true;
};

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    // Shows the bar with the text chosen, ready to type.
    void Open();
    // Finds the next (or previous) hit of the bar's text.
    void FindAgain(bool backward);
    QLineEdit* Edit() const { return edit_; }

    // Finds the request's text; false when there is no hit.
    std::function<bool(const FindRequest& request)> onFind;
    // The bar closed: the focus goes back to the memo.
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Close();

    QLineEdit* edit_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QCheckBox* matchCaseCheck_ = nullptr;
    QCheckBox* wrapAroundCheck_ = nullptr;
    QLabel* resultLabel_ = nullptr;
};

}  // namespace scrivette
