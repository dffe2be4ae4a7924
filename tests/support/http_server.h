/// A scripted HTTP server on a loopback port, standing in for remote services. Every connection has its own thread, so
/// handlers run beside the test and may block:
///
///     test::HttpServer server;
///     server.on("GET", "/books", [](const test::HttpRequest& request) { return test::HttpReply{"[]"}; });
///     fetch(server.url("/books?page=1"));
///     EXPECT_EQ(server.requests("/books").at(0).parameter("page"), "1");
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct HttpRequest {
    /// Empty when the header is missing. The name may be in any case.
    std::string header(const std::string& name) const;
    std::string cookie(const std::string& name) const;
    /// A decoded value of the query.
    std::string parameter(const std::string& name) const;
    /// A decoded value of a form body.
    std::string field(const std::string& name) const;

    std::string method;
    /// Path and query, as they were on the wire.
    std::string target;
    std::string path;
    std::string query;
    /// Under their names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

/// Holds replies back until the test lets them go, to fix their order.
class Gate {
public:
    void open();
    /// False when the time ran out first.
    bool waitFor(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool isOpen_ = false;
};

struct HttpReply {
    static HttpReply withStatus(int status, std::string body = {});
    static HttpReply redirect(const std::string& location);
    /// Keeps the connection open and says nothing.
    static HttpReply silence();
    /// A gzip body of `members` members one after the other, each of which unpacks to `memberBytes` spaces, as
    /// Content-Encoding: gzip says whatever the request accepts: some kilobytes on the wire for each hundred megabytes
    /// unpacked.
    static HttpReply packedBomb(std::size_t memberBytes, std::size_t members, bool withLength = true);

    std::string body;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body is sent this many times over, for large files.
    std::size_t repeat = 1;
    /// Announces the whole body, but closes the connection after this many bytes of it.
    std::optional<std::size_t> cutAfter;
    /// Announces the whole body, but sends only this many bytes of it and then nothing, until the server stops.
    std::optional<std::size_t> stallAfter;
    /// Sends the status and the headers, and then for ever, at this interval until the server stops, a drop of a body
    /// that is announced as longer still (unless it is `withoutLength`); or, with `dripsHeaders`, one header line more.
    std::optional<std::chrono::milliseconds> drip;
    bool dripsHeaders = false;
    /// How many bytes of the body each drop of a drip has.
    std::size_t dropSize = 1;
    /// Sends no Content-Length, and marks the end of the body by closing the connection.
    bool withoutLength = false;
    /// Answers as a server of HTTP/1.0 does that sends no length: the connection closes at the end of the body.
    bool http10 = false;
    /// Sends the body in chunks of a few bytes, as Transfer-Encoding: chunked says, rather than with its length.
    bool chunked = false;
    /// Sends the body compressed, as Content-Encoding: gzip says, when the request accepts gzip.
    bool gzipped = false;
    /// Ends the connection with a reset where it would close it.
    bool reset = false;
    std::chrono::milliseconds delay{0};
    std::shared_ptr<Gate> gate;
    /// Sent as it stands in place of the status line and the headers, for what no well-formed reply is: `wireBody`
    /// follows `repeat` times, as fast as the connection takes it, and then the connection closes. The body is shared,
    /// not copied for each answer, so that a large one adds nothing to what a test measures.
    std::optional<std::string> wire;
    std::shared_ptr<const std::string> wireBody;
};

/// The code under test reaches the servers through sockets of libraries that the thread sanitizer leaves out
/// (tests/support/tsan.supp), so it sees no order between a test's thread and the servers' threads. A test's thread
/// calls this before it lets the code under test run and once it has waited for it: what it set up comes before the
/// answers that follow, and what the handlers did before comes before what it reads next.
void syncWithServers();

class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// "http://127.0.0.1:<port>" followed by `target`.
    std::string url(const std::string& target = "/") const;

    /// A path that ends in "*" matches every path that begins so. The latest matching route wins; without one the
    /// answer is 404.
    void on(const std::string& method, const std::string& path, Handler handler);
    void on(const std::string& method, const std::string& path, HttpReply reply);
    /// From now on every reply passes through `form` before it is sent, such as one that sends it chunked; an empty
    /// `form` sends them as the routes give them.
    void sendEveryReply(std::function<void(HttpReply&)> form);

    /// The requests so far whose path matches, oldest first.
    std::vector<HttpRequest> requests(const std::string& path = "*") const;

    /// Closes the port and every connection.
    void stop();
    /// Closes the port, so that connections are refused, until `listenAgain` opens it once more. Open connections stay.
    void stopListening();
    void listenAgain();

private:
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
    };

    /// On `port_`, or on a free port when it is 0.
    void listen();
    void acceptConnections();
    void serve(int connection);
    HttpReply answer(const HttpRequest& request);
    /// False when the server stopped meanwhile.
    bool holdBack(const HttpReply& reply);
    void drip(int connection, const HttpReply& reply);

    int listener_ = -1;
    int port_ = 0;
    Gate stopped_;
    mutable std::mutex mutex_;
    std::vector<Route> routes_;
    std::function<void(HttpReply&)> form_;
    std::vector<HttpRequest> requests_;
    std::list<int> connections_;
    std::list<std::jthread> workers_;
    std::jthread acceptor_;
};

} // namespace test
