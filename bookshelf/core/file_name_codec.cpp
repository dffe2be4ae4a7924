#include "core/file_name_codec.h"

#include <QTextCodec>

namespace qts {
namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;
constexpr char16_t replacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The length of the sequence that this byte begins, and the range that its second byte must lie in, as RFC 3629
/// allows: no overlong forms, no surrogates, nothing past U+10FFFF. 0 for a byte that begins none.
struct Lead {
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead leadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2};
    if (byte == 0xE0)
        return {3, 0xA0};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3};
    if (byte == 0xF0)
        return {4, 0x90};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

/// How many of the bytes make a valid beginning of the sequence that the first begins, up to its length.
int validPrefix(const unsigned char* bytes, int available, const Lead& lead) {
    int valid = 1;
    for (; valid < std::min(available, lead.length); ++valid) {
        const unsigned char byte = bytes[valid];
        const bool inRange = valid == 1 ? byte >= lead.low && byte <= lead.high : isContinuation(byte);
        if (!inRange)
            break;
    }
    return valid;
}

void appendCodePoint(QString& text, char32_t point) {
    if (point < 0x10000) {
        text.append(QChar(static_cast<char16_t>(point)));
        return;
    }
    text.append(QChar(QChar::highSurrogate(point)));
    text.append(QChar(QChar::lowSurrogate(point)));
}

void appendUtf8(QByteArray& bytes, char32_t point) {
    if (point < 0x80) {
        bytes.append(static_cast<char>(point));
    } else if (point < 0x800) {
        bytes.append(static_cast<char>(0xC0 | (point >> 6)));
        bytes.append(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        bytes.append(static_cast<char>(0xE0 | (point >> 12)));
        bytes.append(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        bytes.append(static_cast<char>(0xF0 | (point >> 18)));
        bytes.append(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        bytes.append(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

/// UTF-8 that keeps every byte. It converts whole names, never a piece of a longer text: a sequence cut at the end of
/// what it is given stands as its bytes, and nothing is left over for the next call. So no byte counts as invalid,
/// which Qt's directory listing asks of each name that it lists.
class FileNameCodec : public QTextCodec {
public:
    QByteArray name() const override { return "UTF-8 with escaped bytes"; }
    // Outside the numbers that IANA gives character sets.
    int mibEnum() const override { return -1066; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState*) const override {
        const auto* bytes = reinterpret_cast<const unsigned char*>(in);
        QString text;
        text.reserve(length);
        for (int at = 0; at < length;) {
            const unsigned char byte = bytes[at];
            const Lead lead = byte < 0x80 ? Lead{1} : leadOf(byte);
            if (lead.length && validPrefix(bytes + at, length - at, lead) == lead.length) {
                char32_t point = lead.length == 1 ? byte : byte & (0xFF >> (lead.length + 1));
                for (int i = 1; i < lead.length; ++i)
                    point = (point << 6) | (bytes[at + i] & 0x3F);
                appendCodePoint(text, point);
                at += lead.length;
            } else {
                text.append(QChar(static_cast<char16_t>(firstEscape + (byte - 0x80))));
                ++at;
            }
        }
        return text;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState*) const override {
        QByteArray bytes;
        bytes.reserve(length * 3);
        for (int at = 0; at < length; ++at) {
            const char16_t unit = in[at].unicode();
            if (unit >= firstEscape && unit <= lastEscape) {
                bytes.append(static_cast<char>(0x80 + (unit - firstEscape)));
            } else if (QChar::isHighSurrogate(unit) && at + 1 < length && in[at + 1].isLowSurrogate()) {
                appendUtf8(bytes, QChar::surrogateToUcs4(unit, in[++at].unicode()));
            } else {
                appendUtf8(bytes, QChar::isSurrogate(unit) ? replacement : unit);
            }
        }
        return bytes;
    }
};

} // namespace

void useFileNameCodec() {
    // Qt keeps every codec that is made, for the life of the process.
    static auto* const codec = new FileNameCodec;
    QTextCodec::setCodecForLocale(codec);
}

QString shownFileText(const QString& text) {
    QString shown = text;
    for (int at = 0; at < shown.size(); ++at) {
        const char16_t unit = shown.at(at).unicode();
        const bool paired = at > 0 && shown.at(at - 1).isHighSurrogate();
        if (unit >= firstEscape && unit <= lastEscape && !paired)
            shown[at] = QChar(replacement);
    }
    return shown;
}

} // namespace qts
