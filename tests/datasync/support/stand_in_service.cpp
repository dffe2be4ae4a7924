#include "datasync/support/stand_in_service.h"

#include "store/timestamp.h"
#include "support/folders.h"

#include <algorithm>

namespace json = datasync::json;

namespace test {
namespace {

StandInService* current = nullptr;

bool onHttpRequest(const char* method, const char* url, const char* const* headers, int headerCount, const char* body,
                   int bodyLength, void*, datasync_HttpCompletion completion, void* context) {
    const std::string prefix = std::string(StandInService::baseUrl) + "setting/";
    if (!std::string_view(url).starts_with(prefix))
        throw std::runtime_error(std::string("unexpected address ") + url);
    if (current->refusing)
        return false;
    const std::string path = url + prefix.size();
    current->waiting.push_back(
        {method, path, {headers, headers + headerCount}, {body, body + bodyLength}, completion, context});
    current->seen.push_back(method + (' ' + path));
    return true;
}

double typeOf(const json::Object& upload) {
    const json::Value& data = upload.at("data");
    return data.is<std::string>() ? 0 : data.is<double>() ? 1 : upload.contains("type") ? 5 : 4;
}

std::string listOf(const json::Object& group) {
    json::Object list;
    for (const auto& [name, stored] : group)
        list.emplace(name, json::Object{{"revision", stored.get("setting").get("revision")}});
    return list.empty() ? "[]" : json::Value(list).serialize();
}

} // namespace

StandInService::StandInService(std::filesystem::path stateFile) : stateFile_(std::move(stateFile)) {
    if (!exists(stateFile_))
        writeFile(stateFile_, "{}");
    current = this;
}

StandInService::~StandInService() {
    failAll();
}

const datasync_Callbacks* StandInService::callbacks() {
    static constexpr datasync_Callbacks table{._onHttpRequest = onHttpRequest};
    return &table;
}

StandInService::Reply StandInService::serve(const Request& request) {
    json::Value state = json::parse(readFile(stateFile_));
    const std::size_t slash = request.path.find('/');
    auto& group = state.get<json::Object>().try_emplace(request.path.substr(0, slash), json::Object()).first->second;
    const std::string name = request.path.substr(slash + 1);
    if (name.empty())
        return {200, listOf(group.get<json::Object>())};
    const Reply reply = serve(request, group.get<json::Object>(), name.substr(0, name.size() - 1));
    writeFile(stateFile_, state.serialize());
    return reply;
}

StandInService::Reply StandInService::serve(const Request& request, json::Object& group, const std::string& name) {
    if (request.method == "DELETE") {
        group.erase(name);
        return {200, "{}"};
    }
    if (request.method == "POST") {
        const auto upload = json::parse(request.body).get<json::Object>();
        const json::Object setting{{"data", upload.at("data")},
                                   {"revision", json::Value(upload.at("revision").get<double>() + 1)},
                                   {"change", json::Value(datasync::formatTimestamp(datasync::now()))}};
        group[name] = json::Value(
            json::Object{{"setting", json::Value(setting)}, {"type", json::Value(typeOf(upload))}, {"default", {}}});
    }
    return group.contains(name) ? Reply{200, group[name].serialize()} : Reply{404};
}

StandInService::Request StandInService::take(std::string_view path) {
    const auto found =
        std::ranges::find_if(waiting, [&](const Request& request) { return request.path.starts_with(path); });
    if (found == waiting.end())
        throw std::runtime_error("no request is waiting for " + std::string(path));
    Request request = std::move(*found);
    waiting.erase(found);
    return request;
}

bool StandInService::deliver(const Request& request, const Reply& reply) {
    return request.completion(reply.status, nullptr, 0, reply.body.data(), reply.body.size(), request.context, 0);
}

void StandInService::answerAll() {
    while (!waiting.empty()) {
        const Request request = take();
        deliver(request, serve(request));
    }
}

void StandInService::failAll() {
    failAll(Reply{});
}

void StandInService::failAll(const Reply& reply) {
    while (!waiting.empty())
        deliver(take(), reply);
}

} // namespace test
