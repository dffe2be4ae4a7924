#include "api/generated_command.h"

#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/math.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>
#include <ust/reader.h>
#include <ust/renderer.h>
#include <ust/search.h>
#include <ust/speech.h>
#include <ust/stream.h>
#include <ust/text_settings.h>
#include <ust/zip.h>

namespace ust {
namespace {

constexpr std::string_view speechStyles[] = {"MATH_SPEECH_STYLE_CLEAR_SPEAK", "MATH_SPEECH_STYLE_SIMPLE_SPEAK"};

constexpr std::string_view speechVerbosities[] = {"MATH_SPEECH_VERBOSITY_TERSE", "MATH_SPEECH_VERBOSITY_MEDIUM",
                                                  "MATH_SPEECH_VERBOSITY_VERBOSE"};

constexpr std::string_view impairments[] = {"MATH_READING_IMPAIRMENT_BLINDNESS", "MATH_READING_IMPAIRMENT_LOW_VISION",
                                            "MATH_READING_IMPAIRMENT_LEARNING_DISABILITY"};

constexpr std::string_view chemistryModes[] = {"MATH_CHEMISTRY_SPELL_OUT", "MATH_CHEMISTRY_OFF"};

constexpr std::string_view dublinCoreElements[] = {"DC_Contributor", "DC_Coverage", "DC_Creator",    "DC_Date",
                                                   "DC_Description", "DC_Format",   "DC_Identifier", "DC_Language",
                                                   "DC_Publisher",   "DC_Relation", "DC_Rights",     "DC_Source",
                                                   "DC_Subject",     "DC_Title",    "DC_Type"};

constexpr std::string_view loadErrors[] = {"Err_NoError",
                                           "Err_FileNotFound",
                                           "Err_PDF_PDFium_not_loaded",
                                           "Err_PDF_requires_password",
                                           "Err_Locked",
                                           "Err_PDF_no_pages",
                                           "Err_Damaged",
                                           "Err_OpfParseError",
                                           "Err_NccParseError",
                                           "Err_XmlParseError",
                                           "Err_HtmlParseError",
                                           "Err_DODPStreamError",
                                           "Err_DODPStreamLoginError",
                                           "Err_DODPStreamIssueContentError",
                                           "",
                                           "Err_UndefinedContentType",
                                           "Err_Undefined",
                                           "Err_TooLargeForMemory"};

constexpr std::string_view skipItems[] = {"Skip_Pagenumber", "Skip_Sidebar", "Skip_Prodnote",
                                          "Skip_Note",       "Skip_Image",   "Skip_Annotation"};

constexpr std::string_view modes[] = {"nav_Time10Seconds", "nav_Time15Seconds", "nav_Time1Minute",   "nav_Time2Minute",
                                      "nav_Time5Minute",   "nav_Time10Minutes", "nav_Word",          "nav_Sentence",
                                      "nav_Paragraph",     "nav_TextSync",      "nav_AudioSync",     "nav_Page",
                                      "nav_HeadingLevel1", "nav_HeadingLevel2", "nav_HeadingLevel3", "nav_Default",
                                      "nav_LockScreen",    "nav_Bookmark",      "nav_Document",      "nav_History",
                                      "nav_EngineDefault"};

constexpr std::string_view countKinds[] = {"cnt_event",    "cnt_text", "cnt_audio",  "cnt_paragraph",
                                           "cnt_sentence", "cnt_word", "cnt_letter", "cnt_punctuation"};

constexpr std::string_view speechEngines[] = {"ust_reader_tts_typeExternal", "ust_reader_tts_typeVocalizer"};

constexpr std::string_view layouts[] = {"layout_Automatic",
                                        "layout_SimplifiedLayout",
                                        "layout_Original",
                                        "layout_SimpleAudioBook",
                                        "layout_Daisy202Fulltext",
                                        "layout_Simplified_NoWords",
                                        "layout_Epub3",
                                        "layout_Epub3_NoWords",
                                        "layout_Empty",
                                        "layout_REZOZ",
                                        "layout_HUMANWARE_BRAILLE",
                                        "layout_AudioBook",
                                        "layout_PDF"};

constexpr std::string_view layoutOptions[] = {"layoutOption_TextSize",
                                              "layoutOption_TextFont",
                                              "layoutOption_Margins",
                                              "layoutOption_LetterSpacing",
                                              "layoutOption_LineHeight",
                                              "layoutOption_TextColor",
                                              "layoutOption_BackgroundColor",
                                              "layoutOption_SentenceTextColor",
                                              "layoutOption_SentenceHighlightColor",
                                              "layoutOption_WordTextColor",
                                              "layoutOption_WordHighlightColor",
                                              "layoutOption_SentenceHighlightStatus",
                                              "layoutOption_WordHighlightStatus",
                                              "layoutOption_NextDocumentText",
                                              "layoutOption_LastDocumentText",
                                              "layoutOption_MissingAltText",
                                              "layoutOption_CoverImageAltText",
                                              "layoutOption_BookmarkImageSrc",
                                              "layoutOption_NextDocumentImageSrc",
                                              "layoutOption_LinkImageSrc",
                                              "layoutOption_ThumbnailImageSrc",
                                              "layoutOption_HeadingText",
                                              "layoutOption_ShowAltText",
                                              "layoutOption_FocusLines",
                                              "layoutOption_OverlayCSS",
                                              "layoutOption_ScrollType",
                                              "layoutOption_BreakDocumentAtPages",
                                              "layoutOption_DocumentMaxSize",
                                              "layoutOption_RequiredNumTextNodesInDocument",
                                              "layoutOption_RespectNewSourceDocument"};

} // namespace

// A macro, so that a command cannot bear another name than its function.
#define ADD_COMMAND(function, ...) table[#function] = generatedCommand(function, {__VA_ARGS__})

void addGeneratedJSCommands(JSCommandTable& table) {
    ADD_COMMAND(ust_stream_newReadStream);
    ADD_COMMAND(ust_stream_loadFileStream);
    ADD_COMMAND(ust_stream_streamVerifier);
    ADD_COMMAND(ust_stream_destroyStream);
    ADD_COMMAND(ust_stream_newWriteStream);
    ADD_COMMAND(ust_stream_newWriteFileStream);
    ADD_COMMAND(ust_stream_copyTo, .intResult = CommandForm::IntResult::Flag);

    ADD_COMMAND(ust_zip_open);
    ADD_COMMAND(ust_zip_fileCount);
    ADD_COMMAND(ust_zip_fileName);
    ADD_COMMAND(ust_zip_getFile);
    ADD_COMMAND(ust_zip_getSeekableFile);

    ADD_COMMAND(ust_reader_load);
    ADD_COMMAND(ust_reader_load_isSupported);
    ADD_COMMAND(ust_reader_load_setReplaceMp3WithTTS);
    ADD_COMMAND(ust_reader_load_textUtf8);
    ADD_COMMAND(ust_reader_load_textUtf8_zip);
    ADD_COMMAND(ust_reader_load_textUtf8_stream);
    ADD_COMMAND(ust_reader_load_m3u);
    ADD_COMMAND(ust_reader_load_xhtml);
    ADD_COMMAND(ust_reader_load_xhtml_stream);
    ADD_COMMAND(ust_reader_load_daisy3_zip);
    ADD_COMMAND(ust_reader_load_daisy202);
    ADD_COMMAND(ust_reader_load_daisy202_zip);
    ADD_COMMAND(ust_reader_load_daisy202_HTTP);
    ADD_COMMAND(ust_reader_load_daisy202_DODPv1);
    ADD_COMMAND(ust_reader_load_vuv);
    ADD_COMMAND(ust_reader_load_daisy3);
    ADD_COMMAND(ust_reader_load_epub);
    ADD_COMMAND(ust_reader_load_epub_folder);
    ADD_COMMAND(ust_reader_load_epub_stream);
    ADD_COMMAND(ust_reader_load_epub_DODPv1);
    ADD_COMMAND(ust_reader_load_kdd_zip);
    ADD_COMMAND(ust_reader_load_uici_zip);
    ADD_COMMAND(ust_reader_load_mp3_zip);
    ADD_COMMAND(ust_reader_load_docx);
    ADD_COMMAND(ust_reader_load_setAppDataDir);
    ADD_COMMAND(ust_reader_load_setTempDir);
    ADD_COMMAND(ust_reader_load_setCAPath);
    ADD_COMMAND(ust_reader_load_pdf);
    // The command takes the two values in the other order.
    table["ust_reader_load_set_pdf_settings"] = generatedCommand(
        +[](double zoomWeight, int widthFactor) { ust_reader_load_set_pdf_settings(widthFactor, zoomWeight); }, {});
    ADD_COMMAND(ust_reader_load_set_pdf_password);
    ADD_COMMAND(ust_reader_load_errors_getLatest, .result = loadErrors);
    ADD_COMMAND(ust_reader_load_errors_getCount);
    ADD_COMMAND(ust_reader_load_errors_getText);

    ADD_COMMAND(ust_reader_math_setRulesDir);
    ADD_COMMAND(ust_reader_math_getLanguages);
    ADD_COMMAND(ust_reader_math_setLanguage);
    ADD_COMMAND(ust_reader_math_setSpeechStyle, .firstArgument = speechStyles);
    ADD_COMMAND(ust_reader_math_setSpeechVerbosity, .firstArgument = speechVerbosities);
    ADD_COMMAND(ust_reader_math_setImpairment, .firstArgument = impairments);
    ADD_COMMAND(ust_reader_math_setChemistry, .firstArgument = chemistryModes);

    ADD_COMMAND(ust_reader_free_document);
    ADD_COMMAND(ust_reader_free_library);

    ADD_COMMAND(ust_meta_writeThumbnail);
    ADD_COMMAND(ust_meta_getDublinCoreMetaData, .firstArgument = dublinCoreElements);
    ADD_COMMAND(ust_meta_getMetaCount);
    ADD_COMMAND(ust_meta_getMetaKey);
    ADD_COMMAND(ust_meta_getMetaValue);
    ADD_COMMAND(ust_meta_free);
    ADD_COMMAND(ust_reader_meta_getDublinCoreMetaData, .firstArgument = dublinCoreElements);
    ADD_COMMAND(ust_reader_meta_getAudioLength);
    ADD_COMMAND(ust_reader_meta_getBookType, .result = bookTypeNames);
    ADD_COMMAND(ust_reader_meta_getFormatType, .result = formatTypeNames);

    ADD_COMMAND(ust_reader_playback_play);
    ADD_COMMAND(ust_reader_playback_stop);
    ADD_COMMAND(ust_reader_playback_isAtEnd);
    ADD_COMMAND(ust_reader_playback_isAtHandOver);
    ADD_COMMAND(ust_reader_playback_usesNarration);
    ADD_COMMAND(ust_reader_playback_isPlaying);
    ADD_COMMAND(ust_reader_playback_setAudioSpeed);
    ADD_COMMAND(ust_reader_playback_getAudioSpeed);
    ADD_COMMAND(ust_reader_playback_setTimeSyncAdvance);
    ADD_COMMAND(ust_reader_playback_getTimeSyncAdvance);
    ADD_COMMAND(ust_reader_playback_setSkipItem, .firstArgument = skipItems);

    ADD_COMMAND(ust_reader_audioposition_get);
    ADD_COMMAND(ust_reader_audioposition_navigateTo);

    ADD_COMMAND(ust_reader_relativeposition_get);
    ADD_COMMAND(ust_reader_relativeposition_paragraph_get);
    ADD_COMMAND(ust_reader_relativeposition_navigateTo);
    ADD_COMMAND(ust_reader_relativeposition_headingAt);
    ADD_COMMAND(ust_reader_relativeposition_headingTranslate);
    ADD_COMMAND(ust_reader_relativeposition_pageAt);
    ADD_COMMAND(ust_reader_relativeposition_pageTranslate);
    ADD_COMMAND(ust_reader_relativeposition_secondsAt);

    ADD_COMMAND(ust_reader_currenttext_get);
    ADD_COMMAND(ust_reader_currenttext_getParagraph);
    ADD_COMMAND(ust_reader_currenttext_getSentence);
    ADD_COMMAND(ust_reader_currenttext_getWord);
    ADD_COMMAND(ust_reader_currenttext_getSentenceCharacterOffset);
    ADD_COMMAND(ust_reader_currenttext_getWordCharacterOffset);

    ADD_COMMAND(ust_reader_navigation_setMode, .firstArgument = modes);
    ADD_COMMAND(ust_reader_navigation_getMode, .result = modes);
    ADD_COMMAND(ust_reader_navigation_nextMode, .result = modes);
    ADD_COMMAND(ust_reader_navigation_prevMode, .result = modes);
    ADD_COMMAND(ust_reader_navigation_modeSupported, .firstArgument = modes);
    ADD_COMMAND(ust_reader_navigation_nextOfMode, .firstArgument = modes);
    ADD_COMMAND(ust_reader_navigation_prevOfMode, .firstArgument = modes);
    ADD_COMMAND(ust_reader_navigation_next);
    ADD_COMMAND(ust_reader_navigation_prev);
    ADD_COMMAND(ust_reader_navigation_block_onPosChange);

    ADD_COMMAND(ust_reader_headings_getCount);
    ADD_COMMAND(ust_reader_headings_getCurrent);
    ADD_COMMAND(ust_reader_headings_getText);
    ADD_COMMAND(ust_reader_headings_getLevel, .intResult = CommandForm::IntResult::Signed);
    ADD_COMMAND(ust_reader_headings_getMetaCount, .firstArgument = countKinds);
    ADD_COMMAND(ust_reader_headings_getAudioLength);
    ADD_COMMAND(ust_reader_headings_getRelativePosition);
    ADD_COMMAND(ust_reader_headings_navigateTo);

    ADD_COMMAND(ust_reader_pages_getCount);
    ADD_COMMAND(ust_reader_pages_getCurrent);
    ADD_COMMAND(ust_reader_pages_getText);
    ADD_COMMAND(ust_reader_pages_getMetaCount, .firstArgument = countKinds);
    ADD_COMMAND(ust_reader_pages_getAudioLength);
    ADD_COMMAND(ust_reader_pages_getRelativePosition);
    ADD_COMMAND(ust_reader_pages_navigateTo);

    ADD_COMMAND(ust_reader_tts_setType, .firstArgument = speechEngines);
    ADD_COMMAND(ust_reader_tts_external_onStopped);
    ADD_COMMAND(ust_reader_tts_external_onMarker);
    ADD_COMMAND(ust_reader_tts_external_addLexiconWord);
    ADD_COMMAND(ust_reader_tts_external_clearLexicon);

    ADD_COMMAND(ust_reader_renderer_writeGUID);
    ADD_COMMAND(ust_reader_renderer_getUri);

    ADD_COMMAND(ust_reader_textSettings_setLayout, .firstArgument = layouts);
    ADD_COMMAND(ust_reader_textSettings_setLayoutOption, .firstArgument = layoutOptions);

    ADD_COMMAND(ust_reader_search_exactIgnoreCase);
    ADD_COMMAND(ust_reader_search_getCount);
    ADD_COMMAND(ust_reader_search_getText);
    ADD_COMMAND(ust_reader_search_getSentenceBefore);
    ADD_COMMAND(ust_reader_search_getRelativePosition);
    ADD_COMMAND(ust_reader_search_getAudioPosition);
    ADD_COMMAND(ust_reader_search_getMatchStartByte);
    ADD_COMMAND(ust_reader_search_getMatchEndByte);
    ADD_COMMAND(ust_reader_search_getMatchStartCharacter);
    ADD_COMMAND(ust_reader_search_getMatchEndCharacter);
    ADD_COMMAND(ust_reader_search_getHeading);
    ADD_COMMAND(ust_reader_search_getPage);
    ADD_COMMAND(ust_reader_search_navigateTo);

    ADD_COMMAND(ust_reader_bookmark_add);
    ADD_COMMAND(ust_reader_bookmark_remove);
    ADD_COMMAND(ust_reader_bookmark_get);
    ADD_COMMAND(ust_reader_bookmark_getText);
    ADD_COMMAND(ust_reader_bookmark_getSentence);
    ADD_COMMAND(ust_reader_bookmark_getRelativePosition);
    ADD_COMMAND(ust_reader_bookmark_getAudioPosition);
    ADD_COMMAND(ust_reader_bookmark_getCount);
    ADD_COMMAND(ust_reader_bookmark_getUid);
    ADD_COMMAND(ust_reader_bookmark_compareUId);
    ADD_COMMAND(ust_reader_bookmark_navigateTo);
    ADD_COMMAND(ust_reader_bookmark_write);
    ADD_COMMAND(ust_reader_bookmark_read);

    ADD_COMMAND(ust_reader_history_navigateToLastPosition);
    ADD_COMMAND(ust_reader_history_updateLastPosition);
    ADD_COMMAND(ust_reader_history_write);
    ADD_COMMAND(ust_reader_history_read);
}

} // namespace ust
