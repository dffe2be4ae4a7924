#include "store/settings_group.h"

#include <utility>

namespace datasync {
namespace {

template <class Map, class Predicate>
SettingsGroup::Names namesWhere(const Map& map, Predicate holds) {
    SettingsGroup::Names names;
    for (const auto& [name, entry] : map) {
        if (holds(entry))
            names.push_back(name);
    }
    return names;
}

} // namespace

std::shared_ptr<Setting> SettingsGroup::getSetting(const std::string& name) const {
    const auto found = settings_.find(name);
    return found == settings_.end() ? nullptr : found->second;
}

std::shared_ptr<Setting> SettingsGroup::getOrCreateSetting(const std::string& name) {
    auto setting = getSetting(name);
    if (!setting) {
        setting = std::make_shared<Setting>(Setting{.transient = true});
        putSetting(name, setting);
    }
    return setting;
}

void SettingsGroup::putSetting(const std::string& name, std::shared_ptr<Setting> setting) {
    settings_[name] = std::move(setting);
    liveNamesTaken_.reset();
}

std::shared_ptr<Setting> SettingsGroup::removeSetting(const std::string& name) {
    auto removed = settings_.extract(name);
    liveNamesTaken_.reset();
    return removed ? std::move(removed.mapped()) : nullptr;
}

SettingsGroup::Names SettingsGroup::dirtyNames() const {
    return namesWhere(settings_, [](const auto& setting) { return setting->dirty; });
}

const SettingsGroup::Names& SettingsGroup::liveNames() const {
    if (liveNamesTaken_ != EditClock::current()) {
        liveNames_ = namesWhere(settings_, [](const auto& setting) { return !setting->deleted; });
        liveNamesTaken_ = EditClock::current();
    }
    return liveNames_;
}

SettingsGroup::Names SettingsGroup::metaNames() const {
    return namesWhere(serverMeta_, [](const ServerMeta&) { return true; });
}

SettingsGroup::ListBaseline SettingsGroup::takeListBaseline() const {
    return {namesWhere(settings_, [](const auto& setting) { return !setting->dirty; }), EditClock::current()};
}

void SettingsGroup::setServerMeta(std::map<std::string, ServerMeta> list, ListBaseline baseline) {
    serverMeta_ = std::move(list);
    listBaseline_ = std::move(baseline);
}

void SettingsGroup::removeUnlisted() {
    const ListBaseline baseline = std::exchange(listBaseline_, {});
    for (const std::string& name : baseline.cleanNames) {
        const auto setting = getSetting(name);
        if (setting && setting->lastEdit <= baseline.taken && !serverMeta_.contains(name))
            removeSetting(name);
    }
}

json::Value SettingsGroup::toJSON() const {
    json::Value result{json::Object()};
    for (const auto& [name, setting] : settings_) {
        if (!setting->transient)
            setting->toJSON(Setting::Form::File).swap(result.get<json::Object>()[name]);
    }
    return result;
}

SettingsGroup SettingsGroup::copyForFile() const {
    SettingsGroup copy;
    for (const auto& [name, setting] : settings_) {
        if (!setting->transient)
            copy.settings_.emplace_hint(copy.settings_.end(), name, std::make_shared<Setting>(*setting));
    }
    return copy;
}

SettingsGroup SettingsGroup::fromJSON(const json::Object& object) {
    SettingsGroup group;
    for (const auto& [name, setting] : object)
        group.putSetting(name, std::make_shared<Setting>(Setting::fromJSON(json::as<json::Object>(setting))));
    return group;
}

} // namespace datasync
