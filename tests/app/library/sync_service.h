/// A scripted sync service, which keeps the latest upload of every setting as the real one does, so that a reader's
/// settings follow them from one home folder to another.
#pragma once

#include "support/http_server.h"

#include <mutex>
#include <picojson.h>

namespace test {

class SyncService {
public:
    SyncService();

    std::string url() const { return server_.url(); }
    /// How many uploads have come to settings whose path starts like this, such as "/setting/reading-position/".
    std::size_t uploadsTo(std::string_view path);
    /// How many requests of any kind have come to such settings.
    std::size_t requestsTo(std::string_view path);
    /// Until it is cleared, every reply waits for the gate to open: a service that answers late, or one that never
    /// does.
    void holdReplies(std::shared_ptr<Gate> gate);

private:
    HttpReply answer(const HttpRequest& request);
    HttpReply reply(const HttpRequest& request);
    void store(const HttpRequest& request);

    std::mutex mutex_;
    picojson::object settings_;
    std::vector<std::string> uploads_;
    std::vector<std::string> requests_;
    std::shared_ptr<Gate> held_;
    HttpServer server_;
};

} // namespace test
