#include "api/handle_table.h"

namespace bs::dll {

Handle HandleTable::add(HandleType type, std::shared_ptr<HandleData> object) {
    const std::lock_guard lock(mutex_);
    const unsigned id = nextId_++;
    live_.insert_or_assign(live_.end(), id, Entry{type, std::move(object)});
    return {id, type};
}

std::shared_ptr<HandleData> HandleTable::findAny(Handle handle) const {
    const std::lock_guard lock(mutex_);
    const auto entry = live_.find(handle.id);
    return entry != live_.end() && entry->second.type == handle.type ? entry->second.object : nullptr;
}

void HandleTable::release(Handle handle) {
    // This reference outlasts the lock, because an object releases the handles inside it as it goes.
    const auto object = findAny(handle);
    if (!object)
        return;
    const std::lock_guard lock(mutex_);
    live_.erase(handle.id);
}

void HandleTable::clear() {
    for (const Handle handle : list(false))
        release(handle);
    const std::lock_guard lock(mutex_);
    nextId_ = 0;
}

std::vector<Handle> HandleTable::list(bool includeReleased) const {
    const std::lock_guard lock(mutex_);
    std::vector<Handle> listed;
    const auto addReleasedBelow = [&](unsigned end) {
        while (includeReleased && listed.size() < end)
            listed.push_back({static_cast<unsigned>(listed.size()), HandleType::None});
    };
    for (const auto& [id, entry] : live_) {
        addReleasedBelow(id);
        listed.push_back({id, entry.type});
    }
    addReleasedBelow(nextId_);
    return listed;
}

HandleTable& handles() {
    // Never destroyed: a host may exit while the engine's thread still runs.
    static auto* const table = new HandleTable;
    return *table;
}

} // namespace bs::dll
