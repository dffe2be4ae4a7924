#include "api/page_server.h"

#include "foundation/text.h"
#include "platform/loopback_socket.h"

#include <ust/renderer.h>
#include <ust/stream.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace ust {
namespace {

constexpr std::string_view serverError = "HTTP/1.0 500 Internal Server Error\n\n";
constexpr std::string_view forbidden = "HTTP/1.0 403 Forbidden\n\n";

/// The engine's callbacks carry no context, so there is one server for the process.
struct ServerState {
    std::atomic<bool> claimed = false;
    std::atomic<bool> running = false;
    /// The first reply to the command in hand.
    std::optional<std::string> reply;
    /// The engine's worker turns pages too.
    std::mutex pageMutex;
    std::string page;
};

ServerState& state() {
    static ServerState server;
    return server;
}

int appendToPage(int, const void* bytes, std::uint64_t length) {
    const std::string_view text(static_cast<const char*>(bytes), length);
    const std::lock_guard lock(state().pageMutex);
    state().page += text.substr(0, text.find('\0'));
    return 1;
}

void pageServerLoadResource(const char* guid) {
    std::unique_lock lock(state().pageMutex);
    state().page.clear();
    lock.unlock();
    const int stream = ust_stream_newWriteStream();
    ust_reader_renderer_writeGUID(guid, stream);
    ust_stream_destroyStream(stream);
}

void pageServerReply(const char* text) {
    if (!state().reply)
        state().reply = text;
}

/// Whether a host, with or without a port, is this server.
bool isOwnHost(std::string_view host, int port) {
    const std::size_t colon = host.find(':');
    return isOneOf(host.substr(0, colon), {"localhost", "127.0.0.1"}) &&
           (colon == std::string_view::npos || host.substr(colon + 1) == std::to_string(port));
}

bool isOwnAddress(std::string_view address, int port) {
    constexpr int defaultPort = 80;
    const auto parts = tokenize(address, "/");
    return parts.size() >= 3 && parts[0] == "http:" && isOwnHost(parts[2], port) &&
           (contains(parts[2], ":") || port == defaultPort);
}

/// A page of any site can make its reader's browser send a request here, but cannot forge these headers.
bool comesFromThisSite(std::string_view request, int port) {
    const std::string headers = toLower(request);
    return std::ranges::all_of(tokenize(headers, "\n"), [&](std::string_view line) {
        const std::string_view name = line.substr(0, line.find(':'));
        const std::string_view value = trimmed(line.substr(std::min(name.size() + 1, line.size())));
        if (name == "host")
            return isOwnHost(value, port);
        if (name == "origin" || name == "referer")
            return isOwnAddress(value, port);
        return name != "sec-fetch-site" || value == "none" || value == "same-origin";
    });
}

/// The pieces between the request line's slashes. The last is not the path's: it ends at the slash of "HTTP/1.0".
std::vector<std::string> tokensOf(std::string_view request) {
    const auto pieces = tokenize(request.substr(0, request.find('\n')), "/");
    std::vector<std::string> tokens;
    for (std::size_t index = 1; index + 1 < pieces.size(); ++index)
        tokens.push_back(replaceAll(pieces[index], "?", "/"));
    return tokens;
}

std::string response(const std::string& start, const std::string& mediaType, const std::string& body) {
    return "HTTP/1.0 " + start + "\nCache-Control: no-store\nConnection: close\nContent-Type: " + mediaType +
           "\nContent-length: " + std::to_string(body.size()) + "\n\n" + body;
}

std::string pageResponse() {
    const char* reload = "reload";
    ust_reader_js_execute(1, &reload, [](const char*) {});
    const std::lock_guard lock(state().pageMutex);
    return response("200 OK", "text/html", state().page);
}

std::string respond(std::string_view request, int port) {
    if (!comesFromThisSite(request, port))
        return std::string(forbidden);
    std::vector<std::string> tokens = tokensOf(request);
    const bool redirects = tokens.size() < 2 || tokens.front() != "no-redir";
    if (!redirects)
        tokens.erase(tokens.begin());
    if (tokens.size() < 2)
        return tokens.empty() ? std::string(serverError) : pageResponse();

    std::vector<const char*> command;
    for (std::size_t index = 0; index + 1 < tokens.size(); ++index)
        command.push_back(tokens[index].c_str());
    state().reply.reset();
    ust_reader_renderer_setOnLoadResource(pageServerLoadResource);
    if (!ust_reader_js_execute(command.size(), command.data(), pageServerReply) && !state().reply)
        return std::string(serverError);
    const std::string redirection = "302 Found\nLocation: http://localhost:" + std::to_string(port) + "/";
    return response(redirects ? redirection : "200 OK", "text/plain", state().reply.value_or(""));
}

/// Nothing unless all headers arrived, since one that was cut off could be the one that refuses the request.
std::optional<std::string> readRequest(LoopbackSocket& connection) {
    constexpr std::size_t longestRequest = 16384;
    std::string request;
    while (!contains(request, "\n\r\n") && !contains(request, "\n\n")) {
        if (request.size() > longestRequest || !connection.receive(request))
            return std::nullopt;
    }
    return request;
}

} // namespace

bool runPageServer(int port) {
    if (state().claimed.exchange(true))
        return false;
    std::optional<LoopbackSocket> listener = LoopbackSocket::listenAt(port);
    if (listener) {
        ust_stream_setOnOpen([](int) { return true; });
        ust_stream_setOnIsOpen([](int) { return true; });
        ust_stream_setOnWrite(appendToPage);
        state().running = true;
    }
    while (state().running) {
        if (auto connection = listener->accept()) {
            const auto request = readRequest(*connection);
            connection->send(request ? respond(*request, port) : std::string(serverError));
        }
    }
    const bool served = listener.has_value();
    listener.reset();
    state().claimed = false;
    return served;
}

bool stopPageServer() {
    state().running = false;
    return true;
}

} // namespace ust
