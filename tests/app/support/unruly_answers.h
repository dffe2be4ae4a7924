/// Answers of a server that misbehaves, for the scripted server: bodies that unpack to far more than they are sent
/// as, that say they are huge, or that never end. They are made without holding what they stand for.
#pragma once

#include "support/http_server.h"

#include <cstdint>

namespace test {

/// `prefix` and then `fill` up to `size` bytes in all, as one gzip stream that takes about a thousandth of that.
std::string gzipOf(const std::string& prefix, char fill, std::uint64_t size);

/// A body sent gzip-packed whatever the request accepts, as Content-Encoding says, that unpacks to `size` bytes.
HttpReply gzipBomb(std::uint64_t size, const std::string& prefix = {});
/// A body of `size` bytes that says so with its Content-Length.
HttpReply hugeReply(std::uint64_t size);
/// A body without a length that goes on until the client stops taking it.
HttpReply endlessReply();

/// Has this process read a lumenquill.conf whose pace rule counts an answer slower than 1 KiB a second as none after
/// `seconds`, so that a drip is told within a test. The file is read once, so this comes before the first request.
void shortenThePaceRule(const std::string& seconds);

} // namespace test
