/// Events that pass between screens that do not know each other. They are sent and received on the main thread.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lq {

struct Book;

/// A part of the main window, in its own coordinates.
struct WindowArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Notifications {
    using Event = sigc::signal<void()>;

    /// The engine has started or stopped playing.
    Event updatePlayPauseState;
    /// The reader has jumped; playback follows if play on navigation is on.
    Event setAutoPlay;
    /// The menu of the bookmark with this id was asked for.
    sigc::signal<void(unsigned)> setBookmarkLongPress;
    Event refreshLexicon;
    Event updateSkippability;

    /// The libraries can be reached again, or no longer.
    Event Network_Reachable;
    Event Network_Not_Reachable;
    /// The book with this id was deleted or returned.
    sigc::signal<void(const std::string&)> bookRemoved;
    Event onImportBookFinished;
    /// The details of this book have been left, perhaps after a download.
    sigc::signal<void(std::shared_ptr<const Book>)> downloadFromBookDetail;
    /// The recent books of the reader's other devices have been fetched.
    Event recentUpdated;

    /// A sheet has opened over the screen, or closed.
    Event enteredModal;
    Event returnedFromModal;
    /// A sheet whose changes show on the page stands over this part of the main window; nothing once it has closed.
    sigc::signal<void(std::optional<WindowArea>)> pageCovered;

    /// Around the side menu.
    Event LQWillShowMenuNotification;
    Event LQDidShowMenuNotification;
    Event LQDidDissmissMenuNotification;

    /// One of the application's windows has the focus again.
    Event applicationWillEnterForeground;
};

inline Notifications& notifications() {
    static Notifications all;
    return all;
}

/// Connections that end together, at the latest with this object.
class Subscriptions {
public:
    Subscriptions() = default;
    ~Subscriptions() { clear(); }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    template <typename Signal, typename Handler, typename... Options>
    void add(Signal&& signal, Handler handler, Options... options) {
        connections_.emplace_back(signal.connect(std::move(handler), options...));
    }

    void clear() {
        for (sigc::connection& connection : std::exchange(connections_, {}))
            connection.disconnect();
    }

private:
    std::vector<sigc::connection> connections_;
};

} // namespace lq
