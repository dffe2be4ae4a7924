#include "reader/where_am_i.h"

#include "shell/localization.h"
#include "shell/text_format.h"

#include <ust/contents.h>
#include <ust/position.h>

#include <algorithm>

namespace lq {
namespace {

std::string opening(const ReadingSource& source) {
    constexpr std::size_t longestLine = 30;
    if (source.fileType == FileType::Text)
        return shortened(source.plainText.substr(0, source.plainText.find_first_of("\r\n")), longestLine);
    return source.fileType == FileType::Book || source.fileType == FileType::Issue ? source.title : "";
}

bool isWholeNumber(std::string_view label) {
    return !label.empty() && std::ranges::all_of(label, [](char c) { return c >= '0' && c <= '9'; });
}

std::string spokenTime(double seconds) {
    return withSecondsToBookTime(static_cast<unsigned>(std::max(0.0, seconds)), false, true);
}

} // namespace

Whereabouts Whereabouts::inOpenBook(const BookOutline& outline, bool usingBookAudio) {
    Whereabouts here{.pageCount = ust_reader_pages_getCount(),
                     .relativePosition = shownPosition(),
                     .audioLength = outline.audioLength()};
    if (const auto index = currentHeading(outline))
        here.heading = outline.headings()[*index];
    if (const unsigned page = ust_reader_pages_getCurrent(); page < here.pageCount) {
        here.page = page;
        here.pageLabel = textOrEmpty(ust_reader_pages_getText(page));
    }
    if (here.pageCount > 0) {
        here.firstPageLabel = textOrEmpty(ust_reader_pages_getText(0));
        here.lastPageLabel = textOrEmpty(ust_reader_pages_getText(here.pageCount - 1));
    }
    if (usingBookAudio)
        here.audioPosition = ust_reader_audioposition_get();
    return here;
}

std::string pagePlace(const Whereabouts& here) {
    const std::string of = ' ' + LocalizedString("reader-whereami-of") + ' ';
    const auto place = [&](const std::string& label, unsigned index) {
        if (isWholeNumber(label) && isWholeNumber(here.lastPageLabel))
            return label + of + here.lastPageLabel;
        return label + ", " + LocalizedString("reader-whereami-page_number") + ' ' + std::to_string(index + 1) + of +
               std::to_string(here.pageCount);
    };
    if (!here.page || !here.pageLabel)
        return LocalizedString("reader-whereami-before_page") + ' ' + place(here.firstPageLabel, 0);
    return place(*here.pageLabel, *here.page);
}

std::string whereAmISummary(const ReadingSource& source, const Whereabouts& here) {
    std::string summary = opening(source);
    const auto add = [&](const char* titleKey, const std::string& text) {
        summary += "\n\n" + LocalizedString(titleKey) + '\n' + text;
    };
    const auto counted = [](const char* key, unsigned number) {
        return LocalizedString(key) + ' ' + std::to_string(number);
    };
    if (here.heading)
        add("reader-whereami-heading",
            here.heading->text + ", " + counted("reader-whereami-headinglevel", here.heading->level));
    if (here.pageCount > 0)
        add("reader-whereami-page", pagePlace(here));
    add("reader-whereami-position", placePercentWithTenths(here.relativePosition));
    if (here.audioPosition) {
        add("reader-whereami-time", spokenTime(*here.audioPosition));
        add("reader-whereami-remainingtime", spokenTime(here.audioLength - *here.audioPosition));
    }
    return summary;
}

} // namespace lq
