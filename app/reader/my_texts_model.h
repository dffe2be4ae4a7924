/// The reader's pasted texts, which the data-sync client keeps and synchronises. Its screen owns it, and it belongs to
/// the main thread.
#pragma once

#include "reader/reading_source.h"

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <cstdint>

namespace lq {

struct LQTextObj {
    std::string key;
    std::string title;
    /// From 0 to 1.
    double position = 0;
    /// Such as "2024-03-05T17:04:09Z"; empty when unknown.
    std::string created;
    /// Each is 0 when there was no such change.
    std::int64_t metaChangedSecondsAgo = 0;
    std::int64_t localChangedSecondsAgo = 0;
};

class MyTextsModel : public sigc::trackable {
public:
    /// The one that changed last comes first.
    static std::vector<LQTextObj> texts();
    static bool isSynchronised();

    /// The same text again only gets the new title. True once the text is safely in the store's file.
    bool add(const std::string& text, const std::string& title);
    /// An empty title changes nothing.
    void rename(const std::string& key, const std::string& title);
    void remove(const std::string& key);
    /// A text that only the service has is fetched first. If that fails, `show` is not called.
    void open(const LQTextObj& text, std::function<void(ReadingSource)> show);
    /// Asks the service which texts the account has.
    void syncList();

    sigc::signal<void()> changed;

private:
    /// The completion is dropped if the model has gone by then.
    sigc::slot<void(bool)> whileAlive(std::function<void(bool)> completion);
};

} // namespace lq
