#include "support/daisy_online_service.h"

namespace test {

namespace {

const std::string daisyNamespace = R"( xmlns="http://www.daisy.org/ns/daisy-online/")";

std::string escaped(const std::string& text) {
    std::string markup;
    for (const char letter : text) {
        const std::map<char, std::string> entities{{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};
        markup += entities.contains(letter) ? entities.at(letter) : std::string(1, letter);
    }
    return markup;
}

std::string element(const std::string& name, const std::string& content, const soap::Pairs& attributes = {}) {
    std::string markup = '<' + name;
    for (const auto& [key, value] : attributes)
        markup += ' ' + key + "=\"" + escaped(value) + '"';
    return markup + '>' + content + "</" + name + '>';
}

std::string label(const std::string& text) {
    return element("label", element("text", escaped(text)), {{"xml:lang", "en"}});
}

std::string labelled(const std::string& name, const soap::Pairs& entries, const std::string& before = {}) {
    std::string markup;
    for (const auto& [id, text] : entries)
        markup += element(name, before + label(text), {{"id", id}});
    return markup;
}

HttpReply questions(const std::string& content) {
    return soap::response("getQuestions", element("questions", content));
}

std::string between(const std::string& text, const std::string& opening, char closing) {
    const auto found = text.find(opening);
    if (found == std::string::npos)
        return {};
    const auto start = found + opening.size();
    return text.substr(start, text.find(closing, start) - start);
}

/// The text of an element of the request, still escaped.
std::string argument(const HttpRequest& request, const std::string& name) {
    const std::string plain = between(request.body, '<' + name + '>', '<');
    return plain.empty() ? between(request.body, '<' + name + daisyNamespace + '>', '<') : plain;
}

std::string operationOf(const HttpRequest& request) {
    return between(request.header("SOAPAction"), "\"/", '"');
}

std::string userResponse(const HttpRequest& request) {
    return between(request.body, " questionID=\"", '"') + '=' + between(request.body, " value=\"", '"');
}

std::string serviceAttributes() {
    return element("serviceAttributes",
                   element("service", label("The Daily Service"), {{"id", "daily"}}) +
                       element("supportedContentSelectionMethods", element("method", "BROWSE")) +
                       element("supportsServerSideBack", "false") + element("supportsSearch", "true") +
                       element("supportedUplinkAudioCodecs", "") + element("supportsAudioLabels", "false") +
                       element("supportedOptionalOperations", element("operation", "DYNAMIC_MENUS")));
}

std::string metadataOf(const std::string& id, const DaisyOnlineService::Item& item) {
    std::string fields = element("dc:title", escaped(item.title)) + element("dc:identifier", escaped("urn:" + id)) +
                         element("dc:format", item.format) + element("dc:creator", escaped("Author of " + id)) +
                         element("size", std::to_string(item.size));
    for (const auto& [name, content] : item.meta)
        fields += element("meta", "", {{"name", name}, {"content", content}});
    return element("contentMetadata", element("metadata", fields, {{"xmlns:dc", "http://purl.org/dc/elements/1.1/"}}),
                   {{"category", item.category}, {"requiresReturn", "true"}});
}

} // namespace

namespace soap {

HttpReply envelope(const std::string& body) {
    HttpReply reply;
    reply.body =
        element("s:Envelope", element("s:Body", body), {{"xmlns:s", "http://schemas.xmlsoap.org/soap/envelope/"}});
    reply.headers = {{"Content-Type", "text/xml"}};
    return reply;
}

HttpReply response(const std::string& operation, const std::string& content) {
    return envelope('<' + operation + "Response" + daisyNamespace + '>' + content + "</" + operation + "Response>");
}

HttpReply result(const std::string& operation, bool value) {
    return response(operation, element(operation + "Result", value ? "true" : "false"));
}

HttpReply fault(const std::string& kind, const std::string& text) {
    HttpReply reply = envelope(element("s:Fault", element("faultcode", "s:Server") + element("faultstring", text) +
                                                      element("detail", '<' + kind + "Fault" + daisyNamespace + "/>")));
    reply.status = 500;
    return reply;
}

HttpReply contentList(const std::string& id, int total, const Pairs& items) {
    return response("getContentList", element("contentList", label(id) + labelled("contentItem", items),
                                              {{"id", id}, {"totalItems", std::to_string(total)}}));
}

HttpReply menu(const std::string& id, const std::string& text, const Pairs& choices) {
    return questions(
        element("multipleChoiceQuestion", label(text) + element("choices", labelled("choice", choices)), {{"id", id}}));
}

HttpReply form(const Pairs& inputs) {
    const std::string types = element("inputTypes", element("input", "", {{"type", "TEXT_ALPHANUMERIC"}}));
    return questions(labelled("inputQuestion", inputs, types));
}

HttpReply listReference(const std::string& listId) {
    return questions(element("contentListRef", listId));
}

HttpReply notice(const std::string& text) {
    return questions(label(text));
}

} // namespace soap

DaisyOnlineService::DaisyOnlineService() {
    server.on("GET", "/files", [this](const HttpRequest& request) { return file(request); });
    server.on("POST", "/service", [this](const HttpRequest& request) {
        std::unique_lock lock(mutex_);
        const auto handler = overrides_[operationOf(request)];
        lock.unlock();
        const auto reply = handler ? handler(request) : std::nullopt;
        return reply ? *reply : usualReply(request);
    });
}

void DaisyOnlineService::addList(const std::string& listId, int count) {
    for (int index = 0; index < count; ++index) {
        const std::string id = listId + std::to_string(index);
        items[id] = {"Book " + std::to_string(index)};
        lists[listId].push_back(id);
    }
}

void DaisyOnlineService::on(const std::string& operation,
                            std::function<std::optional<HttpReply>(const HttpRequest&)> handler) {
    const std::lock_guard lock(mutex_);
    overrides_[operation] = std::move(handler);
}

void DaisyOnlineService::on(const std::string& operation, const HttpReply& reply) {
    on(operation, [reply](const HttpRequest&) { return reply; });
}

void DaisyOnlineService::loseSessions() {
    const std::lock_guard lock(mutex_);
    sessions_.clear();
}

bool DaisyOnlineService::hasSession(const HttpRequest& request) {
    const std::lock_guard lock(mutex_);
    return sessions_.contains(request.cookie("session"));
}

HttpReply DaisyOnlineService::usualReply(const HttpRequest& request) {
    const std::string operation = operationOf(request);
    if (operation == "logOn")
        return logOn(request);
    if (!hasSession(request))
        return soap::fault("noActiveSession");
    if (operation == "getServiceAttributes")
        return soap::response(operation, serviceAttributes());
    if (operation == "getContentList")
        return contentList(request);
    if (operation == "getQuestions") {
        const auto answer = answers.find(userResponse(request));
        return answer == answers.end() ? soap::fault("invalidParameter", "No such question") : answer->second;
    }
    if (operation == "logOff" || operation == "setReadingSystemAttributes")
        return soap::result(operation, true);
    return contentReply(operation, argument(request, "contentID"));
}

HttpReply DaisyOnlineService::logOn(const HttpRequest& request) {
    const bool accepted = argument(request, "password") == escaped(password);
    HttpReply reply = soap::result("logOn", accepted);
    if (accepted) {
        const std::lock_guard lock(mutex_);
        const std::string session = "ticket-" + std::to_string(++sessionCount_);
        sessions_.insert(session);
        reply.headers.emplace_back("Set-Cookie", "session=" + session + "; Path=/");
    }
    return reply;
}

HttpReply DaisyOnlineService::contentList(const HttpRequest& request) const {
    const std::string listId = argument(request, "id");
    const auto ids = lists.contains(listId) ? lists.at(listId) : std::vector<std::string>();
    const int total = static_cast<int>(ids.size());
    const int last = std::stoi(argument(request, "lastItem"));
    soap::Pairs page;
    for (int index = std::stoi(argument(request, "firstItem")); index < total && (last < 0 || index <= last); ++index)
        page.emplace_back(ids.at(index), items.at(ids.at(index)).title);
    return soap::contentList(listId, total, page);
}

HttpReply DaisyOnlineService::contentReply(const std::string& operation, const std::string& contentId) const {
    if (!items.contains(contentId))
        return soap::fault("invalidParameter", "No such item");
    const Item& item = items.at(contentId);
    if (operation == "getContentMetadata")
        return soap::response(operation, metadataOf(contentId, item));
    if (operation != "getContentResources")
        return soap::result(operation, true);

    std::string list;
    for (int index = 0; const Resource& resource : item.resources) {
        const std::string ownUri = server.url("/files?item=" + contentId + "&index=" + std::to_string(index++));
        list += element("resource", "",
                        {{"uri", resource.uri.empty() ? ownUri : resource.uri},
                         {"mimeType", resource.mimeType},
                         {"size", std::to_string(resource.content.size())},
                         {"localURI", resource.localUri}});
    }
    return soap::response(operation, element("resources", list, {{"returnBy", item.returnBy}}));
}

HttpReply DaisyOnlineService::file(const HttpRequest& request) {
    if (!hasSession(request))
        return HttpReply::withStatus(403);
    const Item& item = items.at(request.parameter("item"));
    return HttpReply::withStatus(200, item.resources.at(std::stoul(request.parameter("index"))).content);
}

std::string DaisyOnlineService::summaryOf(const HttpRequest& request) {
    std::string summary = operationOf(request);
    if (summary == "getQuestions")
        return summary + ' ' + userResponse(request);
    for (const char* name : {"username", "contentID", "id", "firstItem", "lastItem"}) {
        if (const std::string value = argument(request, name); !value.empty())
            summary += ' ' + value;
    }
    return summary;
}

std::vector<std::string> DaisyOnlineService::calls(const std::string& prefix) const {
    std::vector<std::string> summaries;
    for (const HttpRequest& request : server.requests("/service")) {
        if (std::string summary = summaryOf(request); summary.starts_with(prefix))
            summaries.push_back(std::move(summary));
    }
    return summaries;
}

} // namespace test
