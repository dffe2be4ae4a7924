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

std::string spokenTime(double seconds) {
    return withSecondsToBookTime(static_cast<unsigned>(std::max(0.0, seconds)), false, true);
}

} // namespace

Whereabouts Whereabouts::inOpenBook(const BookOutline& outline, bool usingBookAudio) {
    Whereabouts here{.pageCount = ust_reader_pages_getCount(),
                     .relativePosition = ust_reader_relativeposition_get(),
                     .audioLength = outline.audioLength()};
    if (const auto index = currentHeading(outline))
        here.heading = outline.headings()[*index];
    if (const unsigned page = ust_reader_pages_getCurrent(); page < here.pageCount)
        here.pageLabel = textOrEmpty(ust_reader_pages_getText(page));
    if (usingBookAudio)
        here.audioPosition = ust_reader_audioposition_get();
    return here;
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
        add("reader-whereami-page", here.pageLabel.value_or("0") + ' ' + counted("reader-whereami-of", here.pageCount));
    add("reader-whereami-position", fixedPoint(here.relativePosition * 100, 1) + '%');
    if (here.audioPosition) {
        add("reader-whereami-time", spokenTime(*here.audioPosition));
        add("reader-whereami-remainingtime", spokenTime(here.audioLength - *here.audioPosition));
    }
    return summary;
}

} // namespace lq
