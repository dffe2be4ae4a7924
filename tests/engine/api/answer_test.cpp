#include <gmock/gmock.h>
#include <ust/answer.h>

#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

std::string answerText(const std::string& bytes, const char* serverEncoding = nullptr) {
    std::size_t length = 99;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_answer_toUtf8(bytes.data(), bytes.size(), serverEncoding, &length), ust_answer_free);
    EXPECT_NE(text, nullptr);
    return text ? std::string(text.get(), length) : "(none)";
}

/// Text of Latin-1 characters in code units of `width` bytes.
std::string wide(const std::string& latin1, int width, bool bigEndian) {
    std::string bytes;
    for (const char character : latin1) {
        std::string unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = character;
        bytes += unit;
    }
    return bytes;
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
        {"UTF-16 little-endian with a mark", "\xFF\xFE" + wide(declared, 2, false), nullptr, read},
        {"UTF-16 big-endian with a mark", "\xFE\xFF" + wide(declared, 2, true), nullptr, read},
        {"UTF-32 little-endian with a mark", "\xFF\xFE\0\0"s + wide(declared, 4, false), nullptr, read},
        {"UTF-32 big-endian with a mark", "\0\0\xFE\xFF"s + wide(declared, 4, true), nullptr, read},
        {"UTF-16 little-endian without a mark", wide(declared, 2, false), nullptr, read},
        {"UTF-16 big-endian without a mark", wide(declared, 2, true), nullptr, read},
        {"UTF-32 little-endian without a mark", wide(declared, 4, false), nullptr, read},
        {"UTF-32 big-endian without a mark", wide(declared, 4, true), nullptr, read},
        {"a UTF-16 code unit cut short", "\xFF\xFE<\0r\0"s + "/", nullptr, "<r\uFFFD"},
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
        {"a mark over Latin-1 sent", "\xFF\xFE" + wide(declared, 2, false), "latin1", read},
        {"Latin-1 by another name", "<r>Caf\xC3\xA9</r>", "LATIN1", "<r>Café</r>"},
        {"up to the first NUL", "<r/>\0trailing"s, nullptr, "<r/>"},
        {"up to the first NUL in UTF-16", "\xFF\xFE<\0r\0/\0>\0\0\0<\0"s, nullptr, "<r/>"},
        {"nothing", "", "latin1", ""},
    };
    for (const auto& [name, bytes, serverEncoding, text] : cases)
        EXPECT_EQ(answerText(bytes, serverEncoding), text) << name;
}

TEST(AnswerText, NoBytesAreNoText) {
    std::size_t length = 99;
    char* text = ust_answer_toUtf8(nullptr, 10, "latin1", &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(length, 0);
    ust_answer_free(text);
}

} // namespace
