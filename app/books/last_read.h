/// How long ago an edition was read, in words. Any thread may ask.
#pragma once

#include <chrono>
#include <string>

namespace lq {

/// `lastRead` is a time in UTC, with a "T" or a blank after the date. Without a time, or within a minute of it, the
/// edition is called new.
std::string lastReadText(const std::string& lastRead, std::chrono::system_clock::time_point now);

} // namespace lq
