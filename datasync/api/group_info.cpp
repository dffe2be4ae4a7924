#include <datasync/general_store.h>

#include "api/c_text.h"
#include "sync/client.h"

using namespace datasync;

namespace {

using SettingInfo = datasync_lumenquill_settingInfo;
using MetaEntry = datasync_lumenquill_metaEntry;

void describeTime(Time time, char*& text, int64_t& age) {
    if (time == unsetTime)
        return;
    text = copyForHost(formatTimestamp(time));
    age = secondsSince(time);
}

void describeLocal(const Setting& setting, SettingInfo& info) {
    info.local = true;
    info.deleted = setting.deleted;
    describeTime(setting.changed, info.changed, info.changedAge);
    describeTime(setting.serverChanged, info.serverChanged, info.serverChangedAge);
}

void describeListed(const ServerMeta& listed, SettingInfo& info) {
    describeTime(listed.changed, info.metaChanged, info.metaChangedAge);
    MetaEntry** link = &info.meta;
    for (const auto& [name, value] : listed.extra) {
        *link = new MetaEntry{copyForHost(name), copyForHost(value), nullptr};
        link = &(*link)->next;
    }
}

void freeMetaEntries(MetaEntry* first) {
    while (first) {
        const std::unique_ptr<MetaEntry> entry(first);
        first = entry->next;
        delete[] entry->name;
        delete[] entry->value;
    }
}

} // namespace

bool datasync_lumenquill_getGroupInfo(const char* group, SettingInfo** first) {
    const auto settings = client().generalStore->getGroup(fromHost(group));
    if (!settings || !first)
        return false;
    std::map<std::string, SettingInfo> infos;
    for (const auto& [name, setting] : settings->settings())
        describeLocal(*setting, infos[name]);
    for (const auto& [name, listed] : settings->serverMeta())
        describeListed(listed, infos[name]);

    SettingInfo** link = first;
    *link = nullptr;
    for (auto& [name, info] : infos) {
        info.name = copyForHost(name);
        *link = new SettingInfo(info);
        link = &(*link)->next;
    }
    return true;
}

void datasync_lumenquill_freeGroupInfo(SettingInfo* first) {
    while (first) {
        const std::unique_ptr<SettingInfo> info(first);
        first = info->next;
        for (const char* text : {info->name, info->changed, info->serverChanged, info->metaChanged})
            delete[] text;
        freeMetaEntries(info->meta);
    }
}
