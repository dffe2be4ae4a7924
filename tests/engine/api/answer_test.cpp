#include "foundation/answer_text.h"
#include "support/encoding_labels.h"

#include <gmock/gmock.h>
#include <ust/answer.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

std::string answerText(const std::string& bytes, const char* serverEncoding = nullptr,
                       const char* contentType = nullptr) {
    std::size_t length = 99;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_answer_toUtf8(bytes.data(), bytes.size(), contentType, serverEncoding, &length), ust_answer_free);
    EXPECT_NE(text, nullptr);
    return text ? std::string(text.get(), length) : "(none)";
}

/// The text that a rule reading the answer by its header alone gives.
std::string textBy(char* (*rule)(const char*, std::size_t, const char*, std::size_t*), const std::string& bytes,
                   const char* contentType) {
    std::size_t length = 99;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(rule(bytes.data(), bytes.size(), contentType, &length),
                                                                 ust_answer_free);
    EXPECT_NE(text, nullptr);
    return text ? std::string(text.get(), length) : "(none)";
}

TEST(AnswerText, ReadsTheEncodingAsAnXmlProcessorTellsIt) {
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Caf\xE9</r>";
    const std::string read = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Café</r>";
    const struct {
        const char* name;
        std::string bytes;
        const char* serverEncoding;
        std::string text;
    } cases[] = {
        {"UTF-8", "<r>Caf\xC3\xA9</r>", nullptr, "<r>Café</r>"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF<r>Caf\xC3\xA9</r>", nullptr, "<r>Café</r>"},
        {"UTF-16 little-endian with a mark", "\xFF\xFE" + test::inCodeUnits(declared, 2, false), nullptr, read},
        {"UTF-16 big-endian with a mark", "\xFE\xFF" + test::inCodeUnits(declared, 2, true), nullptr, read},
        {"UTF-32 little-endian with a mark", "\xFF\xFE\0\0"s + test::inCodeUnits(declared, 4, false), nullptr, read},
        {"UTF-32 big-endian with a mark", "\0\0\xFE\xFF"s + test::inCodeUnits(declared, 4, true), nullptr, read},
        {"UTF-16 little-endian without a mark", test::inCodeUnits(declared, 2, false), nullptr, read},
        {"UTF-16 big-endian without a mark", test::inCodeUnits(declared, 2, true), nullptr, read},
        {"UTF-32 little-endian without a mark", test::inCodeUnits(declared, 4, false), nullptr, read},
        {"UTF-32 big-endian without a mark", test::inCodeUnits(declared, 4, true), nullptr, read},
        {"UTF-16 without a mark or declaration", test::inCodeUnits("<r>Caf\xE9</r>", 2, true), nullptr, "<r>Café</r>"},
        {"a UTF-16 code unit cut short", "\xFF\xFE<\0r\0"s + "/", nullptr, "<r\uFFFD"},
        {"UTF-32 units that are no characters", "\xFF\xFE\0\0<\0\0\0\0\0\x11\0\0\xD8\0\0r\0\0\0"s, nullptr,
         "<\uFFFD\uFFFDr"},
        {"a UTF-32 code unit cut short", "\0\0\0<\0\0\0r\0\0"s, nullptr, "<r\uFFFD"},
        {"a declared 8-bit encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><r>Caf\xE9</r>", nullptr,
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>Café</r>"},
        {"spaces about the equals sign", "<?xml version=\"1.0\"\n encoding = \"windows-1252\" ?><r>\x93</r>", nullptr,
         "<?xml version=\"1.0\"\n encoding = \"windows-1252\" ?><r>\u201C</r>"},
        {"UTF-16 declared in 8-bit bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Caf\xC3\xA9</r>", nullptr,
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Café</r>"},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\xC3\xA9</r>", nullptr,
         "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Café</r>"},
        {"an unknown encoding of other bytes", "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\xE9</r>", nullptr,
         "<?xml version=\"1.0\" encoding=\"x-none\"?><r>Caf\uFFFD</r>"},
        {"a name that asks the converter for more", "<?xml version=\"1.0\" encoding=\"ASCII//TRANSLIT\"?>\xE9", nullptr,
         "<?xml version=\"1.0\" encoding=\"ASCII//TRANSLIT\"?>\uFFFD"},
        {"an encoding past the declaration's end", "<?xml version=\"1.0\"?><r encoding=\"ISO-8859-1\">\xE9</r>",
         nullptr, "<?xml version=\"1.0\"?><r encoding=\"ISO-8859-1\">\uFFFD</r>"},
        {"a declaration that does not open the answer", " <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE9", nullptr,
         " <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\uFFFD"},
        {"bytes that are not UTF-8", "<r>caf\xE9 \xFF</r>", nullptr, "<r>caf\uFFFD \uFFFD</r>"},
        {"Latin-1 sent", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Caf\xE9</r>", "latin1",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Café</r>"},
        {"a mark over Latin-1 sent", "\xFF\xFE" + test::inCodeUnits(declared, 2, false), "latin1", read},
        {"Windows' quotation marks in Latin-1 sent",
         "<r>\x93"
         "Caf\xE9\x94</r>",
         "latin1", "<r>\u201CCaf\u00E9\u201D</r>"},
        {"Latin-1 by another name", "<r>Caf\xC3\xA9</r>", "LATIN1", "<r>Café</r>"},
        {"up to the first NUL", "<r/>\0trailing"s, nullptr, "<r/>"},
        {"up to the first NUL in UTF-16", "\xFF\xFE<\0r\0/\0>\0\0\0<\0"s, nullptr, "<r/>"},
        {"nothing", "", "latin1", ""},
    };
    for (const auto& [name, bytes, serverEncoding, text] : cases)
        EXPECT_EQ(answerText(bytes, serverEncoding), text) << name;
}

std::optional<std::string> fileText(const std::string& bytes, const char* label) {
    std::size_t length = 99;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_text_toUtf8(bytes.data(), bytes.size(), label, &length), ust_answer_free);
    if (!text)
        return std::nullopt;
    return std::string(text.get(), length);
}

TEST(AnswerText, ReadsEachLabelAsTheEncodingStandardDoes) {
    for (const auto& [label, bytes, text] : test::eightBitLabels()) {
        const std::string declaration = test::declarationOf(label);
        EXPECT_EQ(answerText(declaration + bytes), declaration + text) << label;
        EXPECT_EQ(fileText(bytes, label), text) << label;
    }
}

TEST(AnswerText, ReadsTheLabelsOfWideAndReplacedEncodingsAsTheEncodingStandardDoes) {
    const test::LabelCase cases[] = {
        {"utf-16be", "\0a\xD8\x00\0b\xD8\x3D\xDC\xD6"s, "a\uFFFDb\U0001F4D6"},
        {"unicodefffe", "\0a\xDC\x00"s, "a\uFFFD"},
        {"utf-16le", "a\0\x3D\xD8"s, "a\uFFFD"},
        {"utf-16", "a\0b"s, "a\uFFFD"},
        {"ucs-2", "\xE9\0"s, "\u00E9"},
        {"iso-2022-kr", "\x1B$)CA", "\uFFFD"},
        {"csiso2022kr", "A", "\uFFFD"},
        {"hz-gb-2312", "~{<:~}", "\uFFFD"},
        {"iso-2022-cn", "A", "\uFFFD"},
        {"iso-2022-cn-ext", "A", "\uFFFD"},
        {"replacement", "", ""},
        {"shift_jis",
         "\xFF\xFE"
         "a\0"s,
         "a"},
        {"utf-16le",
         "\xEF\xBB\xBF"
         "a",
         "a"},
    };
    for (const auto& [label, bytes, text] : cases)
        EXPECT_EQ(fileText(bytes, label), text) << label;
    // The standard reads these so that markup that a reader cannot see is not taken for text.
    EXPECT_EQ(answerText("<?xml version=\"1.0\" encoding=\"ISO-2022-KR\"?><r>A</r>"), "\uFFFD");
    for (const char* label : {"x-none", "utf-32", "ASCII//TRANSLIT", "", "shift_jis x"})
        EXPECT_EQ(fileText("A", label), std::nullopt) << label;
    EXPECT_EQ(fileText("\0\0\xFE\xFF\0\0\0A"s, nullptr), "A");
}

TEST(AnswerText, TheMarkThenTheHeaderThenTheDeclarationNameTheEncoding) {
    // 日本 in Shift_JIS, and the same in EUC-JP, which reads the Shift_JIS bytes as other letters.
    const std::string sjis = "<r>\x93\xFA\x96\x7B</r>";
    const std::string read = "<r>日本</r>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>";
    const struct {
        const char* name;
        std::string bytes;
        const char* contentType;
        const char* serverEncoding;
        std::string text;
    } cases[] = {
        {"the header alone", sjis, "text/xml; charset=Shift_JIS", nullptr, read},
        {"the header before the declaration", declared + sjis, "text/xml;charset=shift_jis", nullptr, declared + read},
        {"a quoted label", sjis, "text/xml; charset=\"Shift_JIS\"", nullptr, read},
        {"a label with a quoted character", sjis, "text/xml; charset=\"Shift\\_JIS\"", nullptr, read},
        {"the name in capitals, with spaces", sjis, "text/xml ; CHARSET = windows-31j ", nullptr, read},
        {"after other parameters", sjis, "text/xml; q=\"a;charset=utf-8\"; charset=sjis", nullptr, read},
        {"a parameter without a value", sjis, "text/xml; novalue; charset=Shift_JIS", nullptr, read},
        {"the first of two", sjis, "text/xml; charset=Shift_JIS; charset=EUC-JP", nullptr, read},
        {"a label that the table lacks", declared + "<r>\xC6\xFC\xCB\xDC</r>", "text/xml; charset=x-sjis-ish", nullptr,
         declared + read},
        {"an empty label", "<r>\xC3\xA9</r>", "text/xml; charset=", nullptr, "<r>é</r>"},
        {"no charset", declared + "<r>\xC6\xFC\xCB\xDC</r>", "text/xml", nullptr, declared + read},
        {"a mark before the header", "\xEF\xBB\xBF<r>\xE6\x97\xA5\xE6\x9C\xAC</r>", "text/xml; charset=Shift_JIS",
         nullptr, read},
        {"UTF-16 named by the header", "<\0r\0>\0\xE5\x65\x2C\x67<\0/\0r\0>\0"s, "text/xml; charset=utf-16", nullptr,
         read},
        {"UTF-8 named by the header over a declaration", declared + "<r>\xE6\x97\xA5\xE6\x9C\xAC</r>",
         "application/soap+xml; charset=utf-8", nullptr, declared + read},
        {"Latin-1 sent whatever the header says", "<r>Caf\xE9</r>", "text/xml; charset=Shift_JIS", "latin1",
         "<r>Café</r>"},
        {"a header that agrees with the declaration", declared + "<r>\xC6\xFC\xCB\xDC</r>", "text/xml; charset=euc-jp",
         nullptr, declared + read},
    };
    for (const auto& [name, bytes, contentType, serverEncoding, text] : cases)
        EXPECT_EQ(answerText(bytes, serverEncoding, contentType), text) << name;
}

TEST(AnswerText, TextThatIsNotXmlIsReadByItsMarkOrHeader) {
    const auto plain = [](const std::string& bytes, const char* contentType) {
        return textBy(ust_answer_plainToUtf8, bytes, contentType);
    };
    EXPECT_EQ(plain("\xC2\xE0\xF1\xFF", "text/plain; charset=windows-1251"), "Вася");
    EXPECT_EQ(plain("\xFF\xFE\x12\x04"s, "text/plain; charset=windows-1251"), "В");
    EXPECT_EQ(plain("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\xC2", nullptr),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\uFFFD");
    EXPECT_EQ(plain("Caf\xC3\xA9\0more"s, "text/plain"), "Café");
}

TEST(AnswerText, AWebPageIsReadByItsMarkThenItsHeaderThenItsOwnDeclaration) {
    const std::string latin = "<p>V\xE4lkommen \x80</p>";
    const std::string cyrillic = "<p>\xC2\xE0\xF1\xFF</p>";
    const struct {
        const char* name;
        std::string bytes;
        const char* contentType;
        std::string text;
    } cases[] = {
        {"a meta charset", "<meta charset=\"iso-8859-1\">" + latin, "text/html",
         "<meta charset=\"iso-8859-1\"><p>Välkommen €</p>"},
        {"an http-equiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">" + cyrillic,
         nullptr, "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"><p>Вася</p>"},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><p>\x93\xFA\x96\x7B</p>", nullptr,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><p>日本</p>"},
        {"the header over the meta", "<meta charset=utf-8>" + cyrillic, "text/html; charset=windows-1251",
         "<meta charset=utf-8><p>Вася</p>"},
        {"the mark over both", "\xEF\xBB\xBF<meta charset=windows-1251><p>\xC3\xA9</p>", "text/html; charset=koi8-r",
         "<meta charset=windows-1251><p>é</p>"},
        {"UTF-16 named in 8-bit bytes", "<meta charset=utf-16><p>\xC3\xA9</p>", nullptr,
         "<meta charset=utf-16><p>é</p>"},
        {"a label that the table lacks", "<meta charset=x-none><p>\xE9</p>", nullptr,
         "<meta charset=x-none><p>\uFFFD</p>"},
        {"nothing said", "<p>\xC3\xA9 \xE9</p>", "text/html", "<p>é \uFFFD</p>"},
    };
    for (const auto& [name, bytes, contentType, text] : cases)
        EXPECT_EQ(textBy(ust_answer_pageToUtf8, bytes, contentType), text) << name;
}

TEST(AnswerText, AQuotedLabelEndsWithTheHeaderThatHoldsIt) {
    // Each header is cut from a longer one, as a parser hands on a piece of what it read: nothing past the piece
    // counts, not even after a backslash at its very end.
    for (const auto& [header, charset] : {std::pair{"text/xml; charset=\"utf-8\\", "utf-8\\"},
                                          {"text/xml; charset=\"utf-8", "utf-8"},
                                          {"text/xml; charset=\"", ""},
                                          {"text/xml; charset=\"a\\\"b\"", "a\"b"}}) {
        const std::string longer = std::string(header) + "X\"";
        EXPECT_EQ(ust::charsetOf(std::string_view(longer).substr(0, longer.size() - 2)), charset) << header;
    }
}

TEST(TextGuess, TextWithoutAWordOfItsEncodingIsReadAsItWasWritten) {
    const auto guessed = [](const std::string& bytes) -> std::optional<std::string> {
        std::size_t length = 0;
        const std::unique_ptr<char, void (*)(char*)> text(ust_text_guessToUtf8(bytes.data(), bytes.size(), &length),
                                                          ust_answer_free);
        return text ? std::optional(std::string(text.get(), length)) : std::nullopt;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus M\xC3\xBCnchen.",
         "Grüße aus München."},
        {"UTF-8 with its mark", "\xEF\xBB\xBFplain", "plain"},
        // Its NULs are valid UTF-8, but no text has them.
        {"UTF-16 without a mark", "H\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0.\0"s, "Hello, world."},
        {"UTF-16 big-endian without a mark", "\0H\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0."s, "Hello, world."},
        {"windows-1252",
         "Caf\xE9 au lait, cr\xE8me br\xFBl\xE9"
         "e et g\xE2teau",
         "Café au lait, crème brûlée et gâteau"},
    };
    for (const auto& [name, bytes, text] : cases)
        EXPECT_EQ(guessed(bytes), text) << name;
}

TEST(AnswerText, NoBytesAreNoText) {
    std::size_t length = 99;
    char* text = ust_answer_toUtf8(nullptr, 10, "text/xml; charset=Shift_JIS", "latin1", &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0);
    ust_answer_free(text);
}

} // namespace
