#include "app/library/sync_service.h"

#include "app/support/running_app.h"

namespace test {

SyncService::SyncService() {
    for (const char* method : {"GET", "POST"})
        server_.on(method, "/setting/*", [this](const HttpRequest& request) { return answer(request); });
}

HttpReply SyncService::answer(const HttpRequest& request) {
    const std::scoped_lock lock(mutex_);
    HttpReply answer = reply(request);
    answer.gate = held_;
    return answer;
}

void SyncService::holdReplies(std::shared_ptr<Gate> gate) {
    const std::scoped_lock lock(mutex_);
    held_ = std::move(gate);
}

HttpReply SyncService::reply(const HttpRequest& request) {
    requests_.push_back(request.path);
    if (request.method == "POST")
        store(request);
    if (settings_.contains(request.path))
        return {settings_[request.path].serialize()};
    picojson::object group;
    for (const auto& [path, stored] : settings_) {
        if (path.starts_with(request.path))
            group.emplace(path.substr(request.path.size(), path.size() - request.path.size() - 1),
                          stored.get("setting"));
    }
    return group.empty() ? HttpReply::withStatus(404) : HttpReply{picojson::value(group).serialize()};
}

std::size_t SyncService::uploadsTo(std::string_view path) {
    const std::scoped_lock lock(mutex_);
    return std::ranges::count_if(uploads_, [&](const std::string& upload) { return upload.starts_with(path); });
}

std::size_t SyncService::requestsTo(std::string_view path) {
    const std::scoped_lock lock(mutex_);
    return std::ranges::count_if(requests_, [&](const std::string& request) { return request.starts_with(path); });
}

void SyncService::store(const HttpRequest& request) {
    uploads_.push_back(request.path);
    picojson::value upload;
    picojson::parse(upload, request.body);
    const picojson::value& data = upload.get("data");
    const double type = data.is<std::string>() ? 0 : data.is<double>() ? 1 : upload.contains("type") ? 5 : 4;
    const picojson::object setting{{"data", data},
                                   {"revision", picojson::value(upload.get("revision").get<double>() + 1)},
                                   {"change", picojson::value(outputOf({"date", "-u", "+%FT%TZ"}))}};
    settings_[request.path] = picojson::value(
        picojson::object{{"setting", picojson::value(setting)}, {"type", picojson::value(type)}, {"default", {}}});
}

} // namespace test
