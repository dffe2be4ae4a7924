/// Asks before a quit that would lose what waits to be saved, such as a bookmark that a full disk refused. The
/// application asks it at every quit that the reader chose, once it has begun to write what the end would write; it
/// belongs to the main thread.
#pragma once

#include <chrono>
#include <functional>

namespace lq::quitPrompt {

/// Calls `quit` at once when nothing would be lost, and otherwise only once the reader chose to quit anyway. Writes
/// whose verdict is not in are waited for first, the window still drawn, for `verdictWait` at most; what is still
/// unsaved then is asked about. While the question is shown, it says what would be lost as that changes, and once
/// nothing would be, the quit goes on. Going back is the default. A second call meanwhile brings the question to the
/// front. Alerts that are shown are dismissed first, and those that arise wait until the reader goes back.
void askBeforeQuitting(std::function<void()> quit);

constexpr std::chrono::seconds verdictWait{3};

} // namespace lq::quitPrompt
