#pragma once
// Building blocks of the fixed-layout dialogs: the window font, controls
// placed at their pixel positions with their names, a dialog base that
// keeps Enter and Esc from pressing any button, and the base of the
// settings dialogs.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "settings/SettingsLocation.h"
#include "support/LineList.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace scrivette {

class DialogSeams;
struct MainState;

// The window font of every window: "ＭＳ Ｐゴシック", 9 points.
QFont WindowFont();

// Captions are CP932 byte strings.
QLabel* AddLabel(QWidget* parent, const char* name, std::string_view caption, int left, int top);
QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry);
// Never a default button: Enter presses no button of these dialogs.
QPushButton* AddButton(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry);
QCheckBox* AddCheckBox(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry);
// An edit with arrows: one spin box named spinBoxName whose own edit
// field is named editName. Steps of 1, no wrap-around.
QSpinBox* AddSpinBox(QWidget* parent, const char* spinBoxName, const char* editName, int maximum,
                     const QRect& geometry);
QLineEdit* EditFieldOf(QSpinBox* spinBox);
// A drop-down box without a typing area.
QComboBox* AddComboBox(QWidget* parent, const char* name, const QRect& geometry);
// A plain area that holds other controls.
QWidget* AddPanel(QWidget* parent, const char* name, const QRect& geometry);
QTabWidget* AddTabWidget(QWidget* parent, const char* name, const QRect& geometry);
// A new last tab of the tab widget, with its caption.
QWidget* AddTab(QTabWidget* pages, const char* name, std::string_view caption);

// Tab moves from each control to the next one of the list.
void ChainTabOrder(std::initializer_list<QWidget*> order);

// The row selected in the box; no selection raises an IndexError.
std::size_t SelectedRow(const QComboBox& box);
// Replaces the box's entries by the list's lines and selects none.
void FillEntries(QComboBox& box, const LineList& lines);

// Rows of the tables edited by the dialogs. Columns of unequal length come
// only from a hand-edited settings file: a row past a column's end reads
// as the empty text there, and its deletion leaves that column as it is.
std::string EntryOrEmpty(const LineList& column, std::size_t i);
void DeleteIfPresent(LineList& column, std::size_t i);

// Runs the handler through the error report whenever the button is pressed.
void OnClick(QPushButton* button, DialogSeams& seams, QWidget* window,
             std::function<void()> handler);

// A dialog with a fixed client size, centred on the screen when shown, whose
// Esc key closes nothing (it has no cancel button).
class FixedDialog : public QDialog {
public:
    FixedDialog(QWidget* parent, std::string_view caption, int width, int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

void CentreOnScreen(QWidget& window);

// A dialog that edits the main window state and writes its own group of
// the settings file. Each real showing, not the return from being
// minimised, runs FillControls through the error report.
class SettingsDialog : public FixedDialog {
public:
    SettingsDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams, QWidget* parent,
                   std::string_view caption, int width, int height);

    virtual void FillControls() = 0;

protected:
    void showEvent(QShowEvent* event) override;

    MainState& state_;
    const SettingsLocation iniFile_;
    DialogSeams& seams_;
};

}  // namespace scrivette
