/// The one rule for the alerts that take the reader's focus, notices and questions alike: none stands in a quit's way
/// or takes the keys meant for a menu. A quit closes those that are shown and holds back those that arise until it
/// has ended; an open menu holds them back until it closes. A plain model: the view says how to show and dismiss each
/// alert and when a menu is open. It belongs to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lq {

class AlertQueue {
public:
    struct Alert {
        std::function<void()> show;
        /// Closes the alert as its dismissing button or Escape would, whether it was shown or not.
        std::function<void()> dismiss;
        /// Tells of something that a quit would lose, which the quit's own question lists.
        bool isListedByQuit = false;
    };
    using Id = std::uint64_t;

    /// Shows the alert at once unless a menu or a quit holds it back.
    Id request(Alert alert);
    /// The reader answered a shown alert.
    void closed(Id id);

    void menuOpened();
    /// What the menu held back is shown, unless a quit has begun meanwhile.
    void menuClosed();

    /// Dismisses what is shown, and holds back what arises until the quit ends. What the quit's question lists is
    /// dismissed rather than held, whether it waits or arises later.
    void quitBegan();
    /// The reader went back from the quit: what it held back is shown, unless a menu holds it.
    void quitEnded();

private:
    struct Entry {
        Id id;
        Alert alert;
    };

    bool holds() const { return menuOpen_ || quitting_; }
    void showHeld();

    Id lastId_ = 0;
    bool menuOpen_ = false;
    bool quitting_ = false;
    std::vector<Entry> shown_;
    std::vector<Entry> held_;
};

} // namespace lq
