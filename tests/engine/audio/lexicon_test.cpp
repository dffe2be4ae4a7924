#include "audio/lexicon.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

TEST(Lexicon, ReplacesInOrderAndMovesTheMarkers) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string text;
        std::vector<std::size_t> offsets;
        std::string spoken;
        std::vector<std::size_t> moved;
    };
    const Case cases[] = {
        {{{"Dr", "Doctor"}}, "Dr Smith met Dr Jones", {3, 9, 13, 16}, "Doctor Smith met Doctor Jones", {7, 13, 17, 24}},
        {{{"cat", "x"}}, "Cat catalogue cat", {4, 14}, "Cat xalogue x", {4, 12}},
        {{{"ab", "abab"}, {"", "never"}}, "ab ab", {3}, "abab abab", {5}},
        {{{"a", "b"}, {"b", "cc"}}, "a b", {2}, "cc cc", {3}},
        {{{"New York City", "NY"}}, "in New York City now", {3, 7, 12, 17}, "in NY now", {3, 3, 3, 6}},
    };
    for (Case each : cases) {
        Lexicon lexicon;
        for (const auto& [word, replacement] : each.entries)
            lexicon.add(word, replacement);
        EXPECT_EQ(lexicon.apply(each.text, each.offsets), each.spoken);
        EXPECT_EQ(each.offsets, each.moved) << each.text;
    }
}

} // namespace
} // namespace ust
