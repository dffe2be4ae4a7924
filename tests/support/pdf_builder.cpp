#include "support/pdf_builder.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace test {
namespace {

using std::to_string;

/// These take the codes from 128 on. The ligatures come first, so that their letters are not taken one by one.
constexpr std::pair<std::string_view, std::string_view> extraGlyphs[] = {
    {"الله", "uni0627064406440647"},
    {"لا", "uni06440627"},
    {"λ", "lambda"},
    {"ό", "omicrontonos"},
    {"γ", "gamma"},
    {"ο", "omicron"},
    {"ς", "sigma1"},
    {"ż", "zdotaccent"},
    {"ó", "oacute"},
    {"ł", "lslash"},
    {"ć", "cacute"},
    {"ﬁ", "fi"},
    {"–", "endash"},
    {"…", "ellipsis"},
    {"ש", "uni05E9"},
    {"ל", "uni05DC"},
    {"ו", "uni05D5"},
    {"ם", "uni05DD"},
    {"ح", "uni062D"},
    {"ب", "uni0628"},
    {"ي", "uni064A"},
    {"َ", "uni064E"},
    {"ָ", "uni05B8"},
    {"ֹ", "uni05B9"},
    {"ا", "uni0627"},
    {"ل", "uni0644"},
    {"ط", "uni0637"},
    {"إ", "uni0625"},
    {"\u00AD", "uni00AD"},
    {"\u2010", "uni2010"},
};
/// Marks that take no room: the fatha sits on the letter before it.
constexpr std::string_view marks[] = {"َ", "ָ", "ֹ"};

bool isMark(std::string_view glyph) {
    return std::ranges::find(marks, glyph) != std::end(marks);
}

constexpr int characterWidth = 6;

std::string hexString(std::string_view bytes) {
    std::string hex = "<";
    for (const unsigned char byte : bytes)
        hex += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
    return hex + '>';
}

std::string unicodeString(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text)
        bytes += {static_cast<char>(unit >> 8), static_cast<char>(unit)};
    return hexString(bytes);
}

/// Where `withoutWidths`, every glyph takes no room.
std::string font(bool withoutWidths) {
    std::string names;
    for (const auto& [character, name] : extraGlyphs)
        names += '/' + std::string(name);
    std::string widths;
    for (int code = 32; code < 128 + std::ssize(extraGlyphs); ++code)
        widths += withoutWidths || (code >= 128 && isMark(extraGlyphs[code - 128].first)) ? "0 " : "600 ";
    return "<</Type/Font/Subtype/Type1/BaseFont/Courier/FirstChar 32/LastChar " +
           to_string(127 + std::size(extraGlyphs)) + "/Widths[" + widths + "]/Encoding<</Differences[128" + names +
           "]>>>>";
}

std::string shown(double x, int y, const std::string& codes) {
    return " BT/F 10 Tf " + to_string(x) + ' ' + to_string(792 - y) + " Td" + hexString(codes) + "Tj ET";
}

std::string contentOf(const Pdf::Page& page) {
    std::string content = page.drawing;
    for (const auto& [x, y, text, fromTheRight] : page.lines) {
        if (!fromTheRight) {
            content += shown(x, y, encoded(text));
            continue;
        }
        double at = x;
        for (const char code : encoded(text)) {
            if (!std::ranges::any_of(
                    marks, [&](std::string_view mark) { return encoded(std::string(mark)) == std::string(1, code); }))
                at -= characterWidth;
            content += shown(at, y, std::string(1, code));
        }
    }
    return "<</Length " + to_string(content.size()) + ">>stream\n" + content + "\nendstream";
}

std::string rc4(std::string_view key, std::string text) {
    std::array<std::uint8_t, 256> state;
    std::iota(state.begin(), state.end(), 0);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i)
        std::swap(state[i], state[j += state[i] + key[i % key.size()]]);
    std::uint8_t i = j = 0;
    for (char& byte : text) {
        j += state[++i];
        std::swap(state[i], state[j]);
        byte ^= state[static_cast<std::uint8_t>(state[i] + state[j])];
    }
    return text;
}

/// Revision 2 of the standard scheme, for the file id "id" and the permissions -1.
std::string encryption(const std::string& handler, const std::string& password) {
    const std::string padding("\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
                              "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
                              32);
    const std::string owner(32, 'o');
    const std::string seed = (password + padding).substr(0, 32) + owner + "\xFF\xFF\xFF\xFFid";
    std::string key(16, '\0');
    gsize size = key.size();
    GChecksum* md5 = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(md5, reinterpret_cast<const guchar*>(seed.data()), std::ssize(seed));
    g_checksum_get_digest(md5, reinterpret_cast<guint8*>(key.data()), &size);
    g_checksum_free(md5);
    return "<</Filter/" + handler + "/V 1/R 2/P -1/O" + hexString(owner) + "/U" +
           hexString(rc4(key.substr(0, 5), padding)) + ">>";
}

} // namespace

std::string fileOfObjects(const std::vector<std::string>& objects, const std::string& trailer, std::size_t lost) {
    const std::string count = to_string(objects.size() + 1);
    std::string bytes = "%PDF-1.4\n";
    std::string table = "xref\n0 " + count + "\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t at = i + 1 == lost ? std::size_t{3} : bytes.size();
        table += to_string(10'000'000'000 + at).substr(1) + " 00000 n \n";
        bytes += to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    return bytes + table + "trailer\n<</Size " + count + trailer + ">>\nstartxref\n" + to_string(bytes.size()) +
           "\n%%EOF\n";
}

namespace {

class Objects {
public:
    /// Returns a reference to it.
    std::string add(std::string body) {
        bodies_.push_back(std::move(body));
        return to_string(bodies_.size()) + " 0 R";
    }

    void set(const std::string& reference, std::string body) { bodies_[std::stoi(reference) - 1] = std::move(body); }

    /// Returns the entries that lead from a parent to its children.
    std::string addOutline(const std::vector<Pdf::OutlineEntry>& entries, const std::string& parent,
                           const std::vector<std::string>& pages) {
        std::vector<std::string> references;
        while (references.size() < entries.size())
            references.push_back(add(""));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string next = i + 1 < entries.size() ? "/Next " + references[i + 1] : "";
            const std::string children = addOutline(entries[i].children, references[i], pages);
            set(references[i], "<</Title" + unicodeString(entries[i].title) + "/Parent " + parent + "/Dest[" +
                                   pages[entries[i].page] + "/Fit]" + next + children + ">>");
        }
        return entries.empty() ? "" : "/First " + references.front() + "/Last " + references.back();
    }

    std::string file(const std::string& trailer) const { return fileOfObjects(bodies_, trailer); }

private:
    std::vector<std::string> bodies_;
};

} // namespace

/// The codes are no valid UTF-8, so a later replacement cannot find its character in them.
std::string encoded(std::string text) {
    int code = 128;
    for (const auto& [character, name] : extraGlyphs) {
        const std::string replacement(1, static_cast<char>(code++));
        for (std::size_t at = text.find(character); at != std::string::npos;
             at = text.find(character, at + replacement.size()))
            text.replace(at, std::string_view(character).size(), replacement);
    }
    return text;
}

std::string Pdf::bytes() const {
    Objects objects;
    const std::string pageTree = objects.add("");
    const std::string resources =
        "/Resources<</Font<</F " + objects.add(font(false)) + "/Z " + objects.add(font(true)) + ">>>>";
    std::vector<std::string> references;
    std::string kids;
    for (const Page& page : pages) {
        const std::string contents = objects.add(contentOf(page));
        references.push_back(objects.add(!page.object.empty()
                                             ? page.object
                                             : "<</Type/Page/Parent " + pageTree + "/MediaBox[0 0 612 792]/Contents " +
                                                   contents + resources + page.entries + ">>"));
        kids += references.back() + ' ';
    }
    objects.set(pageTree, "<</Type/Pages/Count " + to_string(pages.size()) + "/Kids[" + kids + "]>>");

    const std::string outlineRoot = objects.add("");
    objects.set(outlineRoot, "<</Type/Outlines" + objects.addOutline(outline, outlineRoot, references) + ">>");
    std::string trailer =
        "/Root " + objects.add("<</Type/Catalog/Pages " + pageTree + "/Outlines " + outlineRoot + entries + ">>");
    if (!securityHandler.empty())
        trailer += "/ID[(id)(id)]/Encrypt " + objects.add(encryption(securityHandler, password));
    return objects.file(trailer);
}

Pdf::Page pageOfLines(const std::vector<std::string>& lines) {
    Pdf::Page page;
    for (const std::string& text : lines)
        page.lines.push_back({72, 100 + 12 * static_cast<int>(page.lines.size()), text});
    return page;
}

} // namespace test
