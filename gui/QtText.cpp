/*
 * Converts between CP932 byte strings and Qt's UTF-16 text, leaving the character tables to the
 * cp932 functions and handling surrogates and buffer sizes here.
 */
#include "gui/QtText.h"

#include "codec/Cp932.h"

namespace scrivette {

QString FromCp932(std::string_view bytes) {
    // One unit per byte is room enough: a two-byte character gives a single UTF-16 unit, and the
    // surplus is cut off below.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    const std::size_t units = cp932::DecodeUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(static_cast<qsizetype>(units));  // escapes stay lone surrogates
    return text;
}

std::string ToCp932(const QString& text) {
    std::u32string code;
    code.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A full pair becomes one code point, D83D DE00 giving U+1F600; a lone surrogate passes
        // unchanged, so the escapes of FromCp932 reach Encode.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            code += QChar::surrogateToUcs4(u, text[++i].unicode());
        } else {
            code += char32_t{u};
        }
    }
    return cp932::Encode(code);
}

void AppendPasted(std::string& out, const QString& text, cp932::LossCounts& counts) {
    const QByteArray utf8 = text.toUtf8();
    cp932::AppendUtf8BestFit(
        out, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), &counts);
}

}  // namespace scrivette
