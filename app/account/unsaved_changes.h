/// What the reader set that is not safe on disk yet, or a store that could not be read: the owner reports it, the
/// reader hears of it at once, and it is tried again every few seconds until it holds. It belongs to the main thread.
#pragma once

#include "platform/key_value_store.h"

#include <sigc++/signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lq::unsaved {

/// Localisation keys of what is told: `failure` when first reported, `recovered` once the retry holds.
struct Notice {
    std::string failure;
    std::string recovered;
    /// Why, as the system said it, as a sentence; empty where only the folder of the reader's data can tell.
    std::string cause = {};
};

enum class Telling {
    AtOnce,
    /// Only if the first retry does not hold either: for a hindrance that may pass within a moment.
    AfterFirstRetry,
};

/// `retry` gives true once the work is done. A report from an owner whose work already waits replaces its retry. A
/// notice is told once while any owner waits under it, and its recovery once none does (and only if it was told).
/// `pending` says whether anything would be lost if the program ended while the work waits; without it, something
/// would.
void report(const std::string& owner, const Notice& notice, std::function<bool()> retry,
            std::function<bool()> pending = {}, Telling telling = Telling::AtOnce);

/// For work whose retry only begins it: once it holds, the owner's work no longer waits and, unless other work waits
/// under its notice, its recovery is told. Nothing happens when the owner's work does not wait.
void resolve(const std::string& owner);

/// For an owner that ends: its work no longer waits, and is not told to have held.
void withdraw(const std::string& owner);

/// For work whose verdict comes later, such as a file written on a thread of its own: from `expectVerdict` until as
/// many calls of `verdictArrived`, what it saves would be lost under `failureKey` if the program ended, and a quit
/// waits for the verdict. The owner reports or resolves on the verdict, and then says that it arrived.
void expectVerdict(const std::string& owner, const std::string& failureKey);
void verdictArrived(const std::string& owner);
/// Whether work has begun whose verdict is not in.
bool awaitsVerdicts();

/// Called on every change of what waits or awaits its verdict, within the call that changed it.
sigc::connection onChange(sigc::slot<void()> changed);

/// Runs every waiting retry now. True when none is left.
bool retryAll();

bool isWaiting(const std::string& failureKey);
/// The cause of the first work that waits under the failure and knows its own; empty when none does.
std::string causeOf(const std::string& failureKey);

/// The failure keys under which something would be lost if the program ended now, each once: what waits, and what
/// awaits its verdict.
std::vector<std::string> wouldBeLost();

/// Given the key of a failure when it is first reported, and of its recovery once the retries hold. A slot connected
/// later still hears of the failures that wait.
using Told = sigc::slot<void(const std::string& key, bool failed)>;
sigc::connection tellTo(Told told);

constexpr std::chrono::seconds retryInterval{5};

/// For the stores of the reader's settings, each under its owner's name. Until the file has been read, a save is left
/// to the retry of reading, which saves too.
void tellUnreadable(KeyValueStore& store, const std::string& owner, std::function<bool()> read);
bool saveSettings(KeyValueStore& store, const std::string& owner);
void withdrawSettings(const std::string& owner);

} // namespace lq::unsaved
