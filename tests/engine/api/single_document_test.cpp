#include "support/book_builder.h"
#include "support/sound.h"

#include <gmock/gmock.h>
#include <ust/single_document.h>

TEST(SingleDocument, LoadsMovesWalksAndDecodes) {
    const test::TempFolder folder;
    const std::string mp3 = test::mp3Of({{440, 2}});
    test::TalkingBook{.chapters = {{{{"One"}, {"7", 1, true}}, mp3}, {{{"Two"}}, mp3}}}.daisy202().writeTo(
        folder.path());
    ASSERT_TRUE(loadDaisy202((folder / "ncc.html").c_str()));

    ASSERT_TRUE(moveToBookStart() && nextItem());
    EXPECT_STREQ(getPositionText(), "7 ");
    EXPECT_EQ(getPositionClipBegin(), 1);
    ASSERT_TRUE(navigateToId("text.html", "p3"));
    EXPECT_STREQ(getPositionAudioSrc(), "2.mp3");
    EXPECT_DOUBLE_EQ(getReferenceRelativePosition(1, "text.html", "p3"), 2.0 / 3);

    ASSERT_TRUE(firstHeading() && nextHeading());
    EXPECT_STREQ(getHeadingRecord()->text, "Two");
    EXPECT_FALSE(nextHeading());

    char pcm[4096];
    int bytes = 0;
    ust_PCMInfo format{};
    ASSERT_TRUE(openMp3Resource("1.mp3") && seekMp3(1) && decodeMp3(pcm, sizeof pcm, &bytes, &format));
    EXPECT_EQ(format.sampleRate, 22050u);
    EXPECT_TRUE(switchToAudioEngine());

    EXPECT_FALSE(reloadDaisy202());
    EXPECT_EQ(getPositionText(), nullptr);
}
