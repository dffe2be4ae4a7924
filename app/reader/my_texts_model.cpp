#include "reader/my_texts_model.h"

#include "account/data_sync_queue.h"
#include "account/identity.h"
#include "reader/pasted_text.h"
#include "shell/text_format.h"

#include <datasync/general_store.h>
#include <glibmm/base64.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <optional>

namespace lq {
namespace {

constexpr char textGroup[] = "clipboard-text";
constexpr char titleGroup[] = "clipboard-title";
constexpr char positionGroup[] = "reading-position";

std::optional<std::string> storedText(const char* group, const std::string& key) {
    char* stored = nullptr;
    if (!datasync_lumenquill_getSettingText(group, key.c_str(), &stored, DATASYNC_ENCODING_BASE64))
        return {};
    std::string text = textOrEmpty(stored);
    datasync_lumenquill_freeString(&stored);
    return text;
}

bool storeText(const char* group, const std::string& key, const std::string& text) {
    datasync_lumenquill_addTextSetting(group, key.c_str(), "");
    return datasync_lumenquill_setSettingText(group, key.c_str(), text.c_str(), DATASYNC_ENCODING_BASE64);
}

bool saveStore() {
    return datasync_lumenquill_saveStore(QIDHelper::getDataSyncFile().c_str());
}

void synchronise(
    const char* group, const std::string& key, LQDataSyncQueue::Callback done = [](bool) {}) {
    if (MyTextsModel::isSynchronised())
        LQDataSyncQueue::syncWith(group, key, std::move(done));
}

LQTextObj textOf(const datasync_lumenquill_settingInfo& info) {
    LQTextObj text{.key = info.name,
                   .title = storedText(titleGroup, info.name).value_or(""),
                   .created = textOrEmpty(info.metaChanged ? info.metaChanged : info.changed),
                   .metaChangedSecondsAgo = info.metaChangedAge,
                   .localChangedSecondsAgo = info.changedAge};
    datasync_lumenquill_getNumber(positionGroup, info.name, &text.position);
    for (const auto* meta = info.meta; meta; meta = meta->next) {
        if (const std::string_view name = meta->name; name == "title")
            text.title = textOrEmpty(Glib::Base64::decode(meta->value).c_str());
        else if (name == "position")
            text.position = leadingNumber(meta->value);
    }
    return text;
}

std::int64_t age(const LQTextObj& text) {
    const std::int64_t atService = text.metaChangedSecondsAgo;
    const std::int64_t here = text.localChangedSecondsAgo;
    return atService > 0 && here > 0 ? std::min(atService, here) : atService;
}

} // namespace

std::vector<LQTextObj> MyTextsModel::texts() {
    datasync_lumenquill_settingInfo* first = nullptr;
    if (!datasync_lumenquill_getGroupInfo(textGroup, &first))
        return {};
    std::vector<LQTextObj> texts;
    for (const auto* info = first; info; info = info->next) {
        if (!info->deleted)
            texts.push_back(textOf(*info));
    }
    datasync_lumenquill_freeGroupInfo(first);
    std::erase_if(texts, [](const LQTextObj& text) { return text.title.empty(); });
    // Texts that the service does not know yet have the age 0, and come first in the order of their local changes.
    std::ranges::stable_sort(texts, {},
                             [](const LQTextObj& text) { return std::pair(age(text), text.localChangedSecondsAgo); });
    return texts;
}

bool MyTextsModel::isSynchronised() {
    return datasync_lumenquill_isSyncEnabled(true);
}

bool MyTextsModel::add(const std::string& text, const std::string& title) {
    const std::string html = getHtmlVersion(text);
    const std::string key = textId(html);
    if (title.empty() || !storeText(textGroup, key, html) || !storeText(titleGroup, key, title))
        return false;
    const bool saved = saveStore();
    synchronise(textGroup, key);
    synchronise(titleGroup, key);
    changed();
    return saved;
}

void MyTextsModel::rename(const std::string& key, const std::string& title) {
    if (title.empty())
        return;
    storeText(titleGroup, key, title);
    saveStore();
    synchronise(titleGroup, key, whileAlive([this](bool applied) {
                    if (applied)
                        syncList();
                }));
    changed();
}

void MyTextsModel::remove(const std::string& key) {
    datasync_lumenquill_deleteTextSetting(textGroup, key.c_str());
    saveStore();
    synchronise(textGroup, key, whileAlive([this](bool) {
                    saveStore();
                    syncList();
                }));
    changed();
}

void MyTextsModel::open(const LQTextObj& text, std::function<void(ReadingSource)> show) {
    const auto showIfStored = [text, show = std::move(show)](bool = true) {
        const std::optional<std::string> html = storedText(textGroup, text.key);
        if (html)
            show({.fileType = FileType::Text,
                  .id = text.key,
                  .title = text.title,
                  .plainText = plainVersion(*html),
                  .text = *html});
        return html.has_value();
    };
    if (!showIfStored())
        synchronise(textGroup, text.key, whileAlive(showIfStored));
}

void MyTextsModel::syncList() {
    LQDataSyncQueue::fetchMetaWith(textGroup, whileAlive([this](bool applied) {
                                       if (!applied)
                                           return;
                                       saveStore();
                                       changed();
                                   }));
}

sigc::slot<void(bool)> MyTextsModel::whileAlive(std::function<void(bool)> completion) {
    return sigc::track_obj([completion = std::move(completion)](bool applied) { completion(applied); }, *this);
}

} // namespace lq
