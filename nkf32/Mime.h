#pragma once
// MIME encoded words (=?charset?B?...?= and =?charset?Q?...?=).
#include <string>
#include <vector>

#include "nkf32/Coding.h"

namespace scrivette::nkf {

// A run of adjacent encoded words, decoded to bytes. Adjacent words of one
// coding form one part, so a character or escape sequence split between
// them comes out whole; the white space between the words is dropped.
struct EncodedRun {
    struct Part {
        Coding coding;
        std::string bytes;
    };
    std::vector<Part> parts;
    const unsigned char* end = nullptr;  // behind the last word
};

// Reads the run of encoded words that starts at p. False when no word we
// can decode starts there (malformed, unknown charset, or decoding to a NUL
// byte, which would cut the text short): the text is then left as it is.
bool ParseEncodedRun(const unsigned char* p, const unsigned char* end, EncodedRun& run);

}  // namespace scrivette::nkf
