/// How the open book is laid out as pages. The layout and the options belong to one book: the host sets them again
/// after every load. Any thread may call these.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ust_reader_textSettings_Layouts {
    /// Chosen from the book's type and format.
    layout_Automatic = 0,
    layout_SimplifiedLayout = 1,
    layout_Original = 2,
    layout_SimpleAudioBook = 3,
    layout_Daisy202Fulltext = 4,
    layout_Simplified_NoWords = 5,
    layout_Epub3 = 6,
    layout_Epub3_NoWords = 7,
    layout_Empty = 8,
    layout_REZOZ = 9,
    layout_HUMANWARE_BRAILLE = 10,
    layout_AudioBook = 11,
    /// A PDF as page images.
    layout_PDF = 12,
};

/// Colours are CSS colours, and images are URIs.
enum ust_reader_textSettings_LayoutOptions {
    /// In percent.
    layoutOption_TextSize = 0,
    layoutOption_TextFont = 1,
    /// In percent.
    layoutOption_Margins = 2,
    /// In points.
    layoutOption_LetterSpacing = 3,
    /// In percent.
    layoutOption_LineHeight = 4,
    layoutOption_TextColor = 5,
    layoutOption_BackgroundColor = 6,
    layoutOption_SentenceTextColor = 7,
    layoutOption_SentenceHighlightColor = 8,
    layoutOption_WordTextColor = 9,
    layoutOption_WordHighlightColor = 10,
    /// "1" or "0".
    layoutOption_SentenceHighlightStatus = 11,
    layoutOption_WordHighlightStatus = 12,
    /// This and the next five take effect at the next layout that brings a template.
    layoutOption_NextDocumentText = 13,
    layoutOption_LastDocumentText = 14,
    layoutOption_MissingAltText = 15,
    layoutOption_CoverImageAltText = 16,
    layoutOption_BookmarkImageSrc = 17,
    layoutOption_NextDocumentImageSrc = 18,
    layoutOption_LinkImageSrc = 19,
    /// The cover and the heading line of an audio book.
    layoutOption_ThumbnailImageSrc = 20,
    layoutOption_HeadingText = 21,
    /// "true" or "false".
    layoutOption_ShowAltText = 22,
    /// The number of lines left uncovered; "0" is off.
    layoutOption_FocusLines = 23,
    /// CSS declarations for what covers the other lines.
    layoutOption_OverlayCSS = 24,
    /// "normal" or "center-word".
    layoutOption_ScrollType = 25,
    /// This and the next three decide where an EPUB's pages end, from the next layout on. "1" means yes.
    layoutOption_BreakDocumentAtPages = 26,
    /// In bytes.
    layoutOption_DocumentMaxSize = 27,
    layoutOption_RequiredNumTextNodesInDocument = 28,
    layoutOption_RespectNewSourceDocument = 29,
    /// The engine sets the rest itself.
    layoutOption_PdfImage = 30,
    layoutOption_PdfLayout = 31,
    layoutOption_PdfJS = 32,
    layoutOption_PdfUpdate = 33,
    layoutOption_PdfImageArea = 34,
    /// The word that a screen reader hears before a link's words, in a sentence that it hears whole. It takes effect at
    /// the next layout.
    layoutOption_LinkWord = 35,
    /// What a screen reader hears for the button that goes on to the next part of the book, which shows the text of
    /// layoutOption_NextDocumentText: what pressing it does. It takes effect at the next layout.
    layoutOption_NextDocumentName = 36,
};

/// Divides the book into pages and has the host load the one that holds the reading position. False without a book.
///
/// `pageTemplate` is made of sections, each opened by a tag such as "[Javascript]" or "[CSS]", and must define the
/// page function `ust_engine(texts)`, which carries a command to `ust_reader_js_execute`. Null keeps the last one.
bool ust_reader_textSettings_setLayout(int layout, bool screenReaderRunning, const char* pageTemplate);

/// Stores the value, and passes it to the shown page where that can apply it. False without a book.
bool ust_reader_textSettings_setLayoutOption(int key, const char* value);

/// Has the page bring the current text into view and highlight it again.
void ust_reader_textSettings_refresh(void);

/// While disabled, no highlight reaches the page. False without a book.
bool ust_reader_textSettings_setRendererEnabled(bool enabled);

#ifdef __cplusplus
}
#endif
