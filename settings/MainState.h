#pragma once
// The main window's state: the working lines, every setting and the two
// tables. Qt-free; the window owns one and the analysis works on it.
#include <cstdint>
#include <string>

#include "support/LineList.h"

namespace scrivette {

struct TMainState {
    LineList FWorkLines;         // the text under analysis; empty while idle
    bool FIsMailMag = false;     // the last classification found a mail magazine
    std::string FDefaultPath;    // save folder for ordinary mails, with trailing separator
    std::string FMailMagPath;    // save folder for mail magazines
    std::string FExtension;      // extension of output files, with its dot
    std::string FDateFormat;     // date pattern of output file names
    int32_t FLineLimit = 0;      // leading memo lines the classification examines, 0 for all
    bool FAutoSave = false;      // save at once after every analysis
    bool FHeaderDelete = false;  // delete the web-mail header and footer

    // File-header table: row i across the three columns.
    LineList FFindStrings;
    LineList FFileHeaders;
    LineList FMailMagFlags;
    // Web-mail service table: row i across the four columns.
    LineList FServiceNames;
    LineList FHeaderLines;
    LineList FFooterLines;
    LineList FServiceStrings;
};

}  // namespace scrivette
