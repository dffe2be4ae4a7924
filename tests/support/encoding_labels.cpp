#include "support/encoding_labels.h"

namespace test {
namespace {

const LabelCase labels[] = {
    {"shift_jis", "\x7E\x5C\x87\x40\x87\x41\x87\x42\x81\x60\x87\x8A\xFB\xFC",
     "~\\\u2460\u2461\u2462\uFF5E\u3231\u9AD9"},
    {"sjis", "\x7E\x5C\x81\x5F\x81\x61\x81\x7C\x81\x91", "~\\\uFF3C\u2225\uFF0D\uFFE0"},
    {"windows-31j", "\xB1\x80\xF0\x40", "\uFF71\u0080\uE000"},
    {" Shift_JIS\t", "\x87\x40\x81\x20\xFD\xA0\x87", "\u2460\uFFFD \uFFFD\uFFFD\uFFFD"},
    {"gb2312", "\xD6\xEC\xE9\x46\xBB\xF9", "\u6731\u9555\u57FA"},
    {"gbk", "\x80\xA3\xA0\xFE\x51", "\u20AC\u3000\uE816"},
    {"x-gbk", "\x81\x30\x81\x30\x95\x32\x82\x36\x81\x35\xF4\x37\x82\x35\x90\x37\x84\x31\x83\x35",
     "\u0080\U00020000\uE7C7\u9FB4\uFE19"},
    {"gb18030", "\x81\x20\x81\x30\x20\x81\x30\x81\x20\xFF\x84\x31\xA5\x30",
     "\uFFFD \uFFFD0 \uFFFD0\uFFFD \uFFFD\uFFFD"},
    {"euc-kr", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF", "\uB620\uBC29\uAC01\uD558"},
    {"ks_c_5601-1987", "\xC6\x41\x41\x81\x20\xC9", "\uD78D\u0041\uFFFD \uFFFD"},
    {"big5", "\xAD\xBB\xB4\xE4\x88\x40\xFE\x41\xA3\xE1\xA1\x45\xA1\xE3\xA2\xCC\xA2\xCE\xC6\xDE\x8E\x69\xFD\xBB",
     "\u9999\u6E2F\u31C0\u7215\u20AC\u2027\uFF5E\u5341\u5345\u3003\u7BB8\u6E2F"},
    {"big5-hkscs", "\x88\x62\x88\xA5\x81\x20\xA1", "\u00CA\u0304\u00EA\u030C\uFFFD \uFFFD"},
    {"iso-8859-1", "\x93\x94\x96\x80\x81\xE9", "\u201C\u201D\u2013\u20AC\u0081\u00E9"},
    {"latin1", "\x93\x94\x96\x80\x8D\xE9", "\u201C\u201D\u2013\u20AC\u008D\u00E9"},
    {"US-ASCII", "\x93\x94\x96\x80\x9D\xE9", "\u201C\u201D\u2013\u20AC\u009D\u00E9"},
    {"utf-8",
     "\xF4\x90\x80\x80 \xE2\x82"
     "A \xC0\x80 \xED\xA0\x80 \xF0\x9F\x93\x96",
     "\uFFFD\uFFFD\uFFFD\uFFFD \uFFFDA \uFFFD\uFFFD \uFFFD\uFFFD\uFFFD \U0001F4D6"},
    {"euc-jp", "\xA4\xA2\x8E\xB1\x8F\xB0\xA1\xA1\xC1\x8E\x20", "\u3042\uFF71\u4E02\uFF5E\uFFFD "},
    {"iso-2022-jp", "\x1B$B\x24\x22\x24\x24\x1B(BA\x1B(J\x5C\x7E", "\u3042\u3044A\u00A5\u203E"},
    {"csiso2022jp", "A\x1B(XB\x0E\x1B$B\x1B(BA", "A\uFFFD(XB\uFFFD\uFFFDA"},
    {"x-user-defined", "A\x80\xFF", "A\uF780\uF7FF"},
    {"ibm866", "\x80", "\u0410"},
    {"iso-8859-2", "\xA1", "\u0104"},
    {"iso-8859-3", "\xA5", "\uFFFD"},
    {"iso-8859-4", "\xA1", "\u0104"},
    {"iso-8859-5", "\xB0", "\u0410"},
    {"iso-8859-6", "\xA1\xC7", "\uFFFD\u0627"},
    {"iso-8859-7", "\xA4\xAE", "\u20AC\uFFFD"},
    {"iso-8859-8", "\xE0\xFD", "\u05D0\u200E"},
    {"iso-8859-8-i", "\xE0", "\u05D0"},
    {"iso-8859-10", "\xA1", "\u0104"},
    {"iso-8859-13", "\xA1", "\u201D"},
    {"iso-8859-14", "\xA1", "\u1E02"},
    {"iso-8859-15", "\xA4", "\u20AC"},
    {"iso-8859-16", "\xA4", "\u20AC"},
    {"koi8-r", "\xC1", "\u0430"},
    {"koi8-u", "\xAE\xBE", "\u045E\u040E"},
    {"macintosh", "\xC6\xF0\xDB\xBD", "\u2206\uF8FF\u20AC\u03A9"},
    {"x-mac-cyrillic", "\x80\xA2\xB6\xFF", "\u0410\u0490\u0491\u20AC"},
    {"tis-620", "\x80\xA1\xDB", "\u20AC\u0E01\uFFFD"},
    {"windows-1250", "\x8A\x81", "\u0160\u0081"},
    {"windows-1251", "\xC0\x88", "\u0410\u20AC"},
    {"windows-1253", "\xAA\x81", "\uFFFD\u0081"},
    {"iso-8859-9", "\x80\xD0", "\u20AC\u011E"},
    {"windows-1255", "\xCA", "\u05BA"},
    {"windows-1256", "\x81", "\u067E"},
    {"windows-1257", "\xC0", "\u0104"},
    {"windows-1258", "\xC3", "\u0102"},
};

} // namespace

std::span<const LabelCase> eightBitLabels() {
    return labels;
}

std::string declarationOf(const char* label) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + label + "\"?>";
}

std::string inCodeUnits(const std::string& latin1, int width, bool bigEndian) {
    std::string bytes;
    for (const char character : latin1) {
        std::string unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = character;
        bytes += unit;
    }
    return bytes;
}

} // namespace test
