#include "account/server_manager.h"

#include "account/identity.h"
#include "library/oauth_utils.h"
#include "platform/configuration.h"
#include "platform/http.h"

#include <picojson.h>

namespace lq::LQServerManager {
namespace {

bool send(const std::string& method, const std::string& url, const std::string& json,
          std::function<void(const HttpResponse&)> done) {
    const std::string token = QIDHelper::retrieveTokenForService(QIDHelper::mainService);
    return !token.empty() &&
           sendHttpRequest(
               {method, url, {{"x-access-token", token}, {"Content-Type", "application/json; charset=UTF-8"}}, json},
               std::move(done));
}

void report(const std::string& path, const std::string& json) {
    if (const std::string base = configuredValue("account", "url"); !base.empty())
        send("POST", base + (base.ends_with('/') ? "" : "/") + path, json, [](const HttpResponse&) {});
}

std::string jsonOf(std::initializer_list<std::pair<const char*, std::string>> members) {
    picojson::object object;
    for (const auto& [name, text] : members)
        object.emplace(name, text);
    return picojson::value(object).serialize();
}

std::string groupNameIn(const std::string& json) {
    picojson::value reply;
    picojson::parse(reply, json);
    if (!reply.is<picojson::array>() || !reply.contains(0) || !reply.get(0).is<picojson::object>())
        return {};
    const picojson::value& name = reply.get(0).get("documentgroupname");
    return name.is<std::string>() ? name.get<std::string>() : "";
}

} // namespace

void registerUserReferenceLibraryLoginWithCP(const LQContentProviderWrap& library) {
    const std::string userName = LQOAuthUtils::readerNameOf(library);
    if (library.id.empty() || userName.empty())
        return g_message("Skpping registering Library Login User Reference as Content Provider was nil.");
    report("userreference", jsonOf({{"category", "library_login"}, {"name", library.id}, {"value", userName}}));
}

void registerFailedBook(const std::string& json) {
    report("contentproviderstats/failedbook", json);
}

void saveVoiceDownloaded() {
    report("usermeta/voicedownloaded", "1");
}

void joinGroup(const std::string& joinUrl, const std::string& inviteCode,
               std::function<void(std::optional<std::string>)> done) {
    const auto answer = [done](const HttpResponse& response) {
        constexpr int created = 201;
        done(response.status == created ? std::optional(groupNameIn(response.body)) : std::nullopt);
    };
    if (!send("POST", joinUrl, jsonOf({{"inviteCode", inviteCode}}), answer))
        done({});
}

void leaveGroup(const std::string& leaveUrl, std::function<void(bool left)> done) {
    if (!send("DELETE", leaveUrl, "", [done](const HttpResponse& response) { done(response.isOk()); }))
        done(false);
}

std::string getServiceRoleType() {
    return QIDHelper::retrieveTokenForService(QIDHelper::mainService).empty() ? "" : "1";
}

} // namespace lq::LQServerManager
