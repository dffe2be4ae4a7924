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
        // Guessed as Shift_JIS, and read as the engine reads that label: with Windows' circled digits and wave dash.
        {"\x93\x8C\x8B\x9E\x82\xA9\x82\xE7\x91\xE5\x8D\xE3\x82\xDC\x82\xC5\x81\x41\x90\x56\x8A\xB2\x90\xFC\x82\xC5\x96"
         "\xF1\x93\xF1\x8E\x9E\x8A\xD4\x94\xBC\x82\xC5\x82\xB7\x81\x42\x87\x40\x89\x77\x82\xCC\x91\x8B\x8C\xFB\x82\xC5"
         "\x90\xD8\x95\x84\x82\xF0\x94\x83\x82\xA2\x82\xDC\x82\xB7\x81\x60\x81\x42",
         "東京から大阪まで、新幹線で約二時間半です。①駅の窓口で切符を買います～。"},
        {"\0\0\xFE\xFF\0\0\0a"s, "a"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(decodeText(bytes), text) << text;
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
