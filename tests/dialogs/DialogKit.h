#pragma once
// What the dialog tests share: scripted dialogs and message box, a
// temporary settings file, and looks at widgets and files.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/QtText.h"
#include "app/Seams.h"
#include "support/Cp932.h"
#include "support/FileIO.h"

namespace scrivette::test {

// Answers every picker from a script and keeps every message shown.
class TScriptedSeams : public TDialogSeams {
public:
    std::deque<std::optional<QString>> folderAnswers;
    QStringList folderTitles;
    QStringList folderStarts;
    QStringList errors;

    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> FolderName(QWidget*, const QString& title,
                                      const QString& startFolder) override {
        folderTitles.append(title);
        folderStarts.append(startFolder);
        if (folderAnswers.empty()) return std::nullopt;
        std::optional<QString> answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    void OpenDocument(const QUrl&) override {}
};

// The CP932 form of a readable (UTF-8) text.
inline std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8); }

// A folder for one test with the settings file's name in it.
class TSettingsFolder {
public:
    TSettingsFolder() : ini_(Path() / "scrivette.INI") {}
    std::filesystem::path Path() const { return dir_.path().toStdString(); }
    const std::filesystem::path& Ini() const { return ini_; }
    void Write(const std::string& text) const { ReplaceFileAtomically(ini_, text); }
    std::string Bytes() const { return PathExists(ini_) ? ReadFileBytes(ini_) : std::string(); }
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

private:
    QTemporaryDir dir_;
    std::filesystem::path ini_;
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

}  // namespace scrivette::test

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::optional<QString>)
