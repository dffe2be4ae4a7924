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
/// front.
void askBeforeQuitting(std::function<void()> quit);

/// Whether a quit waits for its verdicts or asks: a failure found meanwhile is told by the question.
bool isAsking();

constexpr std::chrono::seconds verdictWait{3};

} // namespace lq::quitPrompt
