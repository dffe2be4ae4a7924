#include "foundation/encoding_indexes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ust {
namespace {

using enum Encoding;

struct IndexEntry {
    std::uint32_t pointer;
    char32_t codePoint;
};

/// One array of entries for each index file, in the file's order, named like the file.
namespace files {
#include "encoding_index_entries.inc"
} // namespace files

/// The index as a table by pointer. A pointer past the table's end stops the build.
template <std::size_t size, std::size_t count>
consteval std::array<char32_t, size> table(const IndexEntry (&entries)[count]) {
    std::array<char32_t, size> codePoints{};
    for (const auto& [pointer, codePoint] : entries)
        codePoints.at(pointer) = codePoint;
    return codePoints;
}

struct SingleByteIndex {
    Encoding encoding;
    std::array<char32_t, 128> codePoints;
};

/// Pointers here are bytes less 0x80.
constexpr SingleByteIndex singleByteIndexes[] = {
    {Ibm866, table<128>(files::ibm866)},
    {Iso8859_2, table<128>(files::iso_8859_2)},
    {Iso8859_3, table<128>(files::iso_8859_3)},
    {Iso8859_4, table<128>(files::iso_8859_4)},
    {Iso8859_5, table<128>(files::iso_8859_5)},
    {Iso8859_6, table<128>(files::iso_8859_6)},
    {Iso8859_7, table<128>(files::iso_8859_7)},
    {Iso8859_8, table<128>(files::iso_8859_8)},
    // ISO-8859-8-I differs only in how its text runs.
    {Iso8859_8I, table<128>(files::iso_8859_8)},
    {Iso8859_10, table<128>(files::iso_8859_10)},
    {Iso8859_13, table<128>(files::iso_8859_13)},
    {Iso8859_14, table<128>(files::iso_8859_14)},
    {Iso8859_15, table<128>(files::iso_8859_15)},
    {Iso8859_16, table<128>(files::iso_8859_16)},
    {Koi8R, table<128>(files::koi8_r)},
    {Koi8U, table<128>(files::koi8_u)},
    {Macintosh, table<128>(files::macintosh)},
    {Windows874, table<128>(files::windows_874)},
    {Windows1250, table<128>(files::windows_1250)},
    {Windows1251, table<128>(files::windows_1251)},
    {Windows1252, table<128>(files::windows_1252)},
    {Windows1253, table<128>(files::windows_1253)},
    {Windows1254, table<128>(files::windows_1254)},
    {Windows1255, table<128>(files::windows_1255)},
    {Windows1256, table<128>(files::windows_1256)},
    {Windows1257, table<128>(files::windows_1257)},
    {Windows1258, table<128>(files::windows_1258)},
    {XMacCyrillic, table<128>(files::x_mac_cyrillic)},
};

// Shift_JIS's pointers reach lead byte 0xFC; the others' leads run from 0x81 to 0xFE.
constexpr auto jis0208 = table<94 * 120>(files::jis0208);
constexpr auto jis0212 = table<94 * 94>(files::jis0212);
constexpr auto gb18030 = table<126 * 190>(files::gb18030);
constexpr auto big5 = table<126 * 157>(files::big5);
constexpr auto eucKr = table<126 * 190>(files::euc_kr);

} // namespace

EncodingIndex singleByteIndex(Encoding encoding) {
    const auto* found = std::ranges::find(singleByteIndexes, encoding, &SingleByteIndex::encoding);
    return found == std::end(singleByteIndexes) ? EncodingIndex() : EncodingIndex(found->codePoints);
}

EncodingIndex jis0208Index() {
    return jis0208;
}

EncodingIndex jis0212Index() {
    return jis0212;
}

EncodingIndex gb18030Index() {
    return gb18030;
}

char32_t gb18030RangesCodePoint(std::size_t pointer) {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575)
        return 0;
    // The standard keeps this one pointer out of its ranges.
    if (pointer == 7457)
        return U'\uE7C7';
    // The last range that starts at or before the pointer; the first starts at 0.
    const auto* const after = std::ranges::upper_bound(files::gb18030_ranges, pointer, {}, &IndexEntry::pointer);
    const IndexEntry& range = *std::prev(after);
    return static_cast<char32_t>(range.codePoint + (pointer - range.pointer));
}

EncodingIndex big5Index() {
    return big5;
}

EncodingIndex eucKrIndex() {
    return eucKr;
}

} // namespace ust
