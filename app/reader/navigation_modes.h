/// The units by which "previous" and "next" move through a book. The data service owns the one provider, which never
/// changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lq {

struct LQNavigationModel {
    /// Localised.
    std::string name;
    /// The engine's number for the mode.
    int navigationMode = 0;
};

class LQNavigationModelDataProvider {
public:
    using IsSupported = std::function<bool(int mode)>;

    LQNavigationModelDataProvider();

    /// The first mode, 15 seconds, for a number that names none.
    const LQNavigationModel& getNavByNavigationMode(int mode) const;

    /// In the order in which they are offered.
    std::vector<LQNavigationModel> getSupportedNavigationModes(const IsSupported& isSupported) const;

    /// The mode for a book that has just loaded: the reader's choice, or the nearest thing that the book supports.
    int modeForBook(int chosenMode, bool wordSynchronised, const IsSupported& isSupported) const;

private:
    std::vector<LQNavigationModel> navigationModes_;
};

} // namespace lq
