#include <datasync/general_store.h>

#include "api/c_text.h"
#include "store/file_writer.h"
#include "store/text_encoding.h"
#include "sync/client.h"

using namespace datasync;

namespace {

SettingStore& store() {
    return *client().generalStore;
}

std::optional<std::string> encode(const std::string& text, int encoding) {
    switch (encoding) {
    case DATASYNC_ENCODING_BASE64:
        return encodeBase64Text(text);
    case DATASYNC_ENCODING_SCRAMBLED:
        return scrambleText(text, client().host.scrambleKey());
    default:
        return text;
    }
}

std::optional<std::string> decode(const std::string& stored, int encoding) {
    switch (encoding) {
    case DATASYNC_ENCODING_BASE64:
        return decodeBase64Text(stored);
    case DATASYNC_ENCODING_SCRAMBLED:
        return unscrambleText(stored, client().host.scrambleKey());
    default:
        return stored;
    }
}

bool handOut(const std::optional<std::string>& text, char** out) {
    if (!text || !out)
        return false;
    *out = copyForHost(*text);
    return true;
}

} // namespace

bool datasync_lumenquill_addTextSetting(const char* group, const char* name, const char* initialText) {
    return store().addTextSetting(fromHost(group), fromHost(name), fromHost(initialText));
}

bool datasync_lumenquill_setSettingText(const char* group, const char* name, const char* text, int encoding) {
    auto stored = encode(fromHost(text), encoding);
    return stored && store().setText(fromHost(group), fromHost(name), std::move(*stored));
}

bool datasync_lumenquill_getSettingText(const char* group, const char* name, char** text, int encoding) {
    const auto setting = store().getLiveSetting(fromHost(group), fromHost(name), SettingType::Text);
    return setting && handOut(decode(setting->text, encoding), text);
}

bool datasync_lumenquill_deleteTextSetting(const char* group, const char* name) {
    return store().deleteTextSetting(fromHost(group), fromHost(name));
}

void datasync_lumenquill_freeString(char** text) {
    if (!text)
        return;
    delete[] * text;
    *text = nullptr;
}

bool datasync_lumenquill_addSetting(const char* group, const char* name) {
    return store().addSetting(fromHost(group), fromHost(name));
}

bool datasync_lumenquill_setSettingValue(const char* group, const char* name, const char* key, const char* value,
                                         int encoding) {
    auto stored = encode(fromHost(value), encoding);
    return stored && store().setValue(fromHost(group), fromHost(name), fromHost(key), std::move(*stored));
}

bool datasync_lumenquill_getSettingValue(const char* group, const char* name, const char* key, char** value,
                                         int encoding) {
    const auto setting = store().getLiveSetting(fromHost(group), fromHost(name), SettingType::Values);
    return setting && setting->values.contains(fromHost(key)) &&
           handOut(decode(setting->values.at(fromHost(key)), encoding), value);
}

bool datasync_lumenquill_deleteSetting(const char* group, const char* name) {
    return store().deleteSetting(fromHost(group), fromHost(name));
}

void datasync_lumenquill_freeValue(char** value) {
    datasync_lumenquill_freeString(value);
}

bool datasync_lumenquill_addNumberSetting(const char* group, const char* name, double initialValue) {
    return store().addNumberSetting(fromHost(group), fromHost(name), initialValue);
}

bool datasync_lumenquill_setNumber(const char* group, const char* name, double value) {
    return store().setNumber(fromHost(group), fromHost(name), value);
}

bool datasync_lumenquill_getNumber(const char* group, const char* name, double* value) {
    const auto setting = store().getLiveSetting(fromHost(group), fromHost(name), SettingType::Number);
    if (!setting || !value)
        return false;
    *value = setting->number;
    return true;
}

bool datasync_lumenquill_deleteNumberSetting(const char* group, const char* name) {
    return store().deleteNumberSetting(fromHost(group), fromHost(name));
}

void datasync_lumenquill_setMeta(const char* group, const char* name, const char* metaName, const char* metaValue) {
    store().setMeta(fromHost(group), fromHost(name), fromHost(metaName), fromHost(metaValue));
}

bool datasync_lumenquill_clearMeta(const char* group, const char* name) {
    return store().clearMeta(fromHost(group), fromHost(name));
}

bool datasync_lumenquill_loadStore(const char* path) {
    return store().load(fromHost(path));
}

bool datasync_lumenquill_saveStore(const char* path) {
    return store().save(fromHost(path));
}

void datasync_lumenquill_saveStoreLater(const char* path, datasync_SaveCompletion completion, void* context) {
    store().saveLater(fromHost(path), [completion, context](bool saved) {
        if (completion)
            completion(saved, context);
    });
}

void datasync_lumenquill_finishSaving() {
    FileWriter::instance().finish();
}

void datasync_lumenquill_clearUserData() {
    client().clearUserData();
}

bool datasync_lumenquill_syncSetting(const char* group, const char* name) {
    return client().service.syncSetting(fromHost(group), fromHost(name));
}

bool datasync_lumenquill_syncSettingWith(const char* group, const char* name, datasync_HttpFunction http,
                                         void* hostContext) {
    return client().service.sync(store(), fromHost(group), fromHost(name), {http, hostContext});
}

bool datasync_lumenquill_fetchMetaWith(const char* group, datasync_HttpFunction http, void* hostContext) {
    return client().service.fetchMeta(store(), fromHost(group), {http, hostContext});
}
