#include "platform/folders.h"
#include "platform/key_value_store.h"
#include "platform/ssml.h"
#include "platform/text_decoding.h"
#include "support/folders.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

using namespace std::string_literals;

TEST(TextDecoding, ReadsTheEncodingsThatTextFilesComeIn) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF"
         "café",
         "café"},
        {"\xFF\xFE"
         "c\0a\0f\0\xE9\0"s,
         "café"},
        {"\xFE\xFF\0c\0a\0f\0\xE9"s, "café"},
        {"c\0a\0f\0\xE9\0"s, "café"},
        {"Le gar\xE7on a \xE9t\xE9 tr\xE8s d\xE9\xE7u par la le\xE7on \xE0 l'\xE9"
         "cole.",
         "Le garçon a été très déçu par la leçon à l'école."},
        {"\xFF\xFE"
         "a\0b"s,
         "a\uFFFD"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(decodeText(bytes), text);
}

TEST(Ssml, EscapesTheTextAndCanResumeAtAMark) {
    const Utterance utterance{.text = "a<b &\x01 c. Next \xFF", .marks = {{4}, {10, true}, {15}}};
    EXPECT_EQ(toSsml(utterance), "<speak><s>a&lt;b <mark name=\"0\"/>&amp;  c. </s><s><mark name=\"1\"/>Next "
                                 "<mark name=\"2\"/>\uFFFD</s></speak>");
    EXPECT_EQ(toSsml(utterance, 1), "<speak><s>Next <mark name=\"2\"/>\uFFFD</s></speak>");
}

TEST(SafeFileName, KeepsOrdinaryNamesAndConfinesTheRest) {
    EXPECT_EQ(safeFileName("urn:isbn:978-1.é"), "urn:isbn:978-1.é");
    for (const std::string& name : {"../x"s, ".."s, ""s, "/etc/passwd"s, std::string(300, 'a')})
        EXPECT_THAT(safeFileName(name), testing::MatchesRegex("[0-9a-f]{64}")) << name;
}

TEST(KeyValueStore, KeepsWhatWasSavedAndOnlyThat) {
    const test::TempFolder folder;
    {
        KeyValueStore store(folder / "store");
        store.set("kept'; --", "");
        store.set("removed", "1");
        ASSERT_TRUE(store.save());
        store.set("removed", {});
        ASSERT_TRUE(store.save());
        store.set("unsaved", "1");
    }
    const KeyValueStore store(folder / "store");
    EXPECT_THAT(store.keysBeginningWith(""), testing::ElementsAre("kept'; --"));
    EXPECT_EQ(store.get("kept'; --"), "");
}

} // namespace
} // namespace lq
