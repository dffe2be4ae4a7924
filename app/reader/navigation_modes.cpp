#include "reader/navigation_modes.h"

#include "shell/localization.h"

#include <algorithm>

namespace lq {

enum {
    nav_Time15Seconds = 1,
    nav_Time2Minute = 3,
    nav_Time5Minute = 4,
    nav_Paragraph = 8,
    nav_Page = 11,
    nav_HeadingLevel1,
    nav_HeadingLevel2,
    nav_HeadingLevel3,
    nav_Default
};

LQNavigationModelDataProvider::LQNavigationModelDataProvider()
    : navigationModes_{
          {LocalizedString("reader-navmode-15sec"), nav_Time15Seconds},
          {LocalizedString("reader-navmode-2min"), nav_Time2Minute},
          {LocalizedString("reader-navmode-5min"), nav_Time5Minute},
          {LocalizedString("reader-navmode-default"), nav_Default},
          {LocalizedString("reader-navmode-paragraph"), nav_Paragraph},
          {LocalizedString("reader-navmode-page"), nav_Page},
          {LocalizedString("reader-navmode-heading3"), nav_HeadingLevel3},
          {LocalizedString("reader-navmode-heading1"), nav_HeadingLevel1},
          {LocalizedString("reader-navmode-heading2"), nav_HeadingLevel2},
      } {}

const LQNavigationModel& LQNavigationModelDataProvider::getNavByNavigationMode(int mode) const {
    const auto found = std::ranges::find(navigationModes_, mode, &LQNavigationModel::navigationMode);
    return found == navigationModes_.end() ? navigationModes_.front() : *found;
}

std::vector<LQNavigationModel>
LQNavigationModelDataProvider::getSupportedNavigationModes(const IsSupported& isSupported) const {
    std::vector<LQNavigationModel> supported;
    std::ranges::copy_if(navigationModes_, std::back_inserter(supported), isSupported,
                         &LQNavigationModel::navigationMode);
    return supported;
}

int LQNavigationModelDataProvider::modeForBook(int chosenMode, bool wordSynchronised,
                                               const IsSupported& isSupported) const {
    const int candidates[] = {chosenMode, nav_Default, wordSynchronised ? nav_Paragraph : nav_Time15Seconds};
    const auto found = std::ranges::find_if(candidates, isSupported);
    return found == std::end(candidates) ? chosenMode : *found;
}

} // namespace lq
