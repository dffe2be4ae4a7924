#include "reader/pasted_text.h"

#include "shell/localization.h"
#include "shell/text_format.h"

#include <glibmm/checksum.h>

#include <algorithm>

namespace lq {
namespace {

constexpr std::string_view opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><body><p>";
constexpr std::string_view closing = "</p></body></html>";

struct Escape {
    char character;
    std::string_view markup;
};

constexpr Escape escapes[] = {{'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"},
                              {'<', "&lt;"},  {'>', "&gt;"},   {'\n', "</p><p>"}};

long long wholeMonths(const Glib::DateTime& from, const Glib::DateTime& to) {
    const int months = (to.get_year() - from.get_year()) * 12 + to.get_month() - from.get_month();
    return from.add_months(months).compare(to) > 0 ? months - 1 : months;
}

} // namespace

std::string getHtmlVersion(const std::string& text) {
    std::string html(opening);
    for (const char character : text) {
        if (const Escape* escape = std::ranges::find(escapes, character, &Escape::character);
            escape != std::end(escapes))
            html += escape->markup;
        else
            html += character;
    }
    return html += closing;
}

std::string plainVersion(const std::string& html) {
    std::string_view rest = html;
    if (const std::size_t first = rest.find("<p>"); first != std::string_view::npos)
        rest.remove_prefix(first + std::string_view("<p>").size());
    std::string text;
    while (!rest.empty() && rest != closing) {
        const Escape* escape =
            std::ranges::find_if(escapes, [rest](const Escape& one) { return rest.starts_with(one.markup); });
        const bool escaped = escape != std::end(escapes);
        text += escaped ? escape->character : rest.front();
        rest.remove_prefix(escaped ? escape->markup.size() : 1);
    }
    return text;
}

std::string textId(const std::string& html) {
    return Glib::Checksum::compute_checksum(Glib::Checksum::CHECKSUM_MD5, html);
}

std::string proposedTitle(const std::string& text) {
    constexpr std::size_t longestTitle = 55;
    return shortened(text.substr(0, text.find_first_of("\r\n")), longestTitle, "");
}

std::string addedText(const Glib::DateTime& created, const Glib::DateTime& now) {
    if (created) {
        const long long months = wholeMonths(created.to_utc(), now.to_utc());
        const long long elapsed = now.difference(created);
        const std::pair<long long, std::string> units[] = {{months / 12, "general-time-year"},
                                                           {months, "general-time-month"},
                                                           {elapsed / (7 * G_TIME_SPAN_DAY), "general-time-week"},
                                                           {elapsed / G_TIME_SPAN_DAY, "general-time-day"},
                                                           {elapsed / G_TIME_SPAN_HOUR, "general-time-hour"},
                                                           {elapsed / G_TIME_SPAN_MINUTE, "general-time-minute"}};
        for (const auto& [count, key] : units) {
            if (count > 0)
                return LocalizedString("myClipboardText-added") + ' ' + LocalizedNumber(count) + ' ' +
                       LocalizedString(count > 1 ? key + 's' : key) + ' ' + LocalizedString("general-time-ago");
        }
    }
    return LocalizedString("myClipboardText-added_now");
}

} // namespace lq
