/// Numbers, durations and pieces of text. Any thread may call these.
#pragma once

#include <cstdint>
#include <string>

#include <string_view>

namespace lq {

/// With a point, whatever the locale.
std::string fixedPoint(double value, int decimals);
/// The number with which the text begins, or 0.
double leadingNumber(std::string_view text);
/// "37%" for 0.379.
std::string wholePercent(double fraction);
/// A place in a book, "38%" for 0.3796 where the form with tenths is "38.0%". Every screen that shows a place takes
/// its number from these two, which round it to tenths once and cut the whole number from that, so that no screen
/// shows as 37% the place that another shows as 38.0%.
std::string placePercent(double fraction);
std::string placePercentWithTenths(double fraction);

/// "2:02:05" and "0:00:07".
std::string withSecondsToHHMMSS(unsigned seconds);
/// "2:02:05", "2:05" and "0:07".
std::string timeFormattedCompact(unsigned seconds);
/// "2h 2m 5s", "2m 5s" and "7s".
std::string timeFormatted(unsigned seconds);
/// "2 hours 2 minutes 5 seconds", or in the compact form "2h 2m 5s".
std::string withSecondsToBookTime(unsigned seconds, bool compactForm, bool withSeconds);

/// The same for a text such as "2:02:05". One without a colon comes back unchanged.
std::string withBookTime(const std::string& clock, bool compactForm, bool withSeconds);
/// "2024-03-05" for "2024-03-05T17:04:09Z".
std::string dateStringNoTime(const std::string& dateAndTime);
/// "1.43 MB"; empty for 0.
std::string mbString(std::uint64_t bytes);

std::string toBase64String(const std::string& text);

/// A text from an engine as valid UTF-8; empty for null.
std::string textOrEmpty(const char* text);
std::string lowercased(const std::string& text);
std::string trimmed(std::string_view text);
/// At most the first `characters` characters, followed by `ellipsis` when there were more.
std::string shortened(const std::string& text, std::size_t characters, std::string_view ellipsis = "...");

} // namespace lq
