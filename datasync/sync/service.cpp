#include "sync/service.h"

#include "sync/replies.h"

#include <lq/percent_escape.h>

#include <string_view>

namespace datasync {
namespace {

constexpr int notFound = 404;

/// Owned by the host from when it accepts a request until it calls requestCompletion.
struct RequestContext {
    std::function<bool(int status, std::string_view body)> handle;
    /// The service's own account of the reply, which gives what is to run after the caller's follow-up.
    std::function<std::function<void()>(int status, bool applied)> settle;
    std::function<void()> done;
};

bool requestCompletion(int status, void*, int, const char* body, int bodyLength, void* context, int) {
    const std::unique_ptr<RequestContext> request(static_cast<RequestContext*>(context));
    const std::string_view bytes = body && bodyLength > 0 ? std::string_view(body, bodyLength) : "";
    const bool applied = request->handle(status, bytes.substr(0, bytes.find('\0')));
    const std::function<void()> afterwards = request->settle(status, applied);
    if (request->done)
        request->done();
    afterwards();
    return applied;
}

/// No escaping keeps these from meaning another place in an address.
bool isAddressable(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

std::string pathSegment(const std::string& name) {
    const auto standsForItself = [](unsigned char byte) {
        return byte > ' ' && byte <= '~' &&
               std::string_view("/?#%\\\"<>[]^`{|}").find(static_cast<char>(byte)) == std::string_view::npos;
    };
    return lq::percentEscaped(name, standsForItself) + '/';
}

} // namespace

Route Service::then(std::function<void()> done) const {
    const auto askContext = host_.callbacks ? host_.callbacks->_onRequestContext : nullptr;
    return {host_.httpFunction(), askContext ? askContext() : nullptr, std::move(done), true};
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
    const SettingKey key{&store, group, name};
    if (const auto found = inFlight_.find(key); route.mayJoin && found != inFlight_.end()) {
        // Sent again, it would say the same, and its reply would change nothing.
        InFlight& carrier = *found->second;
        if (carrier.group == settings && carrier.method == method && (!setting || setting->lastEdit <= carrier.sent)) {
            if (route.done)
                carrier.joined.push_back(std::move(route.done));
            return true;
        }
    }
    const std::string body = isUpload ? setting->toJSON(Setting::Form::Upload).serialize() : "";
    const auto handle = [request](int status, std::string_view reply) {
        return handleSettingReply(status, reply, request);
    };
    return send(method, pathSegment(group) + pathSegment(name), body, handle, std::move(route),
                InFlight{settings, method, request.sent}, key);
}

bool Service::syncSetting(const std::string& group, const std::string& name) {
    host_.log("About to sync group: " + group + " name: " + name);
    return sync(*generalStore_, group, name, {.http = host_.httpFunction(), .mayJoin = true});
}

bool Service::fetchMeta(SettingStore& store, const std::string& group, Route route) {
    if (!canSend(route) || !isAddressable(group))
        return false;
    const auto settings = store.getOrCreateGroup(group);
    const MetaRequest request{settings, settings->takeListBaseline()};
    const auto handle = [request](int status, std::string_view reply) {
        return handleMetaListReply(status, reply, request);
    };
    return send("GET", pathSegment(group), "", handle, std::move(route), {});
}

void Service::collectPending(const SettingStore& store, const std::string& group,
                             const std::function<void(const std::string& name)>& send,
                             std::vector<PendingChange>& pending,
                             const std::function<Time(const std::string& name, const Setting& setting)>& since) const {
    const auto settings = store.getGroup(group);
    if (!settings)
        return;
    for (const std::string& name : settings->dirtyNames()) {
        const Setting& setting = *settings->getSetting(name);
        // A request that left before the last change does not carry it.
        const auto carrier = inFlight_.find({&store, group, name});
        if (carrier != inFlight_.end() && setting.lastEdit <= carrier->second->sent)
            continue;
        pending.push_back(
            {since ? since(name, setting) : setting.changed, setting.lastEdit, [send, name] { send(name); }});
    }
}

bool Service::canSend(const Route& route) const {
    if (!route.http)
        host_.log("Warning callback for HTTP not set! Failing!");
    return route.http && !host_.baseUrl().empty();
}

bool Service::send(const char* method, const std::string& path, const std::string& body, ReplyHandler handle,
                   Route route, InFlight carrier, std::optional<SettingKey> key) {
    const std::string url = host_.baseUrl() + "setting/" + path;
    const std::string deviceHeader = "x-deviceid: " + host_.deviceId();
    const std::string clientHeader = "x-clientid: " + host_.clientId();
    const char* const headers[] = {"Content-Type: application/json", deviceHeader.c_str(), clientHeader.c_str()};

    host_.log("About to initiate http request.");
    const auto request = key ? std::make_shared<InFlight>(std::move(carrier)) : nullptr;
    const auto settle = [this, key, request](int status, bool applied) {
        return finish(key, request, status, applied);
    };
    auto* context = new RequestContext{std::move(handle), settle, std::move(route.done)};
    std::shared_ptr<InFlight> earlier;
    if (key)
        earlier = std::exchange(inFlight_[*key], request);
    if (route.http(method, url.c_str(), headers, std::size(headers), body.empty() ? nullptr : body.c_str(),
                   static_cast<int>(body.size()), route.hostContext, requestCompletion, context))
        return true;
    if (key && earlier)
        inFlight_[*key] = std::move(earlier);
    else if (key)
        inFlight_.erase(*key);
    delete context;
    gap_ = true;
    host_.log("Failed to initiate httpRequest");
    return false;
}

std::function<void()> Service::finish(const std::optional<SettingKey>& key, const std::shared_ptr<InFlight>& request,
                                      int status, bool applied) {
    std::vector<std::function<void()>> joined;
    if (request) {
        if (const auto found = inFlight_.find(*key); found != inFlight_.end() && found->second == request)
            inFlight_.erase(found);
        joined = std::move(request->joined);
    }
    // A 404 that leaves a change waiting is still the service's answer.
    const bool answered = applied || status == notFound;
    const bool gapEnded = answered && std::exchange(gap_, false);
    gap_ = gap_ || !answered;
    return [this, joined = std::move(joined), gapEnded] {
        for (const auto& follow : joined)
            follow();
        if (gapEnded && onAnswerAfterGap)
            onAnswerAfterGap();
    };
}

} // namespace datasync
