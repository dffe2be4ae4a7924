#include "html/layout_options.h"

#include "foundation/identifiers.h"
#include "page_assets.h"

namespace ust {
namespace {

std::string pngUri(std::string_view png) {
    return "data:image/png;base64," + base64Encode(png);
}

} // namespace

LayoutOptions::LayoutOptions()
    : values_{
          {layoutOption_TextSize, "130"},
          {layoutOption_Margins, "6"},
          {layoutOption_LetterSpacing, "0"},
          {layoutOption_LineHeight, "125"},
          {layoutOption_TextColor, "Black"},
          {layoutOption_BackgroundColor, "White"},
          {layoutOption_SentenceTextColor, "Black"},
          {layoutOption_SentenceHighlightColor, "yellow"},
          {layoutOption_WordTextColor, "Black"},
          {layoutOption_WordHighlightColor, "orange"},
          {layoutOption_SentenceHighlightStatus, "1"},
          {layoutOption_WordHighlightStatus, "1"},
          {layoutOption_NextDocumentText, "Next Document"},
          {layoutOption_LastDocumentText, "End of Book"},
          {layoutOption_MissingAltText, "Image"},
          {layoutOption_CoverImageAltText, "Cover Image"},
          {layoutOption_BookmarkImageSrc, pngUri(assets::bookmarkIcon)},
          {layoutOption_NextDocumentImageSrc, pngUri(assets::nextDocumentIcon)},
          {layoutOption_LinkImageSrc, pngUri(assets::linkIcon)},
          {layoutOption_ThumbnailImageSrc, pngUri(assets::coverPlaceholder)},
          {layoutOption_HeadingText, "HEADING x of n"},
          {layoutOption_ShowAltText, "false"},
          {layoutOption_FocusLines, "0"},
          {layoutOption_OverlayCSS, "background: rgba(0, 0, 0, 1.0);"},
          {layoutOption_ScrollType, "normal"},
          {layoutOption_BreakDocumentAtPages, "1"},
          {layoutOption_DocumentMaxSize, "524288"},
          {layoutOption_RequiredNumTextNodesInDocument, "2"},
          {layoutOption_RespectNewSourceDocument, "0"},
          {layoutOption_LinkWord, "link"},
          {layoutOption_NextDocumentName, "Go on to the next part of the book"},
      } {}

const std::string& LayoutOptions::operator[](int key) const {
    static const std::string none;
    const auto found = values_.find(key);
    return found == values_.end() ? none : found->second;
}

} // namespace ust
