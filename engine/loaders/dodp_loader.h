/// Reads a book straight from a DAISY Online service, in a session of its own that ends with the loader, or sooner when
/// another loader logs on to the same service. The host carries out every request, and keeps the session's cookies.
/// `load` blocks its thread; afterwards any thread may ask for resources.
#pragma once

#include "foundation/load_error.h"
#include "foundation/resource_loaders.h"
#include "loaders/dodp_requests.h"
#include "loaders/dodp_resources.h"

#include <unordered_map>

namespace ust {

/// Which book to borrow, where, and as whom.
struct DODPLoan {
    std::string serviceUrl;
    std::string userName;
    std::string password;
    std::string contentId;
    /// Each is sent in a request of its own, before the book is issued.
    std::vector<dodp::QuestionResponse> responses = {};
    /// Added to every request.
    HttpHeaders extraHeaders = {};
};

class DODPv1ResourceLoader : public ResourceLoader {
public:
    explicit DODPv1ResourceLoader(DODPLoan loan) : loan_(std::move(loan)) {}
    ~DODPv1ResourceLoader() override;

    /// Logs on, asks for the book's metadata, borrows it, reads the list of its files and tells the host which to fetch
    /// ahead. A failure sets the load error.
    bool load();

    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override;

private:
    StreamPtr post(const dodp::Request& request) const;
    /// The reply's body. Nothing when there is none, which is logged and becomes the load error `error`.
    std::optional<std::string> exchange(const dodp::Request& request, LoadError error = LoadError::StreamFailed) const;
    bool logOn() const;
    bool listResources();
    void prepareHTTPResources() const;

    DODPLoan loan_;
    std::vector<DODPResourceInfo> resources_;
    /// Places in `resources_`, under each spelling by which a book may ask.
    std::unordered_map<std::string, std::size_t> resourceTable_;
};

/// A loader that has loaded; null when that failed.
std::shared_ptr<ResourceLoader> openDODPStream(DODPLoan loan);

} // namespace ust
