/// The transport of streamed books. It keeps what it fetches in memory, within a budget, and complete texts and images
/// on disk too. Any thread may call it. A completion runs within the call where that is said, and otherwise on the
/// session's own thread.
#pragma once

#include "books/stream_cache.h"
#include "books/stream_resource.h"

#include <unordered_map>

namespace lq {

class HTTPStreamSession {
public:
    static constexpr std::int64_t MaxCacheRam = 314'572'800;
    static constexpr std::chrono::seconds idleLimit{10};

    /// The one that serves the reading engine.
    static HTTPStreamSession& instance();

    explicit HTTPStreamSession(std::filesystem::path cacheFolder, std::int64_t memoryBudget = MaxCacheRam);

    /// Resources that are opened from now on belong to this book.
    void setBookIdWithId(std::string id);

    /// Opens a resource and reports its size, or 0 for failure. True when the completion has run already. The header
    /// "X-LocalPath" names the resource in the disk cache. Each opening, even one that fails, wants one closing.
    bool getPartialInitResourceWithUrl(const std::string& url, const HeaderMap& headers, OpenCompletion onComplete);
    /// Opens a resource that needs no asking about.
    void setPartialInitResourceWithUrl(const std::string& url, std::int64_t size, const std::string& mimeType,
                                       const std::string& localPath);
    /// Reads as much of the range as lies within the resource.
    ReadStart getPartialWithUrl(const std::string& url, std::int64_t start, std::int64_t length,
                                ReadCompletion onComplete);
    void closeResourceWithUrl(const std::string& url);

    /// Aggressive trimming keeps nothing but text and timing.
    void trimCacheWithAgressive(bool aggressive);
    /// Stores what can be stored, and ends every resource.
    void releasePartials();

    /// The answer is empty when the transfer failed. An error status still has its body, which may be a fault.
    /// `contentType` is the answer's Content-Type header, which may name the encoding of its text.
    void postAllToUrl(const std::string& url, const HeaderMap& headers, std::string data,
                      std::function<void(std::string answer, std::string contentType)> onComplete);
    /// Both are empty on any failure.
    void getAllFromUrl(const std::string& url, const HeaderMap& headers,
                       std::function<void(std::string answer, std::string mimeType)> onComplete);

    /// From 0 to 1 while the transfer that was started last is a fetch of chunks under way; otherwise 0.
    double getLastProgress() const;
    std::int64_t bytesHeld() const;

    /// These two return at once, and work on the session's thread.
    void deleteStoredItemsOfBookWithId(const std::string& id);
    void deleteOldItems();

private:
    using Resource = std::shared_ptr<StreamResource>;

    Resource find(const std::string& url) const;
    Resource openResource(const std::string& url, const std::string& localPath);
    void transferWhole(HttpRequest request, std::function<void(const ResponseHead&, std::string body)> onComplete);

    void storeFile(StreamResource& resource);
    void resetFile(Resource resource);
    void trimToBudget();
    std::int64_t trimStep(FileTypes type, std::int64_t budget);

    const StreamCache cache_;
    const std::int64_t memoryBudget_;
    mutable std::mutex mutex_;
    StreamContext context_;
    std::unordered_map<std::string, Resource> files_;
    std::int64_t bytesHeld_ = 0;
    std::string bookId_;
    /// Its transfers go on, since the engine often opens the same sound again at once.
    std::weak_ptr<StreamResource> lastClosedSound_;
    /// Last, so that it ends before all that its handlers use.
    TransferThread transfers_{{.idleLimit = idleLimit}};
};

} // namespace lq
