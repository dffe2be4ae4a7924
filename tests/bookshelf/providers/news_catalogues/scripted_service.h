/// For each provider, the requests that lead from sign-in to a book as they must be on the wire, with the service's
/// replies. The reader is "ann" with the password "p+&#", and searches for "Röda & rummet". Sessions hold "S3SS".
#pragma once

#include "support/http_server.h"

#include <atomic>
#include <set>

namespace test {

enum class Phase { SignIn, Find, Download };

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Exchange {
    Phase phase;
    /// The method, a blank and the target.
    std::string request;
    HttpReply reply;
    /// Others may be sent too.
    Pairs headers = {};
    std::string body = {};
    /// The reader gets on without it.
    bool optional = false;
};

struct Script {
    std::vector<Exchange> exchanges;
    /// Of the root category.
    Pairs settings = {};
    std::string filter = {};
    std::string user = "ann";
    std::string password = "p+&#";
    /// For a newspaper service: the category that is asked for before its magazines.
    std::optional<std::string> menu = {};
    /// For a newspaper service: its answer to the first list that it is asked for, when it offers nothing.
    std::string emptyList = {};
};

struct ServiceRow {
    const char* className;
    const char* iid;
    /// `base` is the server's address, without a final "/".
    Script (*script)(const std::string& base);
};

extern const std::vector<ServiceRow> serviceRows;
inline constexpr char searchText[] = "Röda & rummet";

/// Answers the requests of the current phase that match the script exactly, and any other with 404.
class ScriptedService {
public:
    explicit ScriptedService(const ServiceRow& row);

    /// From now on the exchange is answered with `reply`; only the next time if `once`.
    void replace(std::size_t exchange, HttpReply reply, bool once = false);
    bool hasPlayed(std::size_t exchange) const;
    /// The requests that matched nothing, and the exchanges that nobody asked for.
    std::vector<std::string> deviations() const;

    std::atomic<Phase> phase = Phase::SignIn;
    Script script;

private:
    HttpReply answer(const HttpRequest& request);

    mutable std::mutex mutex_;
    std::map<std::size_t, std::pair<HttpReply, bool>> replacements_;
    std::set<std::size_t> played_;
    std::vector<std::string> unexpected_;

public:
    /// Last, so that its threads have ended before the rest goes.
    HttpServer server;
};

} // namespace test
