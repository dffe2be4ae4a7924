#include "foundation/encoding_indexes.h"

#include "foundation/log.h"

#include <array>
#include <bit>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

namespace ust {
namespace {

using enum Encoding;

struct Mend {
    std::size_t pointer;
    char32_t codePoint;
};

/// Reads the code point of one character's bytes from one of the system's converters.
class SystemCodePage {
public:
    explicit SystemCodePage(const char* name)
        : converter_(iconv_open(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", name)) {
        if (!isOpen())
            ustLog(LogLevel::Error, "encodings", "The system lacks the code page %s: its encodings read as errors",
                   name);
    }
    SystemCodePage(const SystemCodePage&) = delete;
    SystemCodePage& operator=(const SystemCodePage&) = delete;
    ~SystemCodePage() {
        if (isOpen())
            iconv_close(converter_);
    }

    /// 0 where the code page refuses the bytes or gives other than one code point for them.
    char32_t codePointOf(std::string bytes) {
        if (!isOpen())
            return 0;
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        std::array<char32_t, 4> codePoints{};
        char* in = bytes.data();
        std::size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(codePoints.data());
        std::size_t outLeft = sizeof codePoints;
        constexpr auto failed = static_cast<std::size_t>(-1);
        // A stateful code page may hold a character back until it is told that the input has ended.
        if (iconv(converter_, &in, &inLeft, &out, &outLeft) == failed || inLeft != 0 ||
            iconv(converter_, nullptr, nullptr, &out, &outLeft) == failed)
            return 0;
        return outLeft == sizeof codePoints - sizeof(char32_t) ? codePoints[0] : 0;
    }

private:
    bool isOpen() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t converter_;
};

using Index = std::vector<char32_t>;

/// The index of `size` pointers, each read from the bytes that `bytesOf` gives for it, then mended.
Index readIndex(const char* codePage, std::size_t size, auto bytesOf, std::initializer_list<Mend> mends = {}) {
    SystemCodePage system(codePage);
    Index index(size);
    for (std::size_t pointer = 0; pointer < size; ++pointer)
        index[pointer] = system.codePointOf(bytesOf(pointer));
    for (const auto [pointer, codePoint] : mends)
        index[pointer] = codePoint;
    return index;
}

std::string bytes(std::initializer_list<std::size_t> values) {
    std::string text;
    for (const std::size_t value : values)
        text += static_cast<char>(value);
    return text;
}

/// The pointer of a two-byte sequence whose lead starts at 0x81 and whose trail skips 0x7F, as GBK's and Big5's do.
constexpr std::size_t twoBytePointer(std::size_t lead, std::size_t trail, std::size_t rowSize, std::size_t offset) {
    return (lead - 0x81) * rowSize + trail - offset;
}

struct SingleByteSource {
    Encoding encoding;
    const char* codePage;
    /// Windows gives its unassigned bytes between 0x80 and 0x9F the C1 control of the same number; so does the
    /// standard.
    bool fillsControls = false;
    std::initializer_list<Mend> mends = {};
};

/// Pointers here are bytes less 0x80.
const SingleByteSource singleByteSources[] = {
    {Ibm866, "IBM866"},
    {Iso8859_2, "ISO-8859-2"},
    {Iso8859_3, "ISO-8859-3"},
    {Iso8859_4, "ISO-8859-4"},
    {Iso8859_5, "ISO-8859-5"},
    {Iso8859_6, "ISO-8859-6"},
    {Iso8859_7, "ISO-8859-7"},
    {Iso8859_8, "ISO-8859-8"},
    {Iso8859_8I, "ISO-8859-8"},
    {Iso8859_10, "ISO-8859-10"},
    {Iso8859_13, "ISO-8859-13"},
    {Iso8859_14, "ISO-8859-14"},
    {Iso8859_15, "ISO-8859-15"},
    {Iso8859_16, "ISO-8859-16"},
    {Koi8R, "KOI8-R"},
    // The standard's KOI8-U also has the Belarusian short u of KOI8-RU.
    {Koi8U, "KOI8-U", false, {{0x2E, U'\u045E'}, {0x3E, U'\u040E'}}},
    // The standard follows Mac OS 8.5 and later: an increment sign, and the Apple logo in the private use area.
    {Macintosh, "MACINTOSH", false, {{0x46, U'\u2206'}, {0x70, U'\uF8FF'}}},
    {Windows874, "CP874", true},
    {Windows1250, "CP1250", true},
    {Windows1251, "CP1251", true},
    {Windows1252, "CP1252", true},
    {Windows1253, "CP1253", true},
    {Windows1254, "CP1254", true},
    // Hebrew point sin dot: Windows added it to its code page later.
    {Windows1255, "CP1255", true, {{0x4A, U'\u05BA'}}},
    {Windows1256, "CP1256", true},
    {Windows1257, "CP1257", true},
    {Windows1258, "CP1258", true},
    {XMacCyrillic, "MAC-UK"},
};

constexpr std::size_t singleByteCount = std::size(singleByteSources);

std::array<Index, singleByteCount> readSingleByteIndexes() {
    std::array<Index, singleByteCount> indexes;
    for (std::size_t at = 0; at < singleByteCount; ++at) {
        const SingleByteSource& source = singleByteSources[at];
        indexes[at] = readIndex(
            source.codePage, 128, [](std::size_t pointer) { return bytes({pointer + 0x80}); }, source.mends);
        for (std::size_t pointer = 0; source.fillsControls && pointer < 0x20; ++pointer) {
            if (indexes[at][pointer] == 0)
                indexes[at][pointer] = static_cast<char32_t>(pointer + 0x80);
        }
    }
    return indexes;
}

constexpr std::size_t jis0208Size = 11280;
constexpr std::size_t jis0212Size = 94 * 94;
constexpr std::size_t gb18030Size = 126 * 190;
constexpr std::size_t gb18030FourByteSize = 39420;
constexpr std::size_t big5Size = 126 * 157;
constexpr std::size_t eucKrSize = 126 * 190;

} // namespace

EncodingIndex singleByteIndex(Encoding encoding) {
    static const auto indexes = readSingleByteIndexes();
    for (std::size_t at = 0; at < singleByteCount; ++at) {
        if (singleByteSources[at].encoding == encoding)
            return indexes[at];
    }
    return {};
}

EncodingIndex jis0208Index() {
    // Windows' code page 932 is the standard's Shift_JIS: JIS X 0208 with NEC's and IBM's extensions, and the
    // full-width forms of Windows for the wave dash, double bar, minus, cent, pound and not signs.
    static const Index index = readIndex("CP932", jis0208Size, [](std::size_t pointer) {
        const std::size_t lead = pointer / 188;
        const std::size_t trail = pointer % 188;
        return bytes({lead < 0x1F ? lead + 0x81 : lead + 0xC1, trail < 0x3F ? trail + 0x40 : trail + 0x41});
    });
    return index;
}

EncodingIndex jis0212Index() {
    static const Index index = readIndex("EUC-JP", jis0212Size, [](std::size_t pointer) {
        return bytes({0x8F, pointer / 94 + 0xA1, pointer % 94 + 0xA1});
    });
    return index;
}

EncodingIndex gb18030Index() {
    // The system follows GB 18030-2022 here, and gives six characters that the standard keeps in the private use
    // area their place in the supplementary planes, where the standard's four-byte sequences already reach them.
    static const Index index =
        readIndex("GB18030", gb18030Size,
                  [](std::size_t pointer) {
                      const std::size_t trail = pointer % 190;
                      return bytes({pointer / 190 + 0x81, trail < 0x3F ? trail + 0x40 : trail + 0x41});
                  },
                  {{twoBytePointer(0xFE, 0x51, 190, 0x40), U'\uE816'},
                   {twoBytePointer(0xFE, 0x52, 190, 0x40), U'\uE817'},
                   {twoBytePointer(0xFE, 0x53, 190, 0x40), U'\uE818'},
                   {twoBytePointer(0xFE, 0x6C, 190, 0x40), U'\uE831'},
                   {twoBytePointer(0xFE, 0x76, 190, 0x40), U'\uE83B'},
                   {twoBytePointer(0xFE, 0x91, 190, 0x41), U'\uE855'}});
    return index;
}

EncodingIndex gb18030FourByteIndex() {
    constexpr std::size_t standardsOwnPointer = 7457;
    static const Index index = readIndex("GB18030", gb18030FourByteSize,
                                         [](std::size_t pointer) {
                                             return bytes({pointer / 12600 + 0x81, pointer / 1260 % 10 + 0x30,
                                                           pointer / 10 % 126 + 0x81, pointer % 10 + 0x30});
                                         },
                                         {{standardsOwnPointer, U'\uE7C7'}});
    return index;
}

EncodingIndex big5Index() {
    static const Index index = readIndex("BIG5-HKSCS", big5Size, [](std::size_t pointer) {
        const std::size_t trail = pointer % 157;
        return bytes({pointer / 157 + 0x81, trail < 0x3F ? trail + 0x40 : trail + 0x62});
    });
    return index;
}

EncodingIndex eucKrIndex() {
    // Windows' code page 949, the Unified Hangul Code, is EUC-KR with every other syllable of modern Hangul.
    static const Index index = readIndex("CP949", eucKrSize, [](std::size_t pointer) {
        return bytes({pointer / 190 + 0x81, pointer % 190 + 0x41});
    });
    return index;
}

} // namespace ust
