// Every pointer of every index, decoded by the engine, against the index files themselves: the engine is built from
// tables generated from those files, and this reads them by a parser of its own.
#include "foundation/decoders.h"
#include "foundation/utf8.h"
#include "support/folders.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <map>

using namespace ust;

namespace {

using IndexFile = std::map<std::size_t, char32_t>;

IndexFile readIndexFile(const std::string& name) {
    const auto path = test::sourceFolder() / "engine/foundation/encoding_indexes" / ("index-" + name + ".txt");
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("no index file " + path.string());
    IndexFile index;
    for (std::string line; std::getline(file, line);) {
        // A line is a pointer, a tab, the code point in hexadecimal, a tab and the character with its name.
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#')
            continue;
        const char* const end = line.data() + line.size();
        std::size_t pointer = 0;
        std::uint32_t codePoint = 0;
        auto read = std::from_chars(line.data() + start, end, pointer);
        if (read.ec == std::errc() && end - read.ptr > 3 && std::string_view(read.ptr, 3) == "\t0x")
            read = std::from_chars(read.ptr + 3, end, codePoint, 16);
        if (read.ec != std::errc() || codePoint == 0 || !index.emplace(pointer, codePoint).second)
            throw std::runtime_error("unreadable line in " + path.string() + ": " + line);
    }
    return index;
}

std::string utf8(std::initializer_list<char32_t> codePoints) {
    std::string text;
    for (const char32_t codePoint : codePoints)
        appendUtf8(text, codePoint);
    return text;
}

std::string bytes(std::initializer_list<std::size_t> values) {
    std::string text;
    for (const std::size_t value : values)
        text += static_cast<char>(value);
    return text;
}

/// What the standard's decoders give for a pointer that the index lacks: an error, after which a trail byte that is
/// ASCII is read again as itself.
std::string missing(unsigned trail = 0x80) {
    std::string text = utf8({U'\uFFFD'});
    if (trail < 0x80)
        text += static_cast<char>(trail);
    return text;
}

struct Mismatches {
    std::size_t count = 0;
    std::string firstFew;

    void check(std::size_t pointer, const std::string& input, Encoding encoding, const std::string& expected) {
        const std::string decoded = decodeToUtf8(input, encoding);
        if (decoded == expected)
            return;
        if (++count <= 5)
            firstFew += "\n  pointer " + std::to_string(pointer) + ": \"" + decoded + "\" for \"" + expected + "\"";
    }
};

#define EXPECT_NO_MISMATCH(mismatches, name)                                                                           \
    EXPECT_EQ((mismatches).count, 0u) << (name) << " differs from its index at " << (mismatches).count                 \
                                      << " pointers:" << (mismatches).firstFew

TEST(EncodingIndexes, EverySingleByteEncodingDecodesAsItsIndexSays) {
    const std::pair<const char*, Encoding> encodings[] = {
        {"ibm866", Encoding::Ibm866},
        {"iso-8859-2", Encoding::Iso8859_2},
        {"iso-8859-3", Encoding::Iso8859_3},
        {"iso-8859-4", Encoding::Iso8859_4},
        {"iso-8859-5", Encoding::Iso8859_5},
        {"iso-8859-6", Encoding::Iso8859_6},
        {"iso-8859-7", Encoding::Iso8859_7},
        {"iso-8859-8", Encoding::Iso8859_8},
        {"iso-8859-8", Encoding::Iso8859_8I},
        {"iso-8859-10", Encoding::Iso8859_10},
        {"iso-8859-13", Encoding::Iso8859_13},
        {"iso-8859-14", Encoding::Iso8859_14},
        {"iso-8859-15", Encoding::Iso8859_15},
        {"iso-8859-16", Encoding::Iso8859_16},
        {"koi8-r", Encoding::Koi8R},
        {"koi8-u", Encoding::Koi8U},
        {"macintosh", Encoding::Macintosh},
        {"windows-874", Encoding::Windows874},
        {"windows-1250", Encoding::Windows1250},
        {"windows-1251", Encoding::Windows1251},
        {"windows-1252", Encoding::Windows1252},
        {"windows-1253", Encoding::Windows1253},
        {"windows-1254", Encoding::Windows1254},
        {"windows-1255", Encoding::Windows1255},
        {"windows-1256", Encoding::Windows1256},
        {"windows-1257", Encoding::Windows1257},
        {"windows-1258", Encoding::Windows1258},
        {"x-mac-cyrillic", Encoding::XMacCyrillic},
    };
    for (const auto& [name, encoding] : encodings) {
        const IndexFile index = readIndexFile(name);
        Mismatches mismatches;
        for (std::size_t pointer = 0; pointer < 128; ++pointer) {
            const auto found = index.find(pointer);
            mismatches.check(pointer, bytes({pointer + 0x80}), encoding,
                             found == index.end() ? missing() : utf8({found->second}));
        }
        EXPECT_NO_MISMATCH(mismatches, encodingName(encoding));
    }
}

TEST(EncodingIndexes, TheJapaneseEncodingsDecodeAsJis0208AndJis0212Say) {
    const IndexFile jis0208 = readIndexFile("jis0208");
    Mismatches shiftJis;
    Mismatches eucJp;
    Mismatches iso2022Jp;
    for (std::size_t pointer = 0; pointer < 94 * 120; ++pointer) {
        const auto found = jis0208.find(pointer);
        const std::size_t lead = pointer / 188;
        const std::size_t trail = pointer % 188 < 0x3F ? pointer % 188 + 0x40 : pointer % 188 + 0x41;
        // Shift_JIS reads Windows' user-defined area into the private use area, whatever the index has there.
        std::string expected = pointer >= 8836 && pointer <= 10715
                                   ? utf8({static_cast<char32_t>(0xE000 - 8836 + pointer)})
                               : found == jis0208.end() ? missing(static_cast<unsigned>(trail))
                                                        : utf8({found->second});
        shiftJis.check(pointer, bytes({lead < 0x1F ? lead + 0x81 : lead + 0xC1, trail}), Encoding::ShiftJis, expected);
        if (pointer >= 94 * 94)
            continue;
        expected = found == jis0208.end() ? missing() : utf8({found->second});
        eucJp.check(pointer, bytes({pointer / 94 + 0xA1, pointer % 94 + 0xA1}), Encoding::EucJp, expected);
        iso2022Jp.check(pointer, "\x1B$B" + bytes({pointer / 94 + 0x21, pointer % 94 + 0x21}), Encoding::Iso2022Jp,
                        expected);
    }
    EXPECT_NO_MISMATCH(shiftJis, "Shift_JIS");
    EXPECT_NO_MISMATCH(eucJp, "EUC-JP");
    EXPECT_NO_MISMATCH(iso2022Jp, "ISO-2022-JP");

    const IndexFile jis0212 = readIndexFile("jis0212");
    Mismatches eucJp0212;
    for (std::size_t pointer = 0; pointer < 94 * 94; ++pointer) {
        const auto found = jis0212.find(pointer);
        eucJp0212.check(pointer, bytes({0x8F, pointer / 94 + 0xA1, pointer % 94 + 0xA1}), Encoding::EucJp,
                        found == jis0212.end() ? missing() : utf8({found->second}));
    }
    EXPECT_NO_MISMATCH(eucJp0212, "EUC-JP's JIS X 0212");

    // ISO-2022-JP's katakana are the half-width forms, in order.
    Mismatches katakana;
    for (std::size_t byte = 0x21; byte <= 0x5F; ++byte)
        katakana.check(byte, "\x1B(I" + bytes({byte}), Encoding::Iso2022Jp,
                       utf8({static_cast<char32_t>(0xFF61 - 0x21 + byte)}));
    EXPECT_NO_MISMATCH(katakana, "ISO-2022-JP's katakana");
}

TEST(EncodingIndexes, Gb18030AndGbkDecodeAsTheTwoByteIndexSays) {
    const IndexFile index = readIndexFile("gb18030");
    for (const Encoding encoding : {Encoding::Gb18030, Encoding::Gbk}) {
        Mismatches mismatches;
        for (std::size_t pointer = 0; pointer < 126 * 190; ++pointer) {
            const auto found = index.find(pointer);
            const std::size_t trail = pointer % 190 < 0x3F ? pointer % 190 + 0x40 : pointer % 190 + 0x41;
            mismatches.check(pointer, bytes({pointer / 190 + 0x81, trail}), encoding,
                             found == index.end() ? missing(static_cast<unsigned>(trail)) : utf8({found->second}));
        }
        EXPECT_NO_MISMATCH(mismatches, encodingName(encoding));
    }
}

TEST(EncodingIndexes, Gb18030DecodesEveryFourByteSequenceAsTheRangesSay) {
    const IndexFile ranges = readIndexFile("gb18030-ranges");
    // The standard's "index gb18030 ranges code point", from the file.
    const auto codePointOf = [&](std::size_t pointer) -> std::optional<char32_t> {
        if ((pointer > 39419 && pointer < 189000) || pointer > 1237575)
            return std::nullopt;
        if (pointer == 7457)
            return U'\uE7C7';
        const auto offset = std::prev(ranges.upper_bound(pointer));
        return static_cast<char32_t>(offset->second + pointer - offset->first);
    };
    Mismatches mismatches;
    for (std::size_t pointer = 0; pointer < 126 * 10 * 126 * 10; ++pointer) {
        const auto codePoint = codePointOf(pointer);
        mismatches.check(
            pointer,
            bytes({pointer / 12600 + 0x81, pointer / 1260 % 10 + 0x30, pointer / 10 % 126 + 0x81, pointer % 10 + 0x30}),
            Encoding::Gb18030, codePoint ? utf8({*codePoint}) : missing());
    }
    EXPECT_NO_MISMATCH(mismatches, "gb18030's four-byte sequences");
}

TEST(EncodingIndexes, Big5AndEucKrDecodeAsTheirIndexesSay) {
    const IndexFile big5 = readIndexFile("big5");
    // Four pointers stand for a letter and a combining mark, whatever the index has there.
    const std::map<std::size_t, std::string> pairs = {{1133, utf8({U'\u00CA', U'\u0304'})},
                                                      {1135, utf8({U'\u00CA', U'\u030C'})},
                                                      {1164, utf8({U'\u00EA', U'\u0304'})},
                                                      {1166, utf8({U'\u00EA', U'\u030C'})}};
    Mismatches big5Mismatches;
    for (std::size_t pointer = 0; pointer < 126 * 157; ++pointer) {
        const auto found = big5.find(pointer);
        const std::size_t trail = pointer % 157 < 0x3F ? pointer % 157 + 0x40 : pointer % 157 + 0x62;
        const auto pair = pairs.find(pointer);
        big5Mismatches.check(pointer, bytes({pointer / 157 + 0x81, trail}), Encoding::Big5,
                             pair != pairs.end()   ? pair->second
                             : found == big5.end() ? missing(static_cast<unsigned>(trail))
                                                   : utf8({found->second}));
    }
    EXPECT_NO_MISMATCH(big5Mismatches, "Big5");

    const IndexFile eucKr = readIndexFile("euc-kr");
    Mismatches eucKrMismatches;
    for (std::size_t pointer = 0; pointer < 126 * 190; ++pointer) {
        const auto found = eucKr.find(pointer);
        const std::size_t trail = pointer % 190 + 0x41;
        eucKrMismatches.check(pointer, bytes({pointer / 190 + 0x81, trail}), Encoding::EucKr,
                              found == eucKr.end() ? missing(static_cast<unsigned>(trail)) : utf8({found->second}));
    }
    EXPECT_NO_MISMATCH(eucKrMismatches, "EUC-KR");
}

} // namespace

namespace {

/// While set, the process is a machine without the system's code pages: every converter fails to open.
std::atomic<bool> withoutCodePages = false;
std::atomic<int> convertersOpened = 0;

} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) __THROW {
    ++convertersOpened;
    if (withoutCodePages) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    using Open = iconv_t (*)(const char*, const char*);
    static const auto systemOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    return systemOpen(to, from);
}

namespace {

/// Decodes with no code pages on the machine, in a process of its own, where no table was read before.
void decodeWithoutCodePages() {
    withoutCodePages = true;
    const struct {
        Encoding encoding;
        std::string bytes;
        std::string text;
    } cases[] = {
        {Encoding::Windows1252, "caf\xE9 \x93quoted\x94", "café “quoted”"},
        {Encoding::ShiftJis, "\x93\xFA\x96\x7B", "日本"},
        {Encoding::EucJp, "\xC6\xFC\x8F\xB0\xA1", "日丂"},
        {Encoding::Gb18030, "\xD6\xD0\x81\x30\x81\x30", "中\u0080"},
        {Encoding::Big5, "\xA4\xA4\xA3\xE1", "中€"},
        {Encoding::EucKr, "\xC7\xD1", "한"},
        {Encoding::Windows1251, "\xCC\xE8\xF0", "Мир"},
    };
    bool allRead = true;
    for (const auto& [encoding, bytes, text] : cases) {
        const std::string decoded = decodeToUtf8(bytes, encoding);
        if (decoded != text) {
            std::fprintf(stderr, "%s read \"%s\" for \"%s\"\n", std::string(encodingName(encoding)).c_str(),
                         decoded.c_str(), text.c_str());
            allRead = false;
        }
    }
    if (convertersOpened != 0) {
        std::fprintf(stderr, "%d of the system's converters asked for\n", convertersOpened.load());
        allRead = false;
    }
    std::exit(allRead ? 0 : 1);
}

TEST(EncodingIndexes, EveryEncodingReadsOnAMachineWithoutTheSystemsCodePages) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(decodeWithoutCodePages(), testing::ExitedWithCode(0), "");
}

} // namespace
