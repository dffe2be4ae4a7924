#include "sync/library_list.h"

namespace datasync {
namespace {

constexpr char listName[] = "enabled-providers";
constexpr char on[] = "on";
constexpr char off[] = "off";

} // namespace

bool LibraryList::isEnabled(const std::string& providerId) const {
    const auto list = store_->getLiveSetting(group, listName, SettingType::Values);
    if (!list)
        return defaults_.contains(providerId);
    const auto choice = list->values.find(providerId);
    return choice != list->values.end() && choice->second == on;
}

bool LibraryList::setEnabled(const std::string& providerId, bool enabled) {
    if (providerId.empty())
        return false;
    Values initial;
    for (const std::string& id : defaults_)
        initial[id] = on;
    store_->addSetting(group, listName, std::move(initial));
    if (!store_->setValue(group, listName, providerId, enabled ? on : off))
        return false;
    if (!sync())
        notify(host_.slots.libraryListChanged);
    return true;
}

bool LibraryList::sync() {
    const auto tellHost = [this] { notify(host_.slots.libraryListChanged); };
    return host_.syncEnabled() && service_.sync(*store_, group, listName, service_.then(tellHost));
}

void LibraryList::collectPending(std::vector<PendingChange>& pending) {
    service_.collectPending(
        *store_, group, [this](const std::string&) { sync(); }, pending);
}

} // namespace datasync
