/// The request to rate the application, which is rationed by dates stored for each reader. It belongs to the main
/// thread.
#pragma once

namespace lq {

/// Asks only after the reader has been reading, and only when lumenquill.conf names a review page.
void askForRatingIfDue();

} // namespace lq
