#include "core/answer_text.h"

#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray encoded;
    for (const QChar character : text) {
        const char low = static_cast<char>(character.unicode() & 0xFF);
        const char high = static_cast<char>(character.unicode() >> 8);
        encoded += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return encoded;
}

TEST(AnswerText, XmlIsReadInTheEncodingThatItsMarkOrDeclarationGives) {
    const QString declared = R"(<?xml version="1.0" encoding="UTF-16"?><r>Café</r>)";
    const struct {
        const char* name;
        QByteArray body;
        QByteArray assumed;
        QString text;
    } cases[] = {
        {"UTF-8", bytes("<r>Caf\xC3\xA9</r>"), {}, "<r>Café</r>"},
        {"UTF-8 with a mark", bytes("\xEF\xBB\xBF<r>Caf\xC3\xA9</r>"), {}, "<r>Café</r>"},
        {"UTF-16 little-endian with a mark", "\xFF\xFE" + utf16(declared, false), {}, declared},
        {"UTF-16 big-endian with a mark", "\xFE\xFF" + utf16(declared, true), {}, declared},
        {"UTF-16 without a mark", utf16(declared, false), {}, declared},
        {"UTF-16 big-endian without a mark", utf16(declared, true), {}, declared},
        {"a declared 8-bit encoding",
         bytes("<?xml version='1.0' encoding='ISO-8859-1'?><r>Caf\xE9</r>"),
         {},
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>Café</r>"},
        {"UTF-16 declared of 8-bit bytes",
         bytes(R"(<?xml version="1.0" encoding="UTF-16"?><r/>)"),
         {},
         R"(<?xml version="1.0" encoding="UTF-16"?><r/>)"},
        {"an encoding unknown by name",
         bytes("<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\xC3\xA9</r>"),
         {},
         "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Café</r>"},
        {"Latin-1 assumed over the declaration", bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Caf\xE9</r>"),
         "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Café</r>"},
        {"a mark over Latin-1 assumed", "\xFF\xFE" + utf16(declared, false), "ISO-8859-1", declared},
        {"up to the first NUL", bytes("<r/>\0trailing"s), {}, "<r/>"},
        {"nothing", {}, {}, ""},
    };
    for (const auto& [name, body, assumed, text] : cases)
        EXPECT_EQ(bs::xmlTextOf(body, assumed), text) << name;
}

TEST(AnswerText, OtherTextsAreReadByTheirMark) {
    EXPECT_EQ(bs::textOf(bytes("\xEF\xBB\xBFS3SS")), "S3SS");
    EXPECT_EQ(bs::textOf("\xFF\xFE" + utf16("Utente sconosciuto.", false)), "Utente sconosciuto.");
    EXPECT_EQ(bs::textOf(bytes("Caf\xC3\xA9\0more"s)), "Café");
    // Without a mark a text is UTF-8, whatever it says.
    EXPECT_EQ(bs::textOf(bytes(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")),
              R"(<?xml version="1.0" encoding="ISO-8859-1"?>)");
}

} // namespace
