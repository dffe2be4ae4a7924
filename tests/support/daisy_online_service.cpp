#include "support/daisy_online_service.h"

#include <algorithm>
#include <cctype>

namespace test {

namespace {

const std::string daisyNamespace = R"( xmlns="http://www.daisy.org/ns/daisy-online/")";

std::string escaped(const std::string& text) {
    std::string markup;
    markup.reserve(text.size());
    for (const char letter : text) {
        switch (letter) {
        case '&':
            markup += "&amp;";
            break;
        case '<':
            markup += "&lt;";
            break;
        case '>':
            markup += "&gt;";
            break;
        case '"':
            markup += "&quot;";
            break;
        default:
            markup += letter;
        }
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

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char letter) { return std::tolower(letter); });
    return text;
}

/// A text/xml body is UTF-8 where its Content-Type or its XML declaration says so, and US-ASCII otherwise.
bool declaresUtf8(const HttpRequest& request) {
    const std::string type = lowered(request.header("Content-Type"));
    const std::size_t charset = type.find("charset=");
    if (charset != std::string::npos)
        return type.find("utf-8", charset) != std::string::npos;
    const std::string declaration = lowered(request.body.substr(0, request.body.find("?>")));
    return declaration.starts_with("<?xml") && declaration.find("encoding=\"utf-8\"") != std::string::npos;
}

/// The request as a strict server reads it: every byte that US-ASCII lacks becomes a replacement character.
HttpRequest asReadStrictly(HttpRequest request) {
    if (declaresUtf8(request))
        return request;
    std::string ascii;
    for (const char letter : request.body)
        ascii += static_cast<unsigned char>(letter) < 0x80 ? std::string(1, letter) : "\xEF\xBF\xBD";
    request.body = std::move(ascii);
    return request;
}

constexpr char searchQuestion[] = "search";
constexpr char titleQuestion[] = "title";
constexpr char authorQuestion[] = "author";
constexpr char choiceQuestion[] = "searchBy";
/// The list that answers a search by title is named by the search's text, in hexadecimal, after this.
constexpr char foundPrefix[] = "found-";
/// The one list that answers every search of a service that asks what to search by.
constexpr char resultsList[] = "results";

std::string titleOf(const std::string&, const DaisyOnlineService::Item& item) {
    return item.title;
}

std::string authorOf(const std::string& id, const DaisyOnlineService::Item& item) {
    return item.author.empty() ? "Author of " + id : item.author;
}

std::string hexOf(const std::string& text) {
    std::string hex;
    for (const unsigned char letter : text) {
        constexpr char digits[] = "0123456789abcdef";
        hex += {digits[letter / 16], digits[letter % 16]};
    }
    return hex;
}

std::string fromHex(const std::string& hex) {
    std::string text;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        text += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return text;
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
                         element("dc:format", item.format) + element("dc:creator", escaped(authorOf(id, item))) +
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

std::size_t DaisyOnlineService::openSessions() const {
    const std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::size_t DaisyOnlineService::sessionsLoggedOff() const {
    const std::lock_guard lock(mutex_);
    return loggedOff_;
}

bool DaisyOnlineService::hasSession(const std::string& session) const {
    const std::lock_guard lock(mutex_);
    return sessions_.contains(session);
}

HttpReply DaisyOnlineService::usualReply(const HttpRequest& sent) {
    const HttpRequest request = asReadStrictly(sent);
    const std::string operation = operationOf(request);
    if (operation == "logOn")
        return logOn(request);
    const std::string session = request.cookie("session");
    if (!hasSession(session))
        return soap::fault("noActiveSession");
    if (operation == "getServiceAttributes")
        return soap::response(operation, serviceAttributes());
    if (operation == "getContentList")
        return contentList(request);
    if (operation == "getQuestions")
        return questions(request);
    if (operation == "logOff")
        return logOff(session);
    if (operation == "setReadingSystemAttributes")
        return soap::result(operation, true);
    return contentReply(operation, argument(request, "contentID"), session);
}

HttpReply DaisyOnlineService::logOn(const HttpRequest& request) {
    const bool accepted = argument(request, "password") == escaped(password);
    HttpReply reply = soap::result("logOn", accepted);
    if (accepted) {
        const std::lock_guard lock(mutex_);
        const std::string session = "ticket-" + std::to_string(++sessionCount_);
        sessions_[session];
        reply.headers.emplace_back("Set-Cookie", "session=" + session + "; Path=/");
    }
    return reply;
}

HttpReply DaisyOnlineService::logOff(const std::string& session) {
    const std::lock_guard lock(mutex_);
    sessions_.erase(session);
    ++loggedOff_;
    return soap::result("logOff", true);
}

HttpReply DaisyOnlineService::contentList(const HttpRequest& request) const {
    const std::string listId = argument(request, "id");
    const std::vector<std::string> ids = listed(listId, request.cookie("session"));
    const int total = static_cast<int>(ids.size());
    const int first = std::stoi(argument(request, "firstItem"));
    const int last = std::stoi(argument(request, "lastItem"));
    soap::Pairs page;
    // A range that runs past the end of the list gets none of it, only the list's size.
    if (first >= 0 && first < total && last < total) {
        for (int index = first; index <= (last < 0 ? total - 1 : last); ++index)
            page.emplace_back(ids.at(index), items.at(ids.at(index)).title);
    }
    return soap::contentList(listId, total, page);
}

std::vector<std::string> DaisyOnlineService::listed(const std::string& listId, const std::string& session) const {
    if (searchesByChoice && listId == resultsList) {
        const std::lock_guard lock(mutex_);
        return results_.contains(session) ? results_.at(session) : std::vector<std::string>();
    }
    if (!listId.starts_with(foundPrefix))
        return lists.contains(listId) ? lists.at(listId) : std::vector<std::string>();
    return found(fromHex(listId.substr(std::string_view(foundPrefix).size())), titleOf);
}

std::vector<std::string> DaisyOnlineService::found(const std::string& words,
                                                   std::string (*field)(const std::string&, const Item&)) const {
    std::vector<std::string> ids;
    for (const auto& [id, item] : items) {
        if (lowered(escaped(field(id, item))).find(lowered(words)) != std::string::npos)
            ids.push_back(id);
    }
    return ids;
}

HttpReply DaisyOnlineService::questions(const HttpRequest& request) {
    const std::string questionId = between(request.body, " questionID=\"", '"');
    const std::string value = between(request.body, " value=\"", '"');
    const bool hasValue = request.body.find(" value=\"") != std::string::npos;
    if (questionId == searchQuestion && hasValue)
        return soap::fault("invalidParameter", "The question id search is reserved, and takes no value");
    if (const auto answer = answers.find(userResponse(request)); answer != answers.end())
        return answer->second;
    if (!searchesByChoice) {
        if (questionId == searchQuestion)
            return soap::form({{titleQuestion, "Words of the title"}});
        if (questionId == titleQuestion && !value.empty())
            return soap::listReference(foundPrefix + hexOf(lowered(value)));
        return soap::fault("invalidParameter", "No such question");
    }
    if (questionId == searchQuestion)
        return soap::menu(choiceQuestion, "What do you want to search by?",
                          {{"byAuthor", "By author"}, {"byTitle", "By title"}});
    if (questionId == choiceQuestion && value == "byAuthor")
        return soap::form({{authorQuestion, "Name of the author"}});
    if (questionId == choiceQuestion && value == "byTitle")
        return soap::form({{titleQuestion, "Words of the title"}});
    if ((questionId == authorQuestion || questionId == titleQuestion) && !value.empty()) {
        std::vector<std::string> ids = found(value, questionId == titleQuestion ? titleOf : authorOf);
        const std::lock_guard lock(mutex_);
        results_[request.cookie("session")] = std::move(ids);
        return soap::listReference(resultsList);
    }
    return soap::fault("invalidParameter", "No such question");
}

HttpReply DaisyOnlineService::contentReply(const std::string& operation, const std::string& contentId,
                                           const std::string& session) {
    if (!items.contains(contentId))
        return soap::fault("invalidParameter", "No such item");
    const Item& item = items.at(contentId);
    if (operation == "getContentMetadata") {
        const std::lock_guard lock(mutex_);
        sessions_[session].insert(contentId);
        return soap::response(operation, metadataOf(contentId, item));
    }
    if (operation == "issueContent") {
        const std::lock_guard lock(mutex_);
        if (!sessions_[session].contains(contentId))
            return soap::fault("invalidOperation", "Metadata for content has not been requested");
    }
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
    if (!hasSession(request.cookie("session")))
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
