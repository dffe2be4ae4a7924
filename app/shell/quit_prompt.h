/// Asks before a quit that would lose what waits to be saved, such as a bookmark that a full disk refused. The
/// application asks it at every quit that the reader chose; it belongs to the main thread.
#pragma once

#include <functional>

namespace lq::quitPrompt {

/// Calls `quit` at once when nothing would be lost, and otherwise only once the reader chose to quit anyway. Going back
/// is the default. A second call while the question is shown brings it to the front.
void askBeforeQuitting(std::function<void()> quit);

} // namespace lq::quitPrompt
