/// The general store: the account's pasted texts, recent books, reading positions, library list and library
/// credentials, as named groups of named settings. The host loads it at start and saves it after changes.
///
/// A setting holds a text, a number or a map of values. "add" declares it with a default that is neither saved nor
/// sent, or revives a deleted one, and is false when it already exists. "set" and "get" need a live setting of their
/// kind. "delete" leaves a tombstone for the next sync, and is false for a setting of another kind.
#pragma once

#include <datasync/host.h>

#ifdef __cplusplus
extern "C" {
#endif

/// How a text is stored. An empty text can only be stored plain.
enum { DATASYNC_ENCODING_PLAIN = 0, DATASYNC_ENCODING_BASE64 = 1, DATASYNC_ENCODING_SCRAMBLED = 2 };

bool datasync_lumenquill_addTextSetting(const char* group, const char* name, const char* initialText);
bool datasync_lumenquill_setSettingText(const char* group, const char* name, const char* text, int encoding);
/// Release the text with datasync_lumenquill_freeString.
bool datasync_lumenquill_getSettingText(const char* group, const char* name, char** text, int encoding);
bool datasync_lumenquill_deleteTextSetting(const char* group, const char* name);
void datasync_lumenquill_freeString(char** text);

bool datasync_lumenquill_addSetting(const char* group, const char* name);
bool datasync_lumenquill_setSettingValue(const char* group, const char* name, const char* key, const char* value,
                                         int encoding);
/// Release the value with datasync_lumenquill_freeValue.
bool datasync_lumenquill_getSettingValue(const char* group, const char* name, const char* key, char** value,
                                         int encoding);
bool datasync_lumenquill_deleteSetting(const char* group, const char* name);
void datasync_lumenquill_freeValue(char** value);

/// A number that is not finite is refused.
bool datasync_lumenquill_addNumberSetting(const char* group, const char* name, double initialValue);
bool datasync_lumenquill_setNumber(const char* group, const char* name, double value);
bool datasync_lumenquill_getNumber(const char* group, const char* name, double* value);
bool datasync_lumenquill_deleteNumberSetting(const char* group, const char* name);

/// Meta pairs travel with a setting's next upload, but do not cause one.
void datasync_lumenquill_setMeta(const char* group, const char* name, const char* metaName, const char* metaValue);
bool datasync_lumenquill_clearMeta(const char* group, const char* name);

/// The file's groups replace their namesakes. A damaged file changes nothing and is kept beside its old place, with
/// ".damaged" in its name.
bool datasync_lumenquill_loadStore(const char* path);
/// Replaces the file in one step, after the saves of it that datasync_lumenquill_saveStoreLater began. Only its owner
/// can read it.
bool datasync_lumenquill_saveStore(const char* path);
/// Told whether the file was written, on the client's writing thread.
typedef void (*datasync_SaveCompletion)(bool saved, void* context);
/// Saves the store as it stands now as datasync_lumenquill_saveStore does, but on a thread of the client's own, and
/// returns at once. A file's saves land in the order asked; of those that wait behind the one being written, only the
/// newest is written, and each of them is told its result.
void datasync_lumenquill_saveStoreLater(const char* path, datasync_SaveCompletion completion, void* context);
/// Returns once every save that was asked for has ended.
void datasync_lumenquill_finishSaving(void);
/// Empties the store and the list of default libraries.
void datasync_lumenquill_clearUserData(void);

/// Sends a changed or deleted setting, or else fetches it. True when the request started.
bool datasync_lumenquill_syncSetting(const char* group, const char* name);
/// The same through `http`, which gets `hostContext`.
bool datasync_lumenquill_syncSettingWith(const char* group, const char* name, datasync_HttpFunction http,
                                         void* hostContext);
/// Fetches the service's list of the group's settings, for datasync_lumenquill_getGroupInfo.
bool datasync_lumenquill_fetchMetaWith(const char* group, datasync_HttpFunction http, void* hostContext);

typedef struct datasync_lumenquill_metaEntry {
    char* name;
    char* value;
    struct datasync_lumenquill_metaEntry* next;
} datasync_lumenquill_metaEntry;

/// What is known of a setting here and at the service. Times read like "2024-03-05T17:04:09Z" and are null when unset;
/// their ages are in seconds.
typedef struct datasync_lumenquill_settingInfo {
    char* name;
    bool local;
    bool deleted;
    /// The last local change that has not been sent.
    char* changed;
    int64_t changedAge;
    /// The service's time for the value held here.
    char* serverChanged;
    int64_t serverChangedAge;
    /// The time in the service's list.
    char* metaChanged;
    int64_t metaChangedAge;
    datasync_lumenquill_metaEntry* meta;
    struct datasync_lumenquill_settingInfo* next;
} datasync_lumenquill_settingInfo;

/// Lists a group in name order; `*first` is null for an empty one. False when there is no such group.
bool datasync_lumenquill_getGroupInfo(const char* group, datasync_lumenquill_settingInfo** first);
void datasync_lumenquill_freeGroupInfo(datasync_lumenquill_settingInfo* first);

#ifdef __cplusplus
}
#endif
