/// The notice that one library's service is closing. It belongs to the main thread.
#pragma once

#include "library/records.h"

namespace lq {

/// Shows the notice if this is that library and lumenquill.conf asks for it, at most once for each run.
void announceClosingOnce(const LQContentProviderWrap& library);

} // namespace lq
