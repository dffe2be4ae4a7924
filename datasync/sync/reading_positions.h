/// The reader's place in every book, from 0 to 1: one number for each book in the general store, whose meta pairs
/// describe the last reading event.
#pragma once

#include "sync/service.h"

#include <limits>

namespace datasync {

class ReadingPositions {
public:
    static constexpr char group[] = "reading-position";
    static constexpr std::uint32_t neverRead = std::numeric_limits<std::uint32_t>::max();

    struct Event {
        const char* type;
        /// Tells the service how soon a position will follow.
        const char* interval;
        /// How long the host should wait before it synchronises; 0 for not at all.
        unsigned syncDelayMilliseconds;
    };
    static constexpr Event load{"load", "", 0};
    static constexpr Event download{"download", "", 0};
    static constexpr Event close{"close", "", 0};
    static constexpr Event play{"play", "1 second", 0};
    static constexpr Event stop{"stop", "1 second", 1000};
    static constexpr Event navigate{"navigate", "10 seconds", 10000};

    ReadingPositions(Host& host, Service& service, const std::shared_ptr<SettingStore>& store)
        : host_(host), service_(service), store_(store) {}

    std::optional<double> stored(const std::string& bookId) const;
    Time lastReadTime(const std::string& bookId) const;
    std::uint32_t secondsSinceLastRead(const std::string& bookId) const;

    /// Asks the host where the reader is. False when it has no valid position, or when the reader is still where the
    /// opening put them.
    bool storeCurrent(const std::string& bookId);
    /// Stores the current position together with the event. False without a book.
    bool record(const std::string& bookId, const Event& event);
    /// Notes an event that has no position of its own on the position already stored.
    void describe(const std::string& bookId, const Event& event, const char* title = nullptr);

    /// Moves the reader to the stored position, or to the start.
    bool goToStored(const std::string& bookId) const;

    /// Opens a book at the place this machine holds. Until the reader moves on from where that leaves them, the place
    /// is the opening's and not one the reader chose: it is neither stored nor sent, and a synced place may replace it.
    void place(const std::string& bookId);
    /// Moves the reader to the place that the service has given, if it is another and the reader has not moved since
    /// the opening.
    void followSynced(const std::string& bookId);
    /// What the reader does from now on is theirs.
    void endOpening() { opening_.reset(); }

    /// True when a request started; `done` follows its reply.
    bool sync(const std::string& bookId, std::function<void()> done = {});

private:
    struct Opening {
        std::string bookId;
        /// Where the reader was sent.
        double target = 0;
        /// Where the reader said they were then; nothing when they could not say.
        std::optional<double> reported;
    };

    std::optional<double> hostPosition(const std::string& bookId) const;
    /// Whether the reader is still where the opening put them. The first report that says otherwise ends the opening.
    bool isAtOpening(const std::string& bookId, double position);

    Host& host_;
    Service& service_;
    const std::shared_ptr<SettingStore>& store_;
    std::optional<Opening> opening_;
};

} // namespace datasync
