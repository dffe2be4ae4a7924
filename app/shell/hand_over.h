/// A second start of the program, as a file manager makes one, hands what it was given (books, links or nothing) to
/// the program that runs, and waits for a bounded time until that program has taken it: until each book is on the
/// shelf or the reader has been told why it is not. A program that quits takes nothing more, and what it had not yet
/// taken it gives back; the second start then waits for it to end and becomes the program itself. Main thread.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace lq {

/// Done with the books handed over, or at once: calls `taken` once the reader has them.
using WhenTaken = std::function<void(std::function<void()> taken)>;

/// Makes this program the one that takes what second starts hand over, by the application's own `open` and
/// `activate`, once `whenTaken` says so. Before the application takes its name on the bus, so that every start that
/// finds the name finds this too.
void receiveHandOvers(GApplication* application, WhenTaken whenTaken);

/// The program quits: what was handed over and not yet taken, and what comes from now on, is given back.
void refuseHandOvers();

enum class HandOverResult {
    /// The program that runs has taken the arguments, and this start is done.
    Taken,
    /// None runs, the one that ran has ended, or the arguments are options that the application reads itself.
    ThisIsTheProgram,
    /// A program runs that neither answered nor ended in time; this start has said so.
    Unanswered,
};

/// For a second start, before the application runs: hands the arguments over and waits for the answer.
HandOverResult handedToRunningProgram(GApplication* application, int argc, char** argv);

} // namespace lq
