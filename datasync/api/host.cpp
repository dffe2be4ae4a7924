#include <datasync/host.h>

#include "api/c_text.h"
#include "store/files.h"
#include "sync/client.h"

using namespace datasync;

void datasync_lumenquill_setCallbacks(const datasync_Callbacks* callbacks) {
    client().host.callbacks = callbacks;
}

void datasync_lumenquill_setClientInfo(ClientInfo* info) {
    client().host.clientInfo = info;
}

bool datasync_lumenquill_setOrganisationUser(bool isOrganisationUser) {
    ClientInfo* info = client().host.clientInfo;
    if (info)
        info->isOrganisationUser = isOrganisationUser;
    return info != nullptr;
}

bool datasync_lumenquill_isSyncEnabled(bool strict) {
    return strict ? client().host.syncEnabled() : client().host.syncAllowed();
}

const char* datasync_lumenquill_getClientId() {
    static std::string buffer;
    return lendToHost(buffer, client().host.clientId());
}

void datasync_lumenquill_setBaseUrl(const char* url) {
    client().host.setBaseUrl(fromHost(url));
}

void datasync_lumenquill_setScrambleKey(const char* key) {
    client().host.setScrambleKey(fromHost(key));
}

bool datasync_lumenquill_loadPreferences(const char* path) {
    return client().host.loadPreferences(fromHost(path));
}

void datasync_lumenquill_savePreferences() {
    client().host.savePreferences();
}

void datasync_lumenquill_setDeviceId(const char* id) {
    client().host.setDeviceId(fromHost(id));
}

const char* datasync_lumenquill_getDeviceId() {
    static std::string buffer;
    return lendToHost(buffer, client().host.deviceId());
}

void datasync_lumenquill_setGetDeviceIdCallback(bool (*callback)(char**)) {
    client().host.slots.getDeviceId = callback;
}

void datasync_lumenquill_setReleaseDeviceIdCallback(void (*callback)(char*)) {
    client().host.slots.releaseDeviceId = callback;
}

void datasync_lumenquill_setLogCallback(void (*callback)(const char*)) {
    client().host.slots.log = callback;
}

void datasync_lumenquill_setFileTroubleCallback(void (*callback)(const char* path, int trouble, int error)) {
    static_assert(DATASYNC_FILE_RECOVERED == int(datasync::FileTrouble::Recovered) &&
                  DATASYNC_FILE_LOST == int(datasync::FileTrouble::Lost) &&
                  DATASYNC_FILE_UNREADABLE == int(datasync::FileTrouble::Unreadable));
    if (!callback)
        return datasync::setFileTroubleReporter(nullptr);
    datasync::setFileTroubleReporter([callback](const std::filesystem::path& file, datasync::FileTrouble trouble,
                                                int error) { callback(file.c_str(), int(trouble), error); });
}
