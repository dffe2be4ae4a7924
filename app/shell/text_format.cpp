#include "shell/text_format.h"

#include "shell/localization.h"

#include <glibmm/base64.h>
#include <glibmm/ustring.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ranges>

namespace lq {
namespace {

struct ClockTime {
    explicit ClockTime(unsigned total) : hours(total / 3600), minutes(total / 60 % 60), seconds(total % 60) {}

    unsigned hours;
    unsigned minutes;
    unsigned seconds;
};

std::string twoDigits(unsigned number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

std::string fixedPoint(double value, int decimals) {
    std::array<char, 400> text;
    return {text.data(), std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, decimals).ptr};
}

double leadingNumber(std::string_view text) {
    double value = 0;
    std::from_chars(text.begin(), text.end(), value);
    return value;
}

std::string wholePercent(double fraction) {
    return std::to_string(static_cast<int>(fraction * 100)) + '%';
}

namespace {

double tenthsOfPercent(double fraction) {
    return std::round(fraction * 1000);
}

} // namespace

std::string placePercent(double fraction) {
    return std::to_string(static_cast<long long>(tenthsOfPercent(fraction)) / 10) + '%';
}

std::string placePercentWithTenths(double fraction) {
    return fixedPoint(tenthsOfPercent(fraction) / 10, 1) + '%';
}

std::string withSecondsToHHMMSS(unsigned seconds) {
    const ClockTime time(seconds);
    return std::to_string(time.hours) + ':' + twoDigits(time.minutes) + ':' + twoDigits(time.seconds);
}

std::string timeFormattedCompact(unsigned seconds) {
    const ClockTime time(seconds);
    return time.hours > 0 ? withSecondsToHHMMSS(seconds) : std::to_string(time.minutes) + ':' + twoDigits(time.seconds);
}

std::string timeFormatted(unsigned seconds) {
    const ClockTime time(seconds);
    std::string text;
    if (time.hours > 0)
        text += std::to_string(time.hours) + "h ";
    if (time.hours > 0 || time.minutes > 0)
        text += std::to_string(time.minutes) + "m ";
    return text + std::to_string(time.seconds) + 's';
}

std::string withSecondsToBookTime(unsigned seconds, bool compactForm, bool withSeconds) {
    const ClockTime time(seconds);
    std::string text;
    const auto append = [&](unsigned amount, const std::string& unit) {
        text += std::to_string(amount);
        text +=
            compactForm ? unit.substr(0, 1) : ' ' + LocalizedString("general-time-" + unit + (amount == 1 ? "" : "s"));
        text += ' ';
    };
    if (time.hours > 0)
        append(time.hours, "hour");
    if (time.hours > 0 || time.minutes > 0)
        append(time.minutes, "minute");
    if (withSeconds && (time.seconds > 0 || text.empty()))
        append(time.seconds, "second");
    return trimmed(text);
}

std::string withBookTime(const std::string& clock, bool compactForm, bool withSeconds) {
    if (clock.find(':') == clock.npos)
        return clock;
    unsigned seconds = 0;
    for (const auto field : std::views::split(clock, ':'))
        seconds =
            seconds * 60 + static_cast<unsigned>(std::clamp(leadingNumber({field.begin(), field.end()}), 0.0, 1e6));
    return withSecondsToBookTime(seconds, compactForm, withSeconds);
}

std::string dateStringNoTime(const std::string& dateAndTime) {
    constexpr std::size_t dateLength = std::size("2024-03-05") - 1;
    const bool isIso = dateAndTime.size() > dateLength && dateAndTime[4] == '-' && dateAndTime[7] == '-';
    return isIso ? dateAndTime.substr(0, dateLength) : dateAndTime;
}

std::string mbString(std::uint64_t bytes) {
    if (bytes == 0)
        return {};
    double amount = static_cast<double>(bytes) / 1024;
    for (const char* unit : {" KB", " MB"}) {
        if (amount <= 1024)
            return fixedPoint(amount, 2) + unit;
        amount /= 1024;
    }
    return fixedPoint(amount, 2) + " GB";
}

std::string toBase64String(const std::string& text) {
    return Glib::Base64::encode(text);
}

std::string textOrEmpty(const char* text) {
    return text ? Glib::ustring(text).make_valid().raw() : "";
}

std::string lowercased(const std::string& text) {
    return Glib::ustring(text).make_valid().lowercase();
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    return first == text.npos ? "" : std::string(text.substr(first, text.find_last_not_of(space) + 1 - first));
}

std::string shortened(const std::string& text, std::size_t characters, std::string_view ellipsis) {
    std::size_t seen = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool beginsCharacter = (text[index] & 0xC0) != 0x80;
        if (beginsCharacter && seen++ == characters)
            return text.substr(0, index).append(ellipsis);
    }
    return text;
}

} // namespace lq
