#include "account/unsaved_changes.h"

#include "account/file_troubles.h"
#include "platform/main_thread.h"

#include <algorithm>
#include <map>

namespace lq::unsaved {
namespace {

struct Waiting {
    Notice notice;
    std::function<bool()> retry;
    std::function<bool()> pending;
    /// Whether the reader has heard of it: not before its first retry, for work that may hold by then.
    bool told = true;
};

struct Awaited {
    std::string failure;
    /// Verdicts still to come.
    int count = 0;
};

struct State {
    /// By owner.
    std::map<std::string, Waiting> waiting;
    sigc::signal<void(const std::string&, bool)> told;
    sigc::signal<void()> changed;
    Timer retries;
    /// By owner.
    std::map<std::string, Awaited> awaited;

    bool waitsUnder(const std::string& failureKey) const {
        return std::ranges::any_of(waiting,
                                   [&](const auto& entry) { return entry.second.notice.failure == failureKey; });
    }
    /// Whether the reader has heard of something that waits under it.
    bool toldUnder(const std::string& failureKey) const {
        return std::ranges::any_of(
            waiting, [&](const auto& entry) { return entry.second.told && entry.second.notice.failure == failureKey; });
    }
};

/// Never destroyed: the stores that withdraw from it as they end are statics too, and may be made before it and so
/// destroyed after it.
State& state() {
    static State& all = *new State;
    return all;
}

} // namespace

void report(const std::string& owner, const Notice& notice, std::function<bool()> retry, std::function<bool()> pending,
            Telling telling) {
    State& all = state();
    const bool isNew = !all.toldUnder(notice.failure);
    const bool atOnce = telling == Telling::AtOnce;
    all.waiting[owner] = {notice, std::move(retry), std::move(pending), atOnce};
    if (isNew && atOnce)
        all.told(notice.failure, true);
    all.changed();
    if (!all.retries.isRunning())
        all.retries.repeat(retryInterval, [] {
            if (retryAll())
                state().retries.stop();
        });
}

bool retryAll() {
    State& all = state();
    std::vector<std::string> owners;
    for (const auto& [owner, waiting] : all.waiting)
        owners.push_back(owner);
    for (const std::string& owner : owners) {
        // A retry may report again, which replaces its own entry.
        const auto entry = all.waiting.find(owner);
        if (entry == all.waiting.end())
            continue;
        if (std::function<bool()>{entry->second.retry}()) {
            resolve(owner);
            continue;
        }
        // It did not hold by its first retry, so the reader hears of it now.
        const auto failed = all.waiting.find(owner);
        if (failed != all.waiting.end() && !failed->second.told) {
            const bool isNew = !all.toldUnder(failed->second.notice.failure);
            failed->second.told = true;
            if (isNew)
                all.told(failed->second.notice.failure, true);
        }
    }
    return all.waiting.empty();
}

void resolve(const std::string& owner) {
    State& all = state();
    const auto entry = all.waiting.find(owner);
    if (entry == all.waiting.end())
        return;
    const Notice notice = entry->second.notice;
    const bool wasTold = entry->second.told;
    all.waiting.erase(entry);
    if (wasTold && !all.toldUnder(notice.failure))
        all.told(notice.recovered, false);
    all.changed();
}

void expectVerdict(const std::string& owner, const std::string& failureKey) {
    Awaited& awaited = state().awaited[owner];
    awaited.failure = failureKey;
    ++awaited.count;
    state().changed();
}

void verdictArrived(const std::string& owner) {
    State& all = state();
    const auto entry = all.awaited.find(owner);
    if (entry == all.awaited.end())
        return;
    if (--entry->second.count == 0)
        all.awaited.erase(entry);
    all.changed();
}

bool awaitsVerdicts() {
    return !state().awaited.empty();
}

sigc::connection onChange(sigc::slot<void()> changed) {
    return state().changed.connect(std::move(changed));
}

bool isWaiting(const std::string& failureKey) {
    return state().waitsUnder(failureKey);
}

std::string causeOf(const std::string& failureKey) {
    for (const auto& [owner, waiting] : state().waiting)
        if (waiting.notice.failure == failureKey && !waiting.notice.cause.empty())
            return waiting.notice.cause;
    return {};
}

std::vector<std::string> wouldBeLost() {
    std::vector<std::string> failures;
    const auto add = [&](const std::string& failure) {
        if (std::ranges::count(failures, failure) == 0)
            failures.push_back(failure);
    };
    for (const auto& [owner, waiting] : state().waiting)
        if (!waiting.pending || waiting.pending())
            add(waiting.notice.failure);
    for (const auto& [owner, awaited] : state().awaited)
        add(awaited.failure);
    return failures;
}

void withdraw(const std::string& owner) {
    if (state().waiting.erase(owner) > 0)
        state().changed();
}

sigc::connection tellTo(Told told) {
    std::vector<std::string> failures;
    for (const auto& [owner, waiting] : state().waiting)
        if (waiting.told && std::ranges::count(failures, waiting.notice.failure) == 0)
            failures.push_back(waiting.notice.failure);
    for (const std::string& failure : failures)
        told(failure, true);
    return state().told.connect(std::move(told));
}

void tellUnreadable(KeyValueStore& store, const std::string& owner, std::function<bool()> read) {
    // Said as the system gave it: another program that holds the file, a folder that may not be written, a disk.
    const char* failure = store.cause() == KeyValueStore::Cause::Locked     ? "storage-settings_locked"
                          : store.cause() == KeyValueStore::Cause::NoAccess ? "storage-settings_no_access"
                                                                            : "storage-settings_unreadable";
    // A program that holds the file for a moment, as one that copies it does, has let it go by the first retry.
    report(
        owner + ", read",
        {failure, "storage-settings_read_again",
         fileTroubles::whyNotOpened(store.trouble().path, store.trouble().error, store.trouble().isFolder)},
        [&store, owner, read] { return read() && saveSettings(store, owner); },
        [&store] { return store.hasUnsavedChoices(); },
        store.cause() == KeyValueStore::Cause::Locked ? Telling::AfterFirstRetry : Telling::AtOnce);
}

bool saveSettings(KeyValueStore& store, const std::string& owner) {
    if (store.save())
        return true;
    if (store.isReadable())
        report(owner + ", saved",
               {"storage-settings_not_saved", "storage-saved_again",
                fileTroubles::whyNotSaved(store.file().parent_path())},
               [&store, owner] { return saveSettings(store, owner); });
    return false;
}

void withdrawSettings(const std::string& owner) {
    withdraw(owner + ", read");
    withdraw(owner + ", saved");
}

} // namespace lq::unsaved
