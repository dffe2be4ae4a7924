#include "sync/host.h"

#include "store/files.h"
#include "store/json.h"

namespace datasync {
namespace {

constexpr std::string_view defaultScrambleKey = "ujzde8gx;d6ncf10epf91d,ho;d,;zdoc9is0j8h,t9lg;,mxg9e,dn5"
                                                "81u3;3xtplpf,t75v2seh60kvj50ce9,uvw5;3efr4edt,2sywb3wkh5";

} // namespace

std::string Host::clientId() const {
    if (!clientInfo || !clientInfo->clientId || !clientInfo->version)
        return {};
    return std::string(clientInfo->clientId) + '-' + clientInfo->version;
}

void Host::setBaseUrl(std::string url) {
    if (!url.empty() && !url.ends_with('/'))
        url += '/';
    baseUrl_ = std::move(url);
}

std::string_view Host::scrambleKey() const {
    return scrambleKey_.empty() ? defaultScrambleKey : scrambleKey_;
}

const std::string& Host::deviceId() {
    char* id = nullptr;
    if (deviceId_.empty() && slots.getDeviceId && slots.getDeviceId(&id) && id) {
        setDeviceId(id);
        notify(slots.releaseDeviceId, id);
    }
    return deviceId_;
}

void Host::setDeviceId(std::string id) {
    for (char& c : id) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    deviceId_ = std::move(id);
    savePreferences();
}

bool Host::loadPreferences(const std::filesystem::path& file) {
    if (preferencesFile_)
        return false;
    preferencesFile_ = file;
    try {
        const json::Value preferences = json::parse(readFile(file).value_or(""));
        deviceId_ = json::required<std::string>(json::as<json::Object>(preferences), "deviceId");
        return true;
    } catch (const json::MalformedJson&) {
        return false;
    }
}

void Host::savePreferences() const {
    if (preferencesFile_)
        replaceFile(*preferencesFile_, json::Value(json::Object{{"deviceId", json::Value(deviceId_)}}).serialize());
}

} // namespace datasync
