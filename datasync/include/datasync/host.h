/// What the host gives the client: HTTP, the account, the device and the service's address. See datasync.h for the
/// rules that all functions share.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Takes a reply and says whether it was applied. `status` is 0 when no response arrived, the reserved arguments are
/// null and 0, and `serviceStatus` is the reply header "QuorvinID-Status-Code", or 0.
typedef bool (*datasync_HttpCompletion)(int status, void* reserved, int reservedCount, const char* body, int bodyLength,
                                        void* completionContext, int serviceStatus);

/// Starts a "GET", "POST" or "DELETE" request. The texts are valid only during the call, and each header reads
/// "Name: value". After true the host calls `completion` exactly once, later; after false, never.
typedef bool (*datasync_HttpFunction)(const char* method, const char* url, const char* const* headers, int headerCount,
                                      const char* body, int bodyLength, void* hostContext,
                                      datasync_HttpCompletion completion, void* completionContext);

typedef struct datasync_Callbacks {
    datasync_HttpFunction _onHttpRequest;
    /// Gives the host context of a request that the client starts by itself. Without it that context is null.
    void* (*_onRequestContext)(void);
    void* reserved[3];
} datasync_Callbacks;

typedef struct ClientInfo {
    const char* token;
    int32_t serviceRole;
    const char* clientId;
    const char* version;
    bool isOrganisationUser;
} ClientInfo;

/// The table is not copied; the host keeps it alive.
void datasync_lumenquill_setCallbacks(const datasync_Callbacks* callbacks);

/// The record is not copied; the host keeps it alive. Until one is set, nothing is synchronised.
void datasync_lumenquill_setClientInfo(ClientInfo* info);

/// False when no record is set.
bool datasync_lumenquill_setOrganisationUser(bool isOrganisationUser);

/// Whether there is a token and a service role of at least 0 or, when `strict`, above 0.
bool datasync_lumenquill_isSyncEnabled(bool strict);

/// The value of the header "x-clientid": client id, "-" and version.
const char* datasync_lumenquill_getClientId(void);

/// The service's address, such as "https://example.org/datasync/". There is no default: without one no request starts.
void datasync_lumenquill_setBaseUrl(const char* url);

/// Replaces the key of DATASYNC_ENCODING_SCRAMBLED, which all of a reader's devices must share. An empty key restores
/// the default.
void datasync_lumenquill_setScrambleKey(const char* key);

/// Names the preferences file and reads the device id from it. Only the first call counts.
bool datasync_lumenquill_loadPreferences(const char* path);
void datasync_lumenquill_savePreferences(void);

/// Stores the id in lower case and saves the preferences.
void datasync_lumenquill_setDeviceId(const char* id);
const char* datasync_lumenquill_getDeviceId(void);

/// Asked for a device id while there is none. The text goes back to the release callback once it has been copied.
void datasync_lumenquill_setGetDeviceIdCallback(bool (*callback)(char** id));
void datasync_lumenquill_setReleaseDeviceIdCallback(void (*callback)(char* id));

void datasync_lumenquill_setLogCallback(void (*callback)(const char* line));

/// What became of a saved file of the client's (settings, places, bookmarks) that could not be read as it stood.
typedef enum datasync_FileTrouble {
    /// Damaged and set aside at `path` (`<file>.damaged`, or `.damaged-2` and on after it); what it held came from its
    /// previous good copy.
    DATASYNC_FILE_RECOVERED = 1,
    /// Damaged and set aside, with no good copy before it: what it held is not read.
    DATASYNC_FILE_LOST = 2,
    /// The system would not read it, for the reason `error` (an `errno`). It is left as it is and not written over.
    DATASYNC_FILE_UNREADABLE = 3,
} datasync_FileTrouble;

/// Called on the client's thread as each file is read; the path is valid only during the call. Null stops it.
void datasync_lumenquill_setFileTroubleCallback(void (*callback)(const char* path, int trouble, int error));

#ifdef __cplusplus
}
#endif
