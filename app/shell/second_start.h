/// A start of the program that finds it running hands its arguments over and ends; see `hand_over.h`. Called from
/// `main` before the application runs.
#pragma once

#include "shell/hand_over.h"

namespace lq {

/// How long a second start waits for each answer that shows the running program alive. Longer than a program takes
/// to say that it has the books in hand, and than a quitting program takes to end.
constexpr std::chrono::seconds handOverLimit{20};

/// Hands the arguments to the program that runs. Where it did not answer in time, tells the reader so and what to do,
/// on the standard error and, where there is a desktop, in a dialog. Arguments that are options are the application's
/// own to read, as `--help`: the application runs.
HandOverResult handedToRunningProgram(GApplication* application, int argc, char** argv);

} // namespace lq
