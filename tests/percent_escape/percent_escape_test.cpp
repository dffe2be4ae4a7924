#include <gmock/gmock.h>
#include <lq/percent_escape.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

using Keeps = std::function<bool(unsigned char)>;

/// Each rule by which the program escapes, as the place that uses it states it.
const Keeps handedOverLink = [](unsigned char byte) { return byte < 0x80; };
const Keeps fileWithinAPageId = [](unsigned char byte) {
    return byte != '%' && byte != ' ' && (byte < '\t' || byte > '\r');
};
const Keeps fileNameFromAnId = [](unsigned char byte) { return byte != '/' && byte != '\0'; };
const Keeps addressSegment = [](unsigned char byte) {
    return byte > ' ' && byte <= '~' && "/?#%\\\"<>[]^`{|}"sv.find(static_cast<char>(byte)) == std::string_view::npos;
};

TEST(PercentEscaped, KeepsTheBytesThatItsCallerKeepsAndWritesEachOtherAsTwoUpperCaseDigits) {
    struct Case {
        const Keeps& keeps;
        std::string_view bytes;
        std::string_view escaped;
    };
    for (const auto& [keeps, bytes, escaped] : {
             Case{handedOverLink, "file:///a b/caf\xE9%41\x7F\x80\xFF", "file:///a b/caf%E9%41\x7F%80%FF"},
             {handedOverLink, "", ""},
             {fileWithinAPageId, "a b\tc\nd\re\f\v%20caf\xC3\xA9/#\0"sv,
              "a%20b%09c%0Ad%0De%0C%0B%2520caf\xC3\xA9/#\0"sv},
             {fileNameFromAnId, "urn:a/../b\0c%2F \xFF"sv, "urn:a%2F..%2Fb%00c%2F \xFF"},
             {addressSegment, "urn:a/../b?c#d", "urn:a%2F..%2Fb%3Fc%23d"},
             {addressSegment, "a b%~\x7F\"<>[\\]^`{|}\xC3\xA9!$&'()*+,;=@-._",
              "a%20b%25~%7F%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%C3%A9!$&'()*+,;=@-._"},
         })
        EXPECT_EQ(lq::percentEscaped(bytes, keeps), escaped) << bytes;

    // Every byte, from NUL to 0xFF, stays as it is or is written as its own two digits.
    std::string every;
    std::string everyEscaped;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
        char written[4];
        everyEscaped.append(written, std::snprintf(written, sizeof written, "%%%02X", byte));
    }
    EXPECT_EQ(lq::percentEscaped(every, [](unsigned char) { return false; }), everyEscaped);
    EXPECT_EQ(lq::percentEscaped(every, [](unsigned char) { return true; }), every);
}

} // namespace
