#pragma once
// The main window's state: the working lines, every setting and the two
// tables. Qt-free; the window owns one and the analysis works on it.
#include <cstdint>
#include <string>

#include "support/LineList.h"

namespace scrivette {

struct MainState {
    LineList workLines;           // the text under analysis; empty while idle
    bool isMailMagazine = false;  // the last classification found a mail magazine
    std::string mailFolder;       // save folder for ordinary mails, with trailing separator
    std::string magazineFolder;   // save folder for mail magazines
    std::string extension;        // extension of output files, with its dot
    std::string dateFormat;       // date pattern of output file names
    int32_t lineLimit = 0;        // leading memo lines the classification examines, 0 for all
    bool autoSave = false;        // save at once after every analysis
    bool removeFrame = false;     // delete the web-mail header and footer

    // File-header table: row i across the three columns.
    LineList findStrings;
    LineList fileHeaders;
    LineList magazineFlags;
    // Web-mail service table: row i across the four columns.
    LineList serviceNames;
    LineList headerLines;
    LineList footerLines;
    LineList serviceStrings;
};

}  // namespace scrivette
