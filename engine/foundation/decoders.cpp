#include "foundation/decoders.h"

#include "foundation/encoding_indexes.h"
#include "foundation/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace ust {
namespace {

using enum Encoding;

constexpr char32_t replacementCharacter = U'\uFFFD';

bool inRange(unsigned byte, unsigned first, unsigned last) {
    return byte >= first && byte <= last;
}

template <typename T>
bool isOneOf(T value, std::initializer_list<T> choices) {
    return std::ranges::find(choices, value) != choices.end();
}

bool isAsciiByte(unsigned byte) {
    return byte < 0x80;
}

/// The bytes with a reading position that a decoder can move back, which is how the standard's decoders "prepend" to
/// their input the bytes that they have just read.
class Input {
public:
    explicit Input(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ == bytes_.size(); }
    unsigned next() { return static_cast<unsigned char>(bytes_[at_++]); }
    void giveBack(std::size_t count) { at_ -= count; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

class Output {
public:
    explicit Output(std::size_t expected) { text_.reserve(expected); }
    void emit(char32_t codePoint) { appendUtf8(text_, codePoint); }
    void error() { emit(replacementCharacter); }
    /// `codePoint` or an error where it is 0, as an index gives for a pointer it lacks.
    void emitOrError(char32_t codePoint) { emit(codePoint == 0 ? replacementCharacter : codePoint); }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

char32_t at(EncodingIndex index, std::size_t pointer) {
    return pointer < index.size() ? index[pointer] : 0;
}

/// The end of a lead and a trail: their character, or an error after which a trail that is ASCII is read again.
void endPair(Input& in, Output& out, char32_t codePoint, unsigned trail) {
    if (codePoint != 0) {
        out.emit(codePoint);
        return;
    }
    if (isAsciiByte(trail))
        in.giveBack(1);
    out.error();
}

void decodeUtf8(Input& in, Output& out) {
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        if (needed == 0) {
            if (isAsciiByte(byte)) {
                out.emit(byte);
            } else if (inRange(byte, 0xC2, 0xDF)) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (inRange(byte, 0xE0, 0xEF)) {
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                codePoint = byte & 0xF;
            } else if (inRange(byte, 0xF0, 0xF4)) {
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                codePoint = byte & 0x7;
            } else {
                out.error();
            }
            continue;
        }
        if (!inRange(byte, lower, upper)) {
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            in.giveBack(1);
            out.error();
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        codePoint = codePoint << 6 | (byte & 0x3F);
        if (++seen == needed) {
            out.emit(codePoint);
            needed = seen = 0;
        }
    }
    if (needed != 0)
        out.error();
}

template <bool bigEndian>
void decodeUtf16(Input& in, Output& out) {
    char32_t leadSurrogate = 0;
    while (!in.atEnd()) {
        const unsigned first = in.next();
        if (in.atEnd()) {
            out.error();
            return;
        }
        const unsigned second = in.next();
        const char32_t unit = bigEndian ? first << 8 | second : second << 8 | first;
        if (leadSurrogate != 0) {
            const char32_t lead = leadSurrogate;
            leadSurrogate = 0;
            if (inRange(unit, 0xDC00, 0xDFFF)) {
                out.emit(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            in.giveBack(2);
            out.error();
            continue;
        }
        if (inRange(unit, 0xD800, 0xDBFF))
            leadSurrogate = unit;
        else if (inRange(unit, 0xDC00, 0xDFFF))
            out.error();
        else
            out.emit(unit);
    }
    if (leadSurrogate != 0)
        out.error();
}

/// Not one of the standard's: XML's own. A unit that is no character is skipped whole, and a unit cut short is one
/// error.
template <bool bigEndian>
void decodeUtf32(Input& in, Output& out) {
    while (!in.atEnd()) {
        char32_t unit = 0;
        for (int byte = 0; byte < 4; ++byte) {
            if (in.atEnd()) {
                out.error();
                return;
            }
            const char32_t value = in.next();
            unit |= bigEndian ? value << 8 * (3 - byte) : value << 8 * byte;
        }
        if (unit > 0x10FFFF || inRange(unit, 0xD800, 0xDFFF))
            out.error();
        else
            out.emit(unit);
    }
}

void decodeSingleByte(Input& in, Output& out, EncodingIndex index) {
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        if (isAsciiByte(byte))
            out.emit(byte);
        else
            out.emitOrError(at(index, byte - 0x80));
    }
}

void decodeGb18030(Input& in, Output& out) {
    const EncodingIndex twoByte = gb18030Index();
    unsigned first = 0;
    unsigned second = 0;
    unsigned third = 0;
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        if (third != 0) {
            if (!inRange(byte, 0x30, 0x39)) {
                in.giveBack(3);
                first = second = third = 0;
                out.error();
                continue;
            }
            const std::size_t pointer =
                ((first - 0x81) * 10 * 126 * 10) + ((second - 0x30) * 10 * 126) + ((third - 0x81) * 10) + byte - 0x30;
            first = second = third = 0;
            out.emitOrError(gb18030RangesCodePoint(pointer));
        } else if (second != 0) {
            if (inRange(byte, 0x81, 0xFE)) {
                third = byte;
                continue;
            }
            in.giveBack(2);
            first = second = 0;
            out.error();
        } else if (first != 0) {
            if (inRange(byte, 0x30, 0x39)) {
                second = byte;
                continue;
            }
            const unsigned lead = first;
            first = 0;
            char32_t codePoint = 0;
            if (inRange(byte, 0x40, 0x7E) || inRange(byte, 0x80, 0xFE))
                codePoint = at(twoByte, (lead - 0x81) * 190 + byte - (byte < 0x7F ? 0x40 : 0x41));
            endPair(in, out, codePoint, byte);
        } else if (isAsciiByte(byte)) {
            out.emit(byte);
        } else if (byte == 0x80) {
            out.emit(U'\u20AC');
        } else if (inRange(byte, 0x81, 0xFE)) {
            first = byte;
        } else {
            out.error();
        }
    }
    if (first != 0 || second != 0 || third != 0)
        out.error();
}

/// The decoders of Big5, EUC-KR and Shift_JIS share their shape: a lead byte, then a trail that makes a pointer. A byte
/// that is no lead goes to `single`; `pair` emits the character of a lead and a trail, or tells that they make none.
template <typename IsLead, typename Single, typename Pair>
void decodeLeadAndTrail(Input& in, Output& out, IsLead isLead, Single single, Pair pair) {
    unsigned lead = 0;
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        if (lead != 0) {
            const bool decoded = pair(lead, byte);
            lead = 0;
            if (decoded)
                continue;
            if (isAsciiByte(byte))
                in.giveBack(1);
            out.error();
        } else if (isLead(byte)) {
            lead = byte;
        } else {
            single(byte);
        }
    }
    if (lead != 0)
        out.error();
}

bool isCommonLead(unsigned byte) {
    return inRange(byte, 0x81, 0xFE);
}

/// Emits the code point of a pointer that the index has, and tells whether it had it.
bool emitFrom(Output& out, EncodingIndex index, std::size_t pointer) {
    const char32_t codePoint = at(index, pointer);
    if (codePoint != 0)
        out.emit(codePoint);
    return codePoint != 0;
}

void decodeBig5(Input& in, Output& out) {
    const EncodingIndex index = big5Index();
    const auto single = [&](unsigned byte) { isAsciiByte(byte) ? out.emit(byte) : out.error(); };
    const auto pair = [&](unsigned lead, unsigned byte) {
        if (!inRange(byte, 0x40, 0x7E) && !inRange(byte, 0xA1, 0xFE))
            return false;
        const std::size_t pointer = (lead - 0x81) * 157 + byte - (byte < 0x7F ? 0x40 : 0x62);
        // Four pointers stand for a letter and a combining mark.
        struct LetterAndMark {
            std::size_t pointer;
            char32_t letter;
            char32_t mark;
        };
        constexpr LetterAndMark pairs[] = {{1133, U'\u00CA', U'\u0304'},
                                           {1135, U'\u00CA', U'\u030C'},
                                           {1164, U'\u00EA', U'\u0304'},
                                           {1166, U'\u00EA', U'\u030C'}};
        for (const auto& [pairPointer, letter, mark] : pairs) {
            if (pointer == pairPointer) {
                out.emit(letter);
                out.emit(mark);
                return true;
            }
        }
        return emitFrom(out, index, pointer);
    };
    decodeLeadAndTrail(in, out, isCommonLead, single, pair);
}

void decodeEucKr(Input& in, Output& out) {
    const EncodingIndex index = eucKrIndex();
    const auto single = [&](unsigned byte) { isAsciiByte(byte) ? out.emit(byte) : out.error(); };
    const auto pair = [&](unsigned lead, unsigned byte) {
        return inRange(byte, 0x41, 0xFE) && emitFrom(out, index, (lead - 0x81) * 190 + byte - 0x41);
    };
    decodeLeadAndTrail(in, out, isCommonLead, single, pair);
}

void decodeShiftJis(Input& in, Output& out) {
    const EncodingIndex index = jis0208Index();
    const auto isLead = [](unsigned byte) { return inRange(byte, 0x81, 0x9F) || inRange(byte, 0xE0, 0xFC); };
    const auto single = [&](unsigned byte) {
        if (byte <= 0x80)
            out.emit(byte);
        else if (inRange(byte, 0xA1, 0xDF))
            out.emit(0xFF61 - 0xA1 + byte);
        else
            out.error();
    };
    const auto pair = [&](unsigned lead, unsigned byte) {
        if (!inRange(byte, 0x40, 0x7E) && !inRange(byte, 0x80, 0xFC))
            return false;
        const std::size_t pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + byte - (byte < 0x7F ? 0x40 : 0x41);
        // Windows' user-defined characters.
        constexpr std::size_t firstUserDefined = 8836;
        constexpr std::size_t lastUserDefined = 10715;
        if (pointer >= firstUserDefined && pointer <= lastUserDefined) {
            out.emit(static_cast<char32_t>(0xE000 - firstUserDefined + pointer));
            return true;
        }
        return emitFrom(out, index, pointer);
    };
    decodeLeadAndTrail(in, out, isLead, single, pair);
}

void decodeEucJp(Input& in, Output& out) {
    const EncodingIndex jis0208 = jis0208Index();
    const EncodingIndex jis0212 = jis0212Index();
    bool isJis0212 = false;
    unsigned lead = 0;
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        if (lead == 0x8E && inRange(byte, 0xA1, 0xDF)) {
            lead = 0;
            out.emit(0xFF61 - 0xA1 + byte);
        } else if (lead == 0x8F && inRange(byte, 0xA1, 0xFE)) {
            isJis0212 = true;
            lead = byte;
        } else if (lead != 0) {
            char32_t codePoint = 0;
            if (inRange(lead, 0xA1, 0xFE) && inRange(byte, 0xA1, 0xFE))
                codePoint = at(isJis0212 ? jis0212 : jis0208, (lead - 0xA1) * 94 + byte - 0xA1);
            lead = 0;
            isJis0212 = false;
            endPair(in, out, codePoint, byte);
        } else if (isAsciiByte(byte)) {
            out.emit(byte);
        } else if (byte == 0x8E || byte == 0x8F || inRange(byte, 0xA1, 0xFE)) {
            lead = byte;
        } else {
            out.error();
        }
    }
    if (lead != 0)
        out.error();
}

void decodeIso2022Jp(Input& in, Output& out) {
    enum class State { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };
    using enum State;
    const EncodingIndex index = jis0208Index();
    constexpr unsigned escape = 0x1B;
    State state = Ascii;
    State outputState = Ascii;
    unsigned lead = 0;
    // Two escapes in a row switch nothing that a reader could see, which could hide text: that is an error.
    bool justEscaped = false;
    const auto emit = [&](char32_t codePoint) {
        justEscaped = false;
        out.emit(codePoint);
    };
    const auto fail = [&] {
        justEscaped = false;
        out.error();
    };
    // The end of the input is read like a byte, as often as a state asks for one.
    while (true) {
        const bool atEnd = in.atEnd();
        const unsigned byte = atEnd ? 0 : in.next();
        const bool isPlain = !atEnd && byte < 0x80 && byte != 0x0E && byte != 0x0F && byte != escape;
        if (!atEnd && byte == escape && state != EscapeStart && state != Escape) {
            if (state == TrailByte)
                out.error();
            state = EscapeStart;
            continue;
        }
        if (atEnd && isOneOf(state, {Ascii, Roman, Katakana, LeadByte}))
            return;
        switch (state) {
        case Ascii:
            if (isPlain)
                emit(byte);
            else
                fail();
            break;
        case Roman:
            if (byte == 0x5C)
                emit(U'\u00A5');
            else if (byte == 0x7E)
                emit(U'\u203E');
            else if (isPlain)
                emit(byte);
            else
                fail();
            break;
        case Katakana:
            if (inRange(byte, 0x21, 0x5F))
                emit(0xFF61 - 0x21 + byte);
            else
                fail();
            break;
        case LeadByte:
            justEscaped = false;
            if (inRange(byte, 0x21, 0x7E)) {
                lead = byte;
                state = TrailByte;
            } else {
                out.error();
            }
            break;
        case TrailByte:
            state = LeadByte;
            if (!atEnd && inRange(byte, 0x21, 0x7E))
                out.emitOrError(at(index, (lead - 0x21) * 94 + byte - 0x21));
            else
                out.error();
            break;
        case EscapeStart:
            if (!atEnd && (byte == 0x24 || byte == 0x28)) {
                lead = byte;
                state = Escape;
                break;
            }
            if (!atEnd)
                in.giveBack(1);
            justEscaped = false;
            state = outputState;
            out.error();
            break;
        case Escape: {
            std::optional<State> next;
            if (!atEnd && lead == 0x28 && byte == 0x42)
                next = Ascii;
            else if (!atEnd && lead == 0x28 && byte == 0x4A)
                next = Roman;
            else if (!atEnd && lead == 0x28 && byte == 0x49)
                next = Katakana;
            else if (!atEnd && lead == 0x24 && (byte == 0x40 || byte == 0x42))
                next = LeadByte;
            lead = 0;
            if (next) {
                state = outputState = *next;
                if (justEscaped)
                    out.error();
                justEscaped = true;
                break;
            }
            in.giveBack(atEnd ? 1 : 2);
            justEscaped = false;
            state = outputState;
            out.error();
            break;
        }
        }
    }
}

/// The standard's answer to encodings that could hide markup from a reader that does not know them.
void decodeReplacement(Input& in, Output& out) {
    if (!in.atEnd())
        out.error();
}

void decodeXUserDefined(Input& in, Output& out) {
    while (!in.atEnd()) {
        const unsigned byte = in.next();
        out.emit(isAsciiByte(byte) ? byte : 0xF780 + byte - 0x80);
    }
}

struct DecoderRow {
    Encoding encoding;
    void (*decode)(Input&, Output&);
};

/// Every encoding that is not single-byte; GBK is read by gb18030's decoder.
constexpr DecoderRow decoders[] = {
    {Utf8, decodeUtf8},
    {Utf16Be, decodeUtf16<true>},
    {Utf16Le, decodeUtf16<false>},
    {Utf32Be, decodeUtf32<true>},
    {Utf32Le, decodeUtf32<false>},
    {Gbk, decodeGb18030},
    {Gb18030, decodeGb18030},
    {Big5, decodeBig5},
    {EucJp, decodeEucJp},
    {Iso2022Jp, decodeIso2022Jp},
    {ShiftJis, decodeShiftJis},
    {EucKr, decodeEucKr},
    {Replacement, decodeReplacement},
    {XUserDefined, decodeXUserDefined},
};

} // namespace

std::optional<ByteOrderMark> byteOrderMarkOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    // The mark of UTF-32 little-endian begins with that of UTF-16 and is looked for first.
    constexpr std::pair<std::string_view, Encoding> marks[] = {
        {"\xFF\xFE\0\0"sv, Utf32Le}, {"\0\0\xFE\xFF"sv, Utf32Be}, {"\xEF\xBB\xBF"sv, Utf8},
        {"\xFF\xFE"sv, Utf16Le},     {"\xFE\xFF"sv, Utf16Be},
    };
    for (const auto& [mark, encoding] : marks) {
        if (bytes.starts_with(mark))
            return ByteOrderMark{encoding, mark.size()};
    }
    return std::nullopt;
}

std::optional<Encoding> unmarkedWideEncodingOf(std::string_view markup) {
    using namespace std::string_view_literals;
    // UTF-32's "<" is four bytes, three of them zero, which no other encoding begins with.
    if (markup.starts_with("\0\0\0<"sv))
        return Utf32Be;
    if (markup.starts_with("<\0\0\0"sv))
        return Utf32Le;
    // UTF-16's is two, and is told as the appendix tells "<?": by the character after it too, which markup has in
    // ASCII, so that a stray zero byte before 8-bit markup is not taken for half of a character.
    const auto ascii = [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; };
    if (markup.size() >= 4 && markup.starts_with("\0<"sv) && markup[2] == 0 && ascii(markup[3]))
        return Utf16Be;
    if (markup.size() >= 4 && markup.starts_with("<\0"sv) && ascii(markup[2]) && markup[3] == 0)
        return Utf16Le;
    return std::nullopt;
}

std::optional<Encoding> unmarkedWideTextEncodingOf(std::string_view text) {
    // The start tells, as it does for a detector of encodings, so that a long text costs no more.
    constexpr std::size_t sampleSize = 4096;
    const std::string_view sample = text.substr(0, std::min(text.size(), sampleSize) / 4 * 4);
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(sample[at]); };
    // Every unit a character, and most of them not NUL, as a binary file's runs of zeros would be.
    const auto isUtf32 = [&](bool bigEndian) {
        std::size_t nuls = 0;
        for (std::size_t unit = 0; unit < sample.size(); unit += 4) {
            const std::uint32_t value =
                bigEndian ? byte(unit) << 24 | byte(unit + 1) << 16 | byte(unit + 2) << 8 | byte(unit + 3)
                          : byte(unit + 3) << 24 | byte(unit + 2) << 16 | byte(unit + 1) << 8 | byte(unit);
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
            nuls += value == 0;
        }
        return !sample.empty() && nuls * 2 < sample.size() / 4;
    };
    if (isUtf32(false))
        return Utf32Le;
    if (isUtf32(true))
        return Utf32Be;
    const std::string_view halves = text.substr(0, sampleSize);
    std::array<std::size_t, 2> zeros{};
    for (std::size_t at = 0; at < halves.size(); ++at)
        zeros[at % 2] += halves[at] == 0;
    const auto dominates = [&](std::size_t side) {
        return zeros[side] > halves.size() / 16 && zeros[side] > 8 * zeros[1 - side];
    };
    if (dominates(1))
        return Utf16Le;
    if (dominates(0))
        return Utf16Be;
    return std::nullopt;
}

std::string decodeMarkedToUtf8(std::string_view bytes, Encoding encoding) {
    if (const auto mark = byteOrderMarkOf(bytes)) {
        encoding = mark->encoding;
        bytes.remove_prefix(mark->size);
    }
    return decodeToUtf8(bytes, encoding);
}

std::string decodeToUtf8(std::string_view bytes, Encoding encoding) {
    Input in(bytes);
    Output out(bytes.size());
    const auto* row = std::ranges::find(decoders, encoding, &DecoderRow::encoding);
    if (row != std::end(decoders))
        row->decode(in, out);
    else
        decodeSingleByte(in, out, singleByteIndex(encoding));
    return out.take();
}

} // namespace ust
