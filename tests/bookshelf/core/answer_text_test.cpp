#include "core/answer_text.h"
#include "support/encoding_labels.h"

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

// The engine's table holds the rule; this shows that the bookshelf reads by it, with the provider's setting.
TEST(AnswerText, XmlIsReadByTheEnginesRuleForAnAnswer) {
    const QString declared = R"(<?xml version="1.0" encoding="UTF-16"?><r>Café</r>)";
    const struct {
        const char* name;
        QByteArray body;
        QByteArray serverEncoding;
        QString text;
    } cases[] = {
        {"UTF-16 without a mark", utf16(declared, false), {}, declared},
        {"UTF-32 without a mark",
         utf16(declared, false).replace(QByteArray(1, '\0'), QByteArray(3, '\0')),
         {},
         declared},
        {"a declared 8-bit encoding",
         bytes("<?xml version='1.0' encoding='ISO-8859-1'?><r>Caf\xE9</r>"),
         {},
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>Café</r>"},
        {"an unknown encoding of bytes that are not UTF-8",
         bytes("<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\xE9</r>"),
         {},
         "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\uFFFD</r>"},
        {"Latin-1 sent whatever is declared", bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Caf\xE9</r>"),
         "latin1", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Café</r>"},
        {"up to the first NUL", bytes("<r/>\0trailing"s), {}, "<r/>"},
        {"nothing", {}, {}, ""},
    };
    for (const auto& [name, body, serverEncoding, text] : cases)
        EXPECT_EQ(bs::xmlTextOf(body, {}, serverEncoding), text) << name;
}

TEST(AnswerText, XmlIsReadByTheEncodingStandardsLabels) {
    for (const auto& [label, body, text] : test::eightBitLabels()) {
        const std::string declaration = test::declarationOf(label);
        EXPECT_EQ(bs::xmlTextOf(bytes(declaration + body)), QString::fromStdString(declaration + text)) << label;
    }
    // The provider's one setting reads as its label does.
    EXPECT_EQ(bs::xmlTextOf(bytes("<r>\x93\x80\x81</r>"), {}, "latin1"), "<r>\u201C\u20AC\u0081</r>");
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
