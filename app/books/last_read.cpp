#include "books/last_read.h"

#include "shell/localization.h"

#include <glibmm/datetime.h>
#include <glibmm/timezone.h>

namespace lq {
namespace {

long long wholeMonthsBetween(const Glib::DateTime& from, const Glib::DateTime& to) {
    const int months = (to.get_year() - from.get_year()) * 12 + to.get_month() - from.get_month();
    return from.add_months(months).compare(to) > 0 ? months - 1 : months;
}

} // namespace

std::string lastReadText(const std::string& lastRead, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    Glib::TimeZone utc = Glib::TimeZone::create_utc();
    const Glib::DateTime read = Glib::wrap(g_date_time_new_from_iso8601(lastRead.c_str(), utc.gobj()));
    const Glib::DateTime today = Glib::DateTime::create_now_utc(gint64{system_clock::to_time_t(now)});
    if (read) {
        const long long monthCount = wholeMonthsBetween(read.to_utc(), today);
        const microseconds passed(today.difference(read));
        const std::pair<const char*, long long> amounts[] = {
            {"year", monthCount / 12},
            {"month", monthCount},
            {"week", floor<weeks>(passed).count()},
            {"day", floor<days>(passed).count()},
            {"hour", floor<hours>(passed).count()},
            {"minute", floor<minutes>(passed).count()},
        };
        for (const auto& [unit, amount] : amounts) {
            if (amount >= 1)
                return LocalizedString("myNewspapers-last_read") + ' ' + LocalizedNumber(amount) + ' ' +
                       LocalizedString(std::string("general-time-") + unit + (amount > 1 ? "s" : "")) + ' ' +
                       LocalizedString("general-time-ago");
        }
    }
    return LocalizedString("myNewspapers-new_issue");
}

} // namespace lq
