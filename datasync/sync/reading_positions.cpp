#include "sync/reading_positions.h"

#include <algorithm>
#include <cmath>

namespace datasync {

std::optional<double> ReadingPositions::stored(const std::string& bookId) const {
    const auto position = store_->getLiveSetting(group, bookId, SettingType::Number);
    return position ? std::optional(position->number) : std::nullopt;
}

Time ReadingPositions::lastReadTime(const std::string& bookId) const {
    const auto position = store_->getSetting(group, bookId);
    if (!position)
        return unsetTime;
    return position->dirty ? position->changed : position->serverChanged;
}

std::uint32_t ReadingPositions::secondsSinceLastRead(const std::string& bookId) const {
    const Time time = lastReadTime(bookId);
    // The service's clock may be ahead of this one.
    return time == unsetTime ? neverRead : std::clamp<std::int64_t>(secondsSince(time), 0, neverRead - 1);
}

bool ReadingPositions::storeCurrent(const std::string& bookId) {
    if (bookId.empty())
        return false;
    double position = 0;
    const char* chapter = nullptr;
    const char* page = nullptr;
    const char* text = nullptr;
    const bool valid =
        host_.slots.getPosition && host_.slots.getPosition(bookId.c_str(), &position, &chapter, &page, &text);
    if (valid && isAtOpening(bookId, position))
        return false;

    const std::optional<double> previous = stored(bookId);
    if (!previous)
        store_->addNumberSetting(group, bookId, 0);
    if (!host_.slots.getPosition)
        return false;
    for (const auto& [name, value] : {std::pair{"chapter", chapter}, {"page", page}, {"text", text}}) {
        if (value)
            store_->setMeta(group, bookId, name, value);
    }
    return valid && (position == previous.value_or(0) || store_->setNumber(group, bookId, position));
}

bool ReadingPositions::record(const std::string& bookId, const Event& event) {
    if (bookId.empty())
        return false;
    storeCurrent(bookId);
    describe(bookId, event);
    if (event.syncDelayMilliseconds > 0)
        notify(host_.slots.schedulePositionSync, event.syncDelayMilliseconds);
    return true;
}

void ReadingPositions::describe(const std::string& bookId, const Event& event, const char* title) {
    store_->setMeta(group, bookId, "type", event.type);
    store_->setMeta(group, bookId, "interval", event.interval);
    if (title)
        store_->setMeta(group, bookId, "title", title);
}

bool ReadingPositions::goToStored(const std::string& bookId) const {
    return !bookId.empty() && host_.slots.goToPosition &&
           host_.slots.goToPosition(bookId.c_str(), stored(bookId).value_or(0));
}

void ReadingPositions::place(const std::string& bookId) {
    opening_.reset();
    if (bookId.empty())
        return;
    opening_ = Opening{.bookId = bookId, .target = stored(bookId).value_or(0)};
    goToStored(bookId);
    // Engines round a place to one they can show, so what counts is where the reader is said to stand afterwards.
    opening_->reported = hostPosition(bookId);
}

void ReadingPositions::followSynced(const std::string& bookId) {
    if (!opening_ || opening_->bookId != bookId)
        return;
    // A service that has no place for the book gives none to go to.
    const std::optional<double> synced = stored(bookId);
    if (!synced || *synced == opening_->target)
        return;
    // The reader may have moved since they last told where they were.
    if (opening_->reported && hostPosition(bookId) != opening_->reported)
        return endOpening();
    place(bookId);
}

std::optional<double> ReadingPositions::hostPosition(const std::string& bookId) const {
    double position = 0;
    const char* texts[3] = {};
    if (!host_.slots.getPosition ||
        !host_.slots.getPosition(bookId.c_str(), &position, &texts[0], &texts[1], &texts[2]) ||
        !std::isfinite(position))
        return std::nullopt;
    return position;
}

bool ReadingPositions::isAtOpening(const std::string& bookId, double position) {
    if (!opening_ || opening_->bookId != bookId)
        return false;
    if (!opening_->reported && std::isfinite(position))
        opening_->reported = position;
    if (opening_->reported == position)
        return true;
    endOpening();
    return false;
}

bool ReadingPositions::sync(const std::string& bookId, std::function<void()> done) {
    return host_.syncAllowed() && service_.sync(*store_, group, bookId, service_.then(std::move(done)));
}

} // namespace datasync
