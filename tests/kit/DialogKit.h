#pragma once
// The test kit's dialog part: a settings dialog with all it works on,
// tables of cases that recur, and looks at widgets and files.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "codec/Cp932.h"
#include "gui/QtText.h"
#include "gui/Seams.h"
#include "kit/QtKit.h"
#include "kit/TempFolder.h"
#include "settings/MainState.h"
#include "settings/SettingsFile.h"
#include "support/FileIO.h"

namespace scrivette::test {

// A folder for one test with the settings file's name in it.
class SettingsFolder : public TempFolder {
public:
    // Root may write anywhere, so a settings file that cannot be written is
    // one in a folder that does not exist.
    std::filesystem::path Unwritable() const { return Path() / "missing" / "scrivette.INI"; }
    void Write(const std::string& text) const { ReplaceFileAtomically(Ini(), text); }
    std::string Bytes() const { return PathExists(Ini()) ? ReadFileBytes(Ini()) : std::string(); }
    // The file's section and key lines in order, blank lines left out.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string line;
        for (char c : Bytes()) {
            if (c == '\r' || c == '\n') {
                if (!line.empty()) lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

// The child widget of that name; the test stops when it is missing.
template <class T>
T* Child(const QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

// The caption of a window, label or button, in CP932.
inline std::string CaptionOf(const QWidget& window, const QString& name) {
    if (name.isEmpty()) return ToCp932(window.windowTitle());
    const QWidget* w = window.findChild<QWidget*>(name);
    if (!w) qFatal("no widget named %s", qPrintable(name));
    if (auto* label = qobject_cast<const QLabel*>(w)) return ToCp932(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return ToCp932(button->text());
    qFatal("%s has no caption", qPrintable(name));
}

inline QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }
inline QList<QByteArray> Bytes(const std::vector<std::string>& lines) {
    QList<QByteArray> list;
    for (const std::string& line : lines) list.append(Bytes(line));
    return list;
}

// The section and key lines a writer puts into a new file.
inline std::vector<std::string> Section(const std::string& name,
                                        std::initializer_list<std::string> keys) {
    std::vector<std::string> lines{"[" + name + "]"};
    lines.insert(lines.end(), keys);
    return lines;
}

enum class IniPlace { kWritable, kUnwritable };

// A settings dialog, not yet shown, on a state, scripted seams and a
// settings folder of its own.
template <class TDialog>
class DialogRig {
public:
    explicit DialogRig(MainState initial = {}, IniPlace place = IniPlace::kWritable)
        : state(std::move(initial)),
          dialog(state, place == IniPlace::kWritable ? folder.Ini() : folder.Unwritable(), seams,
                 nullptr) {}

    template <class T>
    T* Get(const char* name) const {
        return Child<T>(dialog, name);
    }
    void Click(const char* button) const { Get<QPushButton>(button)->click(); }
    QStringList Entries(const char* box) const {
        QStringList entries;
        auto* list = Get<QComboBox>(box);
        for (int i = 0; i < list->count(); ++i) entries.append(list->itemText(i));
        return entries;
    }
    // The settings file of that text, loaded into the state as at start-up;
    // then the dialog is shown.
    void LoadAndShow(const std::string& text) {
        folder.Write(text);
        LoadSettings(folder.Ini(), state);
        dialog.show();
    }
    // Leaves the dialog by its Cancel button or by the close box.
    void Cancel(bool closeBox) {
        if (closeBox)
            dialog.close();
        else
            Click("cancelButton");
    }
    // A settings file that could not be written: its name in the one
    // message, and the dialog still open for another try.
    void ExpectWriteReported() const {
        QCOMPARE(seams.errors.size(), 1);
        QVERIFY(seams.errors[0].contains("scrivette.INI"));
        QVERIFY(dialog.isVisible());
    }

    SettingsFolder folder;
    MainState state;
    ScriptedSeams seams;
    TDialog dialog;
};

// Rows of the caption tables; an empty name stands for the window.
struct Caption {
    const char* name;
    const char* readable;
};
inline void CaptionRows(std::initializer_list<Caption> captions) {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("readable");
    for (const Caption& caption : captions) {
        QTest::newRow(*caption.name ? caption.name : "window")
            << QString::fromLatin1(caption.name) << QByteArray(caption.readable);
    }
}
// The caption of the current row against the CP932 form of its readable text.
inline void CompareCaption(const QWidget& dialog) {
    QFETCH(QString, name);
    QFETCH(QByteArray, readable);
    QCOMPARE(Bytes(CaptionOf(dialog, name)), Bytes(Sjis(readable.constData())));
}

// The two ways to leave a dialog without OK, for DialogRig::Cancel.
inline void CancelRows() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cancel button") << false;
    QTest::newRow("close box") << true;
}

// The moments a deletion may find no row selected.
inline void NoSelectionRows() {
    QTest::addColumn<bool>("afterADeletion");
    QTest::newRow("right after showing") << false;
    QTest::newRow("right after a deletion") << true;
}

}  // namespace scrivette::test

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::optional<QString>)
