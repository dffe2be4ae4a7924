/// What a reader hears where a step cannot go further. Any thread may call it.
#pragma once

#include <string>

namespace lq {

/// "No next heading" for a step forward by headings that found none, "Beginning of the book" for a step back in time
/// at its start. `mode` is the engine's navigation mode.
std::string noFurtherStep(int mode, bool forward);

} // namespace lq
