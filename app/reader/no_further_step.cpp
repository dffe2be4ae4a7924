#include "reader/no_further_step.h"

#include "shell/localization.h"

#include <ust/navigation.h>

namespace lq {
namespace {

/// The unit of the texts "reader-no_next-UNIT" and "reader-no_previous-UNIT"; none for a step in time.
const char* unitOf(int mode) {
    switch (mode) {
    case nav_Word:
        return "word";
    case nav_Sentence:
        return "sentence";
    case nav_Paragraph:
        return "paragraph";
    case nav_TextSync:
    case nav_AudioSync:
    case nav_EngineDefault:
        return "phrase";
    case nav_Page:
        return "page";
    case nav_HeadingLevel1:
    case nav_HeadingLevel2:
    case nav_HeadingLevel3:
        return "heading";
    case nav_Bookmark:
        return "bookmark";
    case nav_Document:
        return "document";
    case nav_History:
        return "place";
    case nav_Default:
    case nav_LockScreen:
        return "step";
    default:
        return nullptr;
    }
}

} // namespace

std::string noFurtherStep(int mode, bool forward) {
    if (const char* unit = unitOf(mode))
        return LocalizedString(std::string(forward ? "reader-no_next-" : "reader-no_previous-") + unit);
    return LocalizedString(forward ? "reader-end_of_book" : "reader-start_of_book");
}

} // namespace lq
