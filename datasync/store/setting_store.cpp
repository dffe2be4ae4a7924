#include "store/setting_store.h"

#include "store/file_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datasync {
namespace {

template <class Change>
bool change(const std::shared_ptr<Setting>& setting, Change apply) {
    if (!setting)
        return false;
    apply(*setting);
    setting->touch();
    return true;
}

} // namespace

std::shared_ptr<SettingsGroup> SettingStore::getGroup(Name group) const {
    const auto found = groups_.find(group);
    return found == groups_.end() ? nullptr : found->second;
}

std::vector<std::string> SettingStore::groupNames() const {
    std::vector<std::string> names;
    for (const auto& [name, group] : groups_)
        names.push_back(name);
    return names;
}

std::shared_ptr<SettingsGroup> SettingStore::getOrCreateGroup(Name group) {
    auto& found = groups_[group];
    if (!found)
        found = std::make_shared<SettingsGroup>();
    return found;
}

std::shared_ptr<Setting> SettingStore::getSetting(Name group, Name name) const {
    const auto found = getGroup(group);
    return found ? found->getSetting(name) : nullptr;
}

std::shared_ptr<Setting> SettingStore::getLiveSetting(Name group, Name name, SettingType type) const {
    auto setting = getSetting(group, name);
    return setting && setting->type == type && !setting->deleted ? setting : nullptr;
}

bool SettingStore::removeSetting(Name group, Name name) {
    const auto found = getGroup(group);
    return found && found->removeSetting(name);
}

bool SettingStore::addSetting(Name group, Name name, Values values) {
    return add(group, name, {.type = SettingType::Values, .values = std::move(values)});
}

bool SettingStore::addTextSetting(Name group, Name name, std::string text) {
    return add(group, name, {.type = SettingType::Text, .text = std::move(text)});
}

bool SettingStore::addNumberSetting(Name group, Name name, double number) {
    return std::isfinite(number) && add(group, name, {.type = SettingType::Number, .number = number});
}

bool SettingStore::addListSetting(Name group, Name name, Pairs list) {
    return add(group, name, {.type = SettingType::List, .list = std::move(list)});
}

bool SettingStore::add(Name group, Name name, Setting initial) {
    const auto found = getOrCreateGroup(group);
    const auto existing = found->getSetting(name);
    if (!existing) {
        initial.transient = true;
        found->putSetting(name, std::make_shared<Setting>(std::move(initial)));
        return true;
    }
    if (!existing->deleted)
        return false;
    existing->revive();
    return true;
}

bool SettingStore::setText(Name group, Name name, std::string text) {
    return change(getLiveSetting(group, name, SettingType::Text),
                  [&](Setting& setting) { setting.text = std::move(text); });
}

bool SettingStore::setNumber(Name group, Name name, double number) {
    return std::isfinite(number) &&
           change(getLiveSetting(group, name, SettingType::Number), [&](Setting& setting) { setting.number = number; });
}

bool SettingStore::setValue(Name group, Name name, Name key, std::string value) {
    return change(getLiveSetting(group, name, SettingType::Values),
                  [&](Setting& setting) { setting.values[key] = std::move(value); });
}

bool SettingStore::erase(Name group, Name name, SettingType type) {
    if (!getSetting(group, name))
        add(group, name, {.type = type});
    const auto setting = getSetting(group, name);
    return setting->type == type && change(setting, std::mem_fn(&Setting::markDeleted));
}

bool SettingStore::setMeta(Name group, Name name, Name metaName, std::string metaValue) {
    const auto setting = getOrCreateGroup(group)->getSetting(name);
    if (!setting)
        return false;
    const auto pair = std::ranges::find(setting->meta, metaName, &Pairs::value_type::first);
    if (pair == setting->meta.end())
        setting->meta.emplace_back(metaName, std::move(metaValue));
    else
        pair->second = std::move(metaValue);
    return true;
}

bool SettingStore::clearMeta(Name group, Name name) {
    const auto setting = getOrCreateGroup(group)->getSetting(name);
    if (setting)
        setting->meta.clear();
    return setting != nullptr;
}

json::Value SettingStore::toJSON() const {
    json::Value result{json::Object()};
    for (const auto& [name, group] : groups_)
        group->toJSON().swap(result.get<json::Object>()[name]);
    return result;
}

void SettingStore::fromJSON(const json::Object& object) {
    decltype(groups_) read;
    for (const auto& [name, group] : object)
        read[name] = std::make_shared<SettingsGroup>(SettingsGroup::fromJSON(json::as<json::Object>(group)));
    read.merge(groups_);
    groups_ = std::move(read);
}

bool SettingStore::load(const std::filesystem::path& file) {
    return readKeptFile(file, [this](std::string_view bytes) { fromJSON(json::as<json::Object>(json::parse(bytes))); });
}

bool SettingStore::save(const std::filesystem::path& file) const {
    return FileWriter::instance().replaceNow(file, toJSON().serialize(), Durability::Precious);
}

void SettingStore::saveLater(const std::filesystem::path& file, std::function<void(bool saved)> done) const {
    // A copy is all that is made here. The file's text takes several times as long to make, and is made beside the
    // write.
    auto snapshot = std::make_shared<SettingStore>();
    for (const auto& [name, group] : groups_)
        snapshot->groups_.emplace_hint(snapshot->groups_.end(), name,
                                       std::make_shared<SettingsGroup>(group->copyForFile()));
    FileWriter::instance().replaceLater(
        file, [snapshot] { return snapshot->toJSON().serialize(); }, Durability::Precious, std::move(done));
}

} // namespace datasync
