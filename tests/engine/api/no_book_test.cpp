#include <gmock/gmock.h>
#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/position.h>
#include <ust/reader.h>
#include <ust/search.h>

namespace {

template <class Result, class... Parameters>
void expectAbsent(Result absent, std::initializer_list<Result (*)(Parameters...)> functions) {
    int index = 0;
    for (const auto function : functions) {
        if constexpr (std::is_pointer_v<Result>)
            EXPECT_STREQ(function(Parameters()...), absent) << "function " << index++;
        else
            EXPECT_EQ(function(Parameters()...), absent) << "function " << index++;
    }
}

} // namespace

TEST(NoBook, EveryFunctionGivesItsAbsentValue) {
    ust_reader_free_document();
    ust_reader_load_setReplaceMp3WithTTS(true);
    ust_reader_navigation_block_onPosChange(true);
    expectAbsent(false, {ust_reader_navigation_next, ust_reader_navigation_prev, ust_reader_position_isText,
                         ust_reader_position_isAudio, ust_reader_history_updateLastPosition,
                         ust_reader_history_navigateToLastPosition});
    expectAbsent(false, {ust_reader_navigation_setMode, ust_reader_navigation_nextOfMode, ust_reader_bookmark_read,
                         ust_reader_history_read, ust_meta_writeThumbnail});
    expectAbsent(false, {ust_reader_headings_navigateTo, ust_reader_pages_navigateTo, ust_reader_search_navigateTo,
                         ust_reader_bookmark_add, ust_reader_bookmark_remove, ust_reader_bookmark_navigateTo});
    expectAbsent(false, {ust_reader_relativeposition_navigateTo, ust_reader_audioposition_navigateTo});
    expectAbsent(false, {ust_reader_search_exactIgnoreCase, ust_reader_load_epub, ust_reader_load_daisy202,
                         ust_reader_load_daisy3, ust_reader_load_xhtml});
    expectAbsent(0.0, {ust_reader_relativeposition_get, ust_reader_relativeposition_paragraph_get,
                       ust_reader_audioposition_get, ust_reader_meta_getAudioLength});
    expectAbsent(0.0, {ust_reader_headings_getRelativePosition, ust_reader_pages_getAudioLength,
                       ust_reader_bookmark_getRelativePosition});
    expectAbsent(-1.0, {ust_reader_relativeposition_secondsAt});
    expectAbsent(0, {ust_reader_meta_getBookType, ust_reader_meta_getFormatType, ust_reader_position_getEventIndex});
    expectAbsent(
        0u, {ust_reader_headings_getCount, ust_reader_pages_getCount, ust_reader_currenttext_getWordCharacterOffset});
    expectAbsent(UST_NO_INDEX, {ust_reader_headings_getCurrent, ust_reader_pages_getCurrent, ust_reader_bookmark_get});
    expectAbsent(UST_NO_INDEX, {ust_reader_relativeposition_headingAt, ust_reader_relativeposition_pageAt});
    expectAbsent("",
                 {ust_reader_position_getSectionId, ust_reader_position_getSyncId, ust_reader_position_getSentenceId,
                  ust_reader_position_getFragmentId, ust_reader_position_getTextFile, ust_reader_position_getSrc});
    expectAbsent("", {ust_reader_meta_getDublinCoreMetaData});
    expectAbsent(static_cast<const char*>(nullptr),
                 {ust_reader_currenttext_get, ust_reader_currenttext_getParagraph, ust_reader_currenttext_getSentence,
                  ust_reader_currenttext_getWord});
}
