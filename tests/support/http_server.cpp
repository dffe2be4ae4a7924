#include "support/http_server.h"

#include "support/deflated.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <system_error>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

using namespace std::chrono_literals;

namespace {

std::string lowerCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char letter) { return std::tolower(letter); });
    return text;
}

std::string decoded(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            result += text[i] == '+' ? ' ' : text[i];
        }
    }
    return result;
}

std::string valueIn(const std::string& pairs, char separator, const std::string& name) {
    std::istringstream stream(pairs);
    for (std::string pair; std::getline(stream >> std::ws, pair, separator);) {
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && decoded(pair.substr(0, equals)) == name)
            return pair.substr(equals + 1);
    }
    return {};
}

bool matches(const std::string& pattern, const std::string& path) {
    return pattern.ends_with('*') ? path.starts_with(pattern.substr(0, pattern.size() - 1)) : path == pattern;
}

bool receiveMore(int connection, std::string& buffer) {
    char chunk[16384];
    const ssize_t count = recv(connection, chunk, sizeof chunk, 0);
    if (count > 0)
        buffer.append(chunk, static_cast<std::size_t>(count));
    return count > 0;
}

HttpRequest parseHead(const std::string& head) {
    HttpRequest request;
    std::istringstream stream(head);
    std::string line;
    std::getline(stream >> request.method >> request.target, line);
    const std::size_t mark = request.target.find('?');
    request.path = request.target.substr(0, mark);
    request.query = mark == std::string::npos ? "" : request.target.substr(mark + 1);
    while (std::getline(stream >> std::ws, line, '\r')) {
        const std::size_t colon = line.find(':');
        const std::size_t value = std::min(line.find_first_not_of(' ', colon + 1), line.size());
        request.headers[lowerCase(line.substr(0, colon))] = line.substr(value);
    }
    return request;
}

/// Takes one request from the connection; what follows it stays in `buffer`.
std::optional<HttpRequest> receiveRequest(int connection, std::string& buffer) {
    const std::string blankLine = "\r\n\r\n";
    while (buffer.find(blankLine) == std::string::npos) {
        if (!receiveMore(connection, buffer))
            return std::nullopt;
    }
    const std::size_t bodyStart = buffer.find(blankLine) + blankLine.size();
    HttpRequest request = parseHead(buffer.substr(0, bodyStart));
    const std::size_t length = std::stoul("0" + request.header("Content-Length"));
    while (buffer.size() < bodyStart + length) {
        if (!receiveMore(connection, buffer))
            return std::nullopt;
    }
    request.body = buffer.substr(bodyStart, length);
    buffer.erase(0, bodyStart + length);
    return request;
}

bool sendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

/// In chunks of a few bytes, so that a character or a tag may fall across two of them.
std::string chunked(const std::string& bytes) {
    constexpr std::size_t chunkSize = 7;
    std::string wire;
    char size[16];
    for (std::size_t start = 0; start < bytes.size(); start += chunkSize) {
        const std::string chunk = bytes.substr(start, chunkSize);
        std::snprintf(size, sizeof size, "%zx", chunk.size());
        wire += size + std::string("\r\n") + chunk + "\r\n";
    }
    return wire + "0\r\n\r\n";
}

/// False when the connection is to be closed.
bool sendReply(int connection, const HttpReply& reply, const HttpRequest& request) {
    const bool withBody = request.method != "HEAD";
    const bool gzip = reply.gzipped && request.header("Accept-Encoding").find("gzip") != std::string::npos;
    // A body that is changed on its way is made whole first; a large one goes out as it is, one copy at a time.
    const bool changed = gzip || reply.chunked;
    std::string whole;
    if (changed) {
        for (std::size_t time = 0; time < reply.repeat; ++time)
            whole += reply.body;
        if (gzip)
            whole = deflated(whole, gzipWindow);
        if (reply.chunked)
            whole = chunked(whole);
    }
    const std::string& body = changed ? whole : reply.body;
    const std::size_t length = changed ? whole.size() : reply.body.size() * reply.repeat;
    std::string head = (reply.http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(reply.status) + " Scripted\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (gzip)
        head += "Content-Encoding: gzip\r\n";
    const bool delimitedByClosing = reply.withoutLength || reply.http10;
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!delimitedByClosing)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!sendAll(connection, head + "\r\n"))
        return false;
    const std::size_t sent = reply.cutAfter.value_or(reply.stallAfter.value_or(length));
    for (std::size_t left = withBody ? std::min(length, sent) : 0; left > 0;) {
        const std::string_view piece = std::string_view(body).substr(0, left);
        if (!sendAll(connection, piece))
            return false;
        left -= piece.size();
    }
    return !reply.cutAfter && !delimitedByClosing && !reply.reset;
}

} // namespace

std::string HttpRequest::header(const std::string& name) const {
    const auto found = headers.find(lowerCase(name));
    return found == headers.end() ? "" : found->second;
}

std::string HttpRequest::cookie(const std::string& name) const {
    return valueIn(header("Cookie"), ';', name);
}

std::string HttpRequest::parameter(const std::string& name) const {
    return decoded(valueIn(query, '&', name));
}

std::string HttpRequest::field(const std::string& name) const {
    return decoded(valueIn(body, '&', name));
}

void Gate::open() {
    const std::scoped_lock lock(mutex_);
    isOpen_ = true;
    opened_.notify_all();
}

bool Gate::waitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, limit, [this] { return isOpen_; });
}

void syncWithServers() {
#if defined(__SANITIZE_THREAD__)
    static char order;
    __tsan_acquire(&order);
    __tsan_release(&order);
#endif
}

HttpReply HttpReply::withStatus(int status, std::string body) {
    return {.body = std::move(body), .status = status};
}

HttpReply HttpReply::redirect(const std::string& location) {
    return {.status = 302, .headers = {{"Location", location}}};
}

HttpReply HttpReply::packedBomb(std::size_t memberBytes, std::size_t members, bool withLength) {
    return {.body = deflated(std::string(memberBytes, ' '), gzipWindow),
            .headers = {{"Content-Encoding", "gzip"}},
            .repeat = members,
            .withoutLength = !withLength};
}

HttpReply HttpReply::silence() {
    return {.gate = std::make_shared<Gate>()};
}

HttpServer::HttpServer() {
    listen();
}

void HttpServer::listen() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is taken again after an outage, while the connections of before may still linger.
    const int enabled = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &enabled, sizeof enabled);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port_), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(listener_, generic, size) != 0 || ::listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, generic, &size) != 0)
        throw std::system_error(errno, std::generic_category(), "no loopback port");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::jthread([this] { acceptConnections(); });
}

HttpServer::~HttpServer() {
    stop();
}

std::string HttpServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void HttpServer::on(const std::string& method, const std::string& path, Handler handler) {
    const std::scoped_lock lock(mutex_);
    routes_.insert(routes_.begin(), {method, path, std::move(handler)});
}

void HttpServer::on(const std::string& method, const std::string& path, HttpReply reply) {
    on(method, path, [reply = std::move(reply)](const HttpRequest&) { return reply; });
}

void HttpServer::sendEveryReply(std::function<void(HttpReply&)> form) {
    const std::scoped_lock lock(mutex_);
    form_ = std::move(form);
}

std::vector<HttpRequest> HttpServer::requests(const std::string& path) const {
    const std::scoped_lock lock(mutex_);
    std::vector<HttpRequest> found;
    std::ranges::copy_if(requests_, std::back_inserter(found),
                         [&](const HttpRequest& request) { return matches(path, request.path); });
    return found;
}

void HttpServer::stop() {
    if (stopped_.waitFor(0ms))
        return;
    stopped_.open();
    stopListening();
    {
        const std::scoped_lock lock(mutex_);
        for (const int connection : connections_)
            shutdown(connection, SHUT_RDWR);
    }
    workers_.clear();
}

void HttpServer::stopListening() {
    if (!acceptor_.joinable())
        return;
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
}

void HttpServer::listenAgain() {
    if (!acceptor_.joinable() && !stopped_.waitFor(0ms))
        listen();
}

void HttpServer::acceptConnections() {
    while (!stopped_.waitFor(0ms)) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A listener that has been shut down fails at once, and for good.
        if (connection < 0 && errno == EINVAL)
            return;
        if (connection < 0)
            continue;
        const int enabled = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &enabled, sizeof enabled);
        const std::scoped_lock lock(mutex_);
        connections_.push_back(connection);
        workers_.emplace_back([this, connection] { serve(connection); });
    }
}

void HttpServer::serve(int connection) {
    std::string buffer;
    while (const auto request = receiveRequest(connection, buffer)) {
        const HttpReply reply = answer(*request);
        if (reply.reset) {
            const linger abrupt{.l_onoff = 1, .l_linger = 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        }
        if (!holdBack(reply))
            break;
        if (reply.drip) {
            drip(connection, reply);
            break;
        }
        if (reply.wire) {
            bool open = sendAll(connection, *reply.wire);
            for (std::size_t time = 0; open && reply.wireBody && time < reply.repeat; ++time)
                open = sendAll(connection, *reply.wireBody);
            break;
        }
        if (!sendReply(connection, reply, *request))
            break;
        if (reply.stallAfter) {
            stopped_.waitFor(std::chrono::hours(1));
            break;
        }
    }
    const std::scoped_lock lock(mutex_);
    connections_.remove(connection);
    close(connection);
}

HttpReply HttpServer::answer(const HttpRequest& request) {
    syncWithServers();
    const struct HandBack {
        ~HandBack() { syncWithServers(); }
    } handBack;
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    const auto route = std::ranges::find_if(routes_, [&](const Route& candidate) {
        return candidate.method == request.method && matches(candidate.path, request.path);
    });
    HttpReply reply = HttpReply::withStatus(404);
    const auto form = form_;
    if (route != routes_.end()) {
        const Handler handler = route->handler;
        lock.unlock();
        reply = handler(request);
    }
    if (form)
        form(reply);
    return reply;
}

void HttpServer::drip(int connection, const HttpReply& reply) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (!reply.dripsHeaders)
        head += (reply.withoutLength ? "" : "Content-Length: 1000000000\r\n") + std::string("\r\n");
    const std::string drop = reply.dripsHeaders ? "X-Padding: x\r\n" : std::string(reply.dropSize, 'x');
    if (!sendAll(connection, head))
        return;
    while (!stopped_.waitFor(*reply.drip) && sendAll(connection, drop)) {
    }
}

bool HttpServer::holdBack(const HttpReply& reply) {
    while (reply.gate && !reply.gate->waitFor(20ms)) {
        if (stopped_.waitFor(0ms))
            return false;
    }
    return reply.delay == 0ms || !stopped_.waitFor(reply.delay);
}

} // namespace test
