/// The tables behind the integer handles by which the host names streams. Safe from any thread.
#pragma once

#include "foundation/serializer.h"

namespace ust {

inline constexpr int noHandle = -1;

/// Handles count up from 0 across both tables and are never used twice.
int addReadStream(StreamPtr stream);
int addWriteStream(std::shared_ptr<serializer::Writer> writer);

/// Register a stream that is carried out by the host's callbacks.
int addHostReadStream();
int addHostWriteStream();

/// Null for an unknown handle.
StreamPtr lookupReadStream(int handle);
std::shared_ptr<serializer::Writer> lookupWriteStream(int handle);

bool removeStream(int handle);

/// Looks a read stream up and removes its handle.
StreamPtr takeReadStream(int handle);

} // namespace ust
