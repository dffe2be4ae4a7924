/// A stateful stand-in for the sync service, and the host's HTTP function in front of it. Requests wait until the test
/// answers them. The service's state is a file, so that several client processes can meet at it.
#pragma once

#include "store/json.h"

#include <datasync/host.h>

#include <deque>
#include <filesystem>

namespace test {

class StandInService {
public:
    static constexpr std::string_view baseUrl = "https://sync.invalid/datasync/";

    struct Request {
        std::string method;
        /// What follows "setting/".
        std::string path;
        std::vector<std::string> headers;
        std::string body;
        datasync_HttpCompletion completion = nullptr;
        void* context = nullptr;
    };

    struct Reply {
        int status = 0;
        std::string body;
    };

    explicit StandInService(std::filesystem::path stateFile);
    ~StandInService();

    static const datasync_Callbacks* callbacks();

    /// The host refuses to start requests.
    bool refusing = false;
    std::deque<Request> waiting;
    /// "METHOD path" of every request that started.
    std::vector<std::string> seen;

    /// Lets the service act on a request, without telling the client.
    Reply serve(const Request& request);
    /// Takes the oldest waiting request whose path starts like this.
    Request take(std::string_view path = "");
    static bool deliver(const Request& request, const Reply& reply);

    void answerAll();
    /// Ends every request as a broken network would, or with a reply that a broken service or network gives.
    void failAll();
    void failAll(const Reply& reply);

private:
    Reply serve(const Request& request, datasync::json::Object& group, const std::string& name);

    std::filesystem::path stateFile_;
};

} // namespace test
