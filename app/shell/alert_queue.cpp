#include "shell/alert_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lq {

AlertQueue::Id AlertQueue::request(Alert alert) {
    const Id id = ++lastId_;
    if (quitting_ && alert.isListedByQuit) {
        alert.dismiss();
    } else if (holds()) {
        held_.push_back({id, std::move(alert)});
    } else {
        shown_.push_back({id, alert});
        alert.show();
    }
    return id;
}

void AlertQueue::closed(Id id) {
    std::erase_if(shown_, [id](const Entry& entry) { return entry.id == id; });
}

void AlertQueue::menuOpened() {
    menuOpen_ = true;
}

void AlertQueue::menuClosed() {
    menuOpen_ = false;
    showHeld();
}

void AlertQueue::quitBegan() {
    quitting_ = true;
    // Each dismissal may call back, or ask for another alert.
    for (const Entry& entry : std::exchange(shown_, {}))
        entry.alert.dismiss();
    const auto listedStart = std::stable_partition(held_.begin(), held_.end(),
                                                   [](const Entry& entry) { return !entry.alert.isListedByQuit; });
    const std::vector<Entry> listed(std::make_move_iterator(listedStart), std::make_move_iterator(held_.end()));
    held_.erase(listedStart, held_.end());
    for (const Entry& entry : listed)
        entry.alert.dismiss();
}

void AlertQueue::quitEnded() {
    quitting_ = false;
    showHeld();
}

void AlertQueue::showHeld() {
    if (holds())
        return;
    for (Entry& entry : std::exchange(held_, {})) {
        shown_.push_back({entry.id, entry.alert});
        entry.alert.show();
    }
}

} // namespace lq
