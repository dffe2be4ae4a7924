#include "library/rating_prompt.h"

#include "account/user_storage.h"
#include "library/bookshelf_module.h"
#include "platform/configuration.h"
#include "shell/alert.h"
#include "shell/hand_off.h"
#include "shell/localization.h"

#include <glibmm/datetime.h>

namespace lq {
namespace {

constexpr char nextRequestKey[] = "rateAppNextDate";
constexpr char pendingKey[] = "rateAppDate";
constexpr char quietUntilKey[] = "lastPopup";

void askAgainIn(int months) {
    LQUserStorage::instance().setInteger(Glib::DateTime::create_now_local().add_months(months).to_unix(),
                                         nextRequestKey, LQUserStorage::Origin::Program);
}

} // namespace

void askForRatingIfDue() {
    const std::string reviewUrl = configuredValue("store", "reviewUrl");
    if (reviewUrl.empty())
        return;
    LQUserStorage& storage = LQUserStorage::instance();
    if (!storage.valueForKey(nextRequestKey))
        askAgainIn(1);
    const Glib::DateTime now = Glib::DateTime::create_now_local();
    const auto isAhead = [&](const char* key) { return storage.integerForKey(key) > now.to_unix(); };
    if (!storage.boolForKey("openSurvey") || !LQBookShelfModule::instance().isOnline() || !isAhead(pendingKey) ||
        isAhead(quietUntilKey) || isAhead(nextRequestKey))
        return;

    storage.setValue({}, pendingKey, LQUserStorage::Origin::Program);
    storage.setInteger(now.add_days(1).to_unix(), quietUntilKey, LQUserStorage::Origin::Program);
    const auto review = [reviewUrl] {
        openLink(reviewUrl);
        askAgainIn(12);
    };
    LQAlert::show(LocalizedString("rate-title"), LocalizedString("rate-content"),
                  {{"general-no", [] { askAgainIn(6); }}, {"general-yes", review}});
}

} // namespace lq
