/// The encodings that text on the web and in books is labelled with, as the Encoding Standard names them, and the
/// table that tells a label's encoding. Browsers read HTML and XML by this table; so do the engine and the bookshelf,
/// for a book's declared encoding and a service's answer alike. Any thread may call these.
#pragma once

#include <optional>
#include <string_view>

namespace ust {

enum class Encoding {
    Utf8,
    Ibm866,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_8I,
    Iso8859_10,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Koi8R,
    Koi8U,
    Macintosh,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    XMacCyrillic,
    Gbk,
    Gb18030,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
    Replacement,
    Utf16Be,
    Utf16Le,
    XUserDefined,
    /// No label names these two: only the byte-order mark or the opening "<?" of an XML document tells them.
    Utf32Be,
    Utf32Le,
};

/// The encoding that a label names, compared without regard to ASCII case and with ASCII whitespace trimmed; none for
/// a label that the table lacks.
std::optional<Encoding> encodingForLabel(std::string_view label);

/// The encoding's name in the standard, such as "Shift_JIS" or "windows-1252".
std::string_view encodingName(Encoding encoding);

/// Whether 8-bit text can name the encoding that it is in: UTF-16's and UTF-32's names in bytes that read as ASCII
/// are mistaken, and such a text is read as UTF-8, as HTML reads it.
bool canBeNamedInEightBitText(Encoding encoding);

} // namespace ust
