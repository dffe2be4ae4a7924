#include "sync/service.h"

#include "store/percent_encoding.h"
#include "sync/replies.h"

namespace datasync {
namespace {

/// Owned by the host from when it accepts a request until it calls requestCompletion.
struct RequestContext {
    std::function<bool(int status, std::string_view body)> handle;
    std::function<void()> done;
};

bool requestCompletion(int status, void*, int, const char* body, int bodyLength, void* context, int) {
    const std::unique_ptr<RequestContext> request(static_cast<RequestContext*>(context));
    const std::string_view bytes = body && bodyLength > 0 ? std::string_view(body, bodyLength) : "";
    const bool applied = request->handle(status, bytes.substr(0, bytes.find('\0')));
    if (request->done)
        request->done();
    return applied;
}

/// No escaping keeps these from meaning another place in an address.
bool isAddressable(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

std::string pathSegment(const std::string& name) {
    const auto changesTheAddress = [](unsigned char byte) {
        return byte <= ' ' || byte > '~' || std::string_view("/?#%\\\"<>[]^`{|}").find(byte) != std::string_view::npos;
    };
    return percentEncode(name, changesTheAddress) + '/';
}

} // namespace

Route Service::then(std::function<void()> done) const {
    const auto askContext = host_.callbacks ? host_.callbacks->_onRequestContext : nullptr;
    return {host_.httpFunction(), askContext ? askContext() : nullptr, std::move(done)};
}

bool Service::sync(SettingStore& store, const std::string& group, const std::string& name, Route route) {
    if (!canSend(route) || !isAddressable(group) || !isAddressable(name))
        return false;
    const auto settings = store.getOrCreateGroup(group);
    const auto setting = settings->getSetting(name);
    const bool isDelete = setting && setting->deleted;
    const bool isUpload = setting && setting->dirty && !isDelete;
    const SettingRequest request{setting, settings, name, isDelete, EditClock::current(), generalStore_};

    const char* method = isDelete ? "DELETE" : isUpload ? "POST" : "GET";
    const std::string body = isUpload ? setting->toJSON(Setting::Form::Upload).serialize() : "";
    const auto handle = [request](int status, std::string_view reply) {
        return handleSettingReply(status, reply, request);
    };
    return send(method, pathSegment(group) + pathSegment(name), body, handle, std::move(route));
}

bool Service::syncSetting(const std::string& group, const std::string& name) {
    host_.log("About to sync group: " + group + " name: " + name);
    return sync(*generalStore_, group, name, {.http = host_.httpFunction()});
}

bool Service::fetchMeta(SettingStore& store, const std::string& group, Route route) {
    if (!canSend(route) || !isAddressable(group))
        return false;
    const auto settings = store.getOrCreateGroup(group);
    const MetaRequest request{settings, settings->takeListBaseline()};
    const auto handle = [request](int status, std::string_view reply) {
        return handleMetaListReply(status, reply, request);
    };
    return send("GET", pathSegment(group), "", handle, std::move(route));
}

bool Service::canSend(const Route& route) const {
    if (!route.http)
        host_.log("Warning callback for HTTP not set! Failing!");
    return route.http && !host_.baseUrl().empty();
}

bool Service::send(const char* method, const std::string& path, const std::string& body, ReplyHandler handle,
                   Route route) {
    const std::string url = host_.baseUrl() + "setting/" + path;
    const std::string deviceHeader = "x-deviceid: " + host_.deviceId();
    const std::string clientHeader = "x-clientid: " + host_.clientId();
    const char* const headers[] = {"Content-Type: application/json", deviceHeader.c_str(), clientHeader.c_str()};

    host_.log("About to initiate http request.");
    auto* context = new RequestContext{std::move(handle), std::move(route.done)};
    if (route.http(method, url.c_str(), headers, std::size(headers), body.empty() ? nullptr : body.c_str(),
                   static_cast<int>(body.size()), route.hostContext, requestCompletion, context))
        return true;
    delete context;
    host_.log("Failed to initiate httpRequest");
    return false;
}

} // namespace datasync
