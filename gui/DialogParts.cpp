/*
 * Builds the controls that the dialogs share and gives those dialogs their common behaviour. The
 * Add helpers make a control under the given parent, decode its CP932 caption if it has one, and
 * set an object name by which it can be found. Button clicks and the filling of a settings dialog
 * both go through RunCommand with the dialog's seams. The row helpers read and change columns of
 * lines by index and accept an index past a column's end.
 */
#include "gui/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "gui/QtText.h"
#include "gui/Seams.h"
#include "support/Errors.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {
constexpr std::string_view kWindowFontName = texts::gui::kWindowFace;
using texts::gui::kNoRowSelected;

// The control with its name, at its place.
template <class TControl>
TControl* Placed(TControl* control, const char* name, const QRect& geometry) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}
}  // namespace

QFont WindowFont() {
    QFont font(FromCp932(kWindowFontName));
    // A size in points, so the text follows the screen's resolution.
    font.setPointSize(9);
    return font;
}

QLabel* AddLabel(QWidget* parent, const char* name, std::string_view caption, int left, int top) {
    auto* label = new QLabel(FromCp932(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // No size is passed in, so the label takes the one its text needs.
    label->adjustSize();
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& geometry) {
    return Placed(new QLineEdit(parent), name, geometry);
}

QPushButton* AddButton(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry) {
    auto* button = Placed(new QPushButton(FromCp932(caption), parent), name, geometry);
    // A push button in a QDialog is auto-default from the start, and Enter could press it. A
    // dialog that wants a default button has to set one itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox* AddCheckBox(QWidget* parent, const char* name, std::string_view caption,
                       const QRect& geometry) {
    auto* box = Placed(new QCheckBox(FromCp932(caption), parent), name, geometry);
    // The platform's box and font may need more room than the layout gives.
    box->resize(std::max(geometry.width(), box->sizeHint().width()), geometry.height());
    return box;
}

QSpinBox* AddSpinBox(QWidget* parent, const char* spinBoxName, const char* editName, int maximum,
                     const QRect& geometry) {
    auto* spinBox = new QSpinBox(parent);
    spinBox->setObjectName(QString::fromLatin1(spinBoxName));
    spinBox->setRange(0, maximum);
    spinBox->setSingleStep(1);
    // Stepping up at the maximum or down at 0 stays there.
    spinBox->setWrapping(false);
    spinBox->setGeometry(geometry);
    // The spin box makes its own edit field, which gets a separate name so that it can be found
    // apart from the box.
    EditFieldOf(spinBox)->setObjectName(QString::fromLatin1(editName));
    return spinBox;
}

QLineEdit* EditFieldOf(QSpinBox* spinBox) {
    return spinBox->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

QComboBox* AddComboBox(QWidget* parent, const char* name, const QRect& geometry) {
    auto* box = Placed(new QComboBox(parent), name, geometry);
    box->setEditable(false);
    return box;
}

QWidget* AddPanel(QWidget* parent, const char* name, const QRect& geometry) {
    return Placed(new QWidget(parent), name, geometry);
}

QTabWidget* AddTabWidget(QWidget* parent, const char* name, const QRect& geometry) {
    return Placed(new QTabWidget(parent), name, geometry);
}

QWidget* AddTab(QTabWidget* pages, const char* name, std::string_view caption) {
    // Made without a parent because addTab takes the page over, and the tab widget then owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, FromCp932(caption));
    return page;
}

void ChainTabOrder(std::initializer_list<QWidget*> order) {
    // Links neighbours in turn: a, b, c gives a to b, then b to c. Fewer than two controls leave
    // the order alone.
    const auto* controls = order.begin();
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

std::size_t SelectedRow(const QComboBox& box) {
    const int row = box.currentIndex();
    // No selection is row -1, which must be caught before the cast, where it would become a huge
    // index.
    if (row < 0) throw IndexError(std::string(kNoRowSelected));
    return static_cast<std::size_t>(row);
}

void FillEntries(QComboBox& box, const LineList& lines) {
    QStringList entries;
    for (std::string_view line : lines) entries.append(FromCp932(line));
    // addItems appends, so the old entries have to go first.
    box.clear();
    box.addItems(entries);
    box.setCurrentIndex(-1);  // adding to an empty box selects its first entry
}

std::string EntryOrEmpty(const LineList& column, std::size_t i) {
    // Columns may differ in length, and a missing entry reads as empty.
    return i < column.Count() ? std::string(column[i]) : std::string();
}

void DeleteIfPresent(LineList& column, std::size_t i) {
    if (i < column.Count()) column.Delete(i);
}

void OnClick(QPushButton* button, DialogSeams& seams, QWidget* window,
             std::function<void()> handler) {
    // The window is the connection's context, so the connection ends with it. The seams are held
    // by reference and must live as long as the connection.
    QObject::connect(
        button, &QPushButton::clicked, window,
        [&seams, window, handler = std::move(handler)] { RunCommand(seams, window, handler); });
}

FixedDialog::FixedDialog(QWidget* parent, std::string_view caption, int width, int height)
    : QDialog(parent) {
    setWindowTitle(FromCp932(caption));
    setFont(WindowFont());
    setFixedSize(width, height);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would close the window on Escape. The key is accepted here, so it goes no further.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FixedDialog::showEvent(QShowEvent* event) {
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void CentreOnScreen(QWidget& window) {
    // A window with no screen stays where it is.
    if (const QScreen* screen = window.screen()) {
        // The frame includes the title bar, and the available area leaves out the taskbar, so the
        // whole window is centred in the space it can use.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

SettingsDialog::SettingsDialog(MainState& state, SettingsLocation iniFile, DialogSeams& seams,
                               QWidget* parent, std::string_view caption, int width, int height)
    : FixedDialog(parent, caption, width, height),
      state_(state),
      iniFile_(std::move(iniFile)),
      seams_(seams) {}

void SettingsDialog::showEvent(QShowEvent* event) {
    // Each time the program shows the dialog its controls are filled again, before it is centred.
    // A restore from minimised skips this, so that what the user has typed is kept.
    if (!event->spontaneous()) {  // not when the window comes back from being minimised
        RunCommand(seams_, this, [this] { FillControls(); });
    }
    FixedDialog::showEvent(event);
}

}  // namespace scrivette
