#pragma once
// Building blocks of the fixed-layout dialogs: the window font, controls
// placed at their pixel positions with their names, and a dialog base that
// keeps Enter and Esc from pressing any button.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <cstddef>
#include <functional>
#include <string_view>

#include "support/LineList.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QWidget;

namespace scrivette {

class TDialogSeams;

// The window font of every window: "ＭＳ Ｐゴシック", 9 points.
QFont WindowFont();

// Captions are CP932 byte strings.
QLabel* AddLabel(QWidget* parent, const char* name, std::string_view caption, int left,
                 int top);
QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry);
// Never a default button: Enter presses no button of these dialogs.
QPushButton* AddButton(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry);
QCheckBox* AddCheckBox(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry);
// An edit with up-down arrows: one spin box named upDownName whose own edit
// field is named editName. Steps of 1, no wrap-around.
QSpinBox* AddUpDown(QWidget* parent, const char* upDownName, const char* editName, int maximum,
                    const QRect& geometry);
QLineEdit* EditOf(QSpinBox* upDown);

// The row selected in the box; no selection raises an IndexError.
std::size_t SelectedRow(const QComboBox& box);
// Replaces the box's entries by the list's lines and selects none.
void FillEntries(QComboBox& box, const LineList& lines);

// Runs the handler through the error report whenever the button is pressed.
void OnClick(QPushButton* button, TDialogSeams& seams, QWidget* window,
             std::function<void()> handler);

// A dialog with a fixed client size, centred on the screen when shown, whose
// Esc key closes nothing (it has no cancel button).
class TFixedDialog : public QDialog {
public:
    TFixedDialog(QWidget* parent, std::string_view caption, int width, int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

void CentreOnScreen(QWidget& window);

}  // namespace scrivette
