#include "scripted_service.h"

#include "core/deployment.h"

namespace test {

ScriptedService::ScriptedService(const ServiceRow& row) {
    script = row.script(server.url(""));
    bs::Deployment::setValue("mtm_archive_url", server.url("").c_str());
    bs::Deployment::setValue("mtm_catalogue_url", "http://catalogue.example");
    bs::Deployment::setValue("getem_url", server.url("/site/").c_str());
    bs::Deployment::setValue("nalp_api_key", "KEY");
    bs::Deployment::setValue("nass_credential", "app:pw");
    for (const char* method : {"GET", "POST"})
        server.on(method, "*", [this](const HttpRequest& request) { return answer(request); });
}

HttpReply ScriptedService::answer(const HttpRequest& request) {
    const std::lock_guard lock(mutex_);
    const auto isSent = [&](const auto& header) { return request.header(header.first) == header.second; };
    const std::string line = request.method + ' ' + request.target;
    for (std::size_t index = 0; index < script.exchanges.size(); ++index) {
        const Exchange& exchange = script.exchanges[index];
        if (exchange.phase != phase || exchange.request != line || exchange.body != request.body ||
            !std::ranges::all_of(exchange.headers, isSent))
            continue;
        played_.insert(index);
        if (!replacements_.contains(index))
            return exchange.reply;
        const auto [reply, once] = replacements_[index];
        if (once)
            replacements_.erase(index);
        return reply;
    }
    unexpected_.push_back("unexpected: " + line + ' ' + request.body + " Cookie: " + request.header("Cookie"));
    return HttpReply::withStatus(404);
}

void ScriptedService::replace(std::size_t exchange, HttpReply reply, bool once) {
    const std::lock_guard lock(mutex_);
    replacements_[exchange] = {std::move(reply), once};
}

bool ScriptedService::hasPlayed(std::size_t exchange) const {
    const std::lock_guard lock(mutex_);
    return played_.contains(exchange);
}

std::vector<std::string> ScriptedService::deviations() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> found = unexpected_;
    for (std::size_t index = 0; index < script.exchanges.size(); ++index) {
        if (!played_.contains(index))
            found.push_back("missing: " + script.exchanges[index].request);
    }
    return found;
}

} // namespace test
