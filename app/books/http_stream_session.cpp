#include "books/http_stream_session.h"

#include "platform/folders.h"

#include <glib.h>

#include <algorithm>

namespace lq {
namespace {

/// Sound is trimmed with the resources of unknown type, and like them never written to disk.
FileTypes trimmingTypeOf(const StreamFile& file) {
    return file.type() == FileTypes::Audio ? FileTypes::Unknown : file.type();
}

} // namespace

HTTPStreamSession& HTTPStreamSession::instance() {
    // The engine may still close streams while the process ends.
    static auto* const session = new HTTPStreamSession(cacheFolder());
    return *session;
}

HTTPStreamSession::HTTPStreamSession(std::filesystem::path cacheFolder, std::int64_t memoryBudget)
    : cache_(std::move(cacheFolder)),
      memoryBudget_(memoryBudget), context_{mutex_, transfers_, [this](std::int64_t bytes) {
                                                bytesHeld_ += bytes;
                                                trimToBudget();
                                            }} {}

void HTTPStreamSession::setBookIdWithId(std::string id) {
    const std::scoped_lock lock(mutex_);
    bookId_ = std::move(id);
}

HTTPStreamSession::Resource HTTPStreamSession::find(const std::string& url) const {
    const auto found = files_.find(url);
    return found == files_.end() ? nullptr : found->second;
}

HTTPStreamSession::Resource HTTPStreamSession::openResource(const std::string& url, const std::string& localPath) {
    Resource& resource = files_[url];
    if (!resource) {
        resource = std::make_shared<StreamResource>(context_);
        resource->file.url = url;
        resource->file.bookId = bookId_;
        resource->file.localPath = localPath;
        resource->worthStoring = !localPath.empty() && !cache_.loadStoredFile(resource->file);
        bytesHeld_ += resource->file.bytesHeld();
    }
    ++resource->openStreams;
    return resource;
}

bool HTTPStreamSession::getPartialInitResourceWithUrl(const std::string& url, const HeaderMap& headers,
                                                      OpenCompletion onComplete) {
    const auto localPath = headers.find("X-LocalPath");
    std::unique_lock lock(mutex_);
    const Resource resource = openResource(url, localPath == headers.end() ? "" : localPath->second);
    const std::int64_t size = resource->file.size;
    if (size == 0 && TransferThread::isFetchable(url)) {
        resource->open(headers, std::move(onComplete));
        return false;
    }
    lock.unlock();
    onComplete(size);
    return true;
}

void HTTPStreamSession::setPartialInitResourceWithUrl(const std::string& url, std::int64_t size,
                                                      const std::string& mimeType, const std::string& localPath) {
    const std::scoped_lock lock(mutex_);
    const bool isNew = !files_.contains(url);
    if (StreamFile& file = openResource(url, localPath)->file; isNew && file.size == 0) {
        file.size = std::max<std::int64_t>(size, 0);
        file.mimeType = mimeType;
    }
}

ReadStart HTTPStreamSession::getPartialWithUrl(const std::string& url, std::int64_t start, std::int64_t length,
                                               ReadCompletion onComplete) {
    std::unique_lock lock(mutex_);
    const Resource resource = find(url);
    if (!resource || start < 0 || start >= resource->file.size || length <= 0)
        return ReadStart::NothingToRead;
    length = std::min(length, resource->file.size - start);

    std::optional<std::string> bytes = resource->readNow(start, length);
    if (!bytes) {
        resource->readLater(start, length, std::move(onComplete));
        return ReadStart::Pending;
    }
    lock.unlock();
    onComplete(true, std::move(*bytes), {});
    return ReadStart::Delivered;
}

void HTTPStreamSession::closeResourceWithUrl(const std::string& url) {
    const std::scoped_lock lock(mutex_);
    const Resource resource = find(url);
    if (!resource)
        return;
    resource->openStreams = std::max(resource->openStreams - 1, 0);
    storeFile(*resource);
    if (resource->openStreams == 0) {
        if (resource->file.type() == FileTypes::Smil || resource->file.size == 0) {
            resetFile(resource);
        } else if (resource->file.type() != FileTypes::Audio) {
            resource->abandon();
        } else if (const Resource earlier = std::exchange(lastClosedSound_, resource).lock();
                   earlier && earlier != resource && earlier->openStreams == 0) {
            earlier->abandon();
        }
    }
    trimToBudget();
}

void HTTPStreamSession::storeFile(StreamResource& resource) {
    if (resource.worthStoring && trimmingTypeOf(resource.file) != FileTypes::Unknown && cache_.storeFile(resource.file))
        resource.worthStoring = false;
}

/// A resource that a stream has open keeps its size, so that its reads fetch again.
void HTTPStreamSession::resetFile(Resource resource) {
    bytesHeld_ -= resource->file.bytesHeld();
    if (resource->openStreams > 0) {
        resource->dropData();
        bytesHeld_ += resource->file.bytesHeld();
    } else {
        resource->abandon();
        resource->dropData();
        files_.erase(resource->file.url);
    }
}

void HTTPStreamSession::trimToBudget() {
    if (bytesHeld_ < memoryBudget_)
        return;
    std::int64_t budget = memoryBudget_;
    for (const FileTypes type : {FileTypes::Html, FileTypes::Smil, FileTypes::Image, FileTypes::Unknown})
        budget = trimStep(type, budget);
}

/// Keeps the most recently read resources of the type that fit, and returns what they leave of the budget.
std::int64_t HTTPStreamSession::trimStep(FileTypes type, std::int64_t budget) {
    std::multimap<std::optional<StreamFile::Time>, Resource, std::greater<>> byRecency;
    for (const auto& [url, resource] : files_) {
        if (trimmingTypeOf(resource->file) == type)
            byRecency.emplace(resource->file.oldestRead(), resource);
    }
    for (const auto& [read, resource] : byRecency) {
        if (resource->file.bytesHeld() < budget) {
            budget -= resource->file.bytesHeld();
        } else {
            storeFile(*resource);
            resetFile(resource);
        }
    }
    return budget;
}

void HTTPStreamSession::trimCacheWithAgressive(bool aggressive) {
    const std::scoped_lock lock(mutex_);
    if (aggressive) {
        trimStep(FileTypes::Image, 0);
        trimStep(FileTypes::Unknown, 0);
    }
    trimToBudget();
}

void HTTPStreamSession::releasePartials() {
    const std::scoped_lock lock(mutex_);
    for (const auto& [url, resource] : std::exchange(files_, {})) {
        storeFile(*resource);
        resource->abandon();
    }
    bytesHeld_ = 0;
}

/// The head has no status, and the body no bytes, when the transfer failed.
void HTTPStreamSession::transferWhole(HttpRequest request,
                                      std::function<void(const ResponseHead&, std::string)> onComplete) {
    struct Answer {
        ResponseHead head;
        std::string body;
    };
    const auto answer = std::make_shared<Answer>();
    TransferHandlers handlers;
    handlers.onHead = [answer](const ResponseHead& head) {
        g_debug("response = %d", head.status);
        answer->head = head;
        return Flow::Continue;
    };
    handlers.onData = [answer](std::string_view bytes) {
        answer->body += bytes;
        return Flow::Continue;
    };
    handlers.onEnd = [answer, onComplete = std::move(onComplete)](const TransferError& error) {
        if (error) {
            g_debug("error=%s", error.message.c_str());
            *answer = {};
        }
        onComplete(answer->head, std::move(answer->body));
    };
    // A service's answer, unlike a book's resource, has the whole of its exchange bounded in time.
    request.deadline = answerDeadline();
    const std::scoped_lock lock(mutex_);
    context_.lastFetch.reset();
    transfers_.start(std::move(request), std::move(handlers));
}

void HTTPStreamSession::postAllToUrl(const std::string& url, const HeaderMap& headers, std::string data,
                                     std::function<void(std::string, std::string)> onComplete) {
    transferWhole(
        {"POST", url, {headers.begin(), headers.end()}, std::move(data)},
        [onComplete](const ResponseHead& head, std::string body) { onComplete(std::move(body), head.contentType); });
}

void HTTPStreamSession::getAllFromUrl(const std::string& url, const HeaderMap& headers,
                                      std::function<void(std::string, std::string)> onComplete) {
    for (const auto& [name, value] : headers)
        g_debug("header: %s", name.c_str());
    transferWhole({"GET", url, {headers.begin(), headers.end()}, {}},
                  [onComplete](const ResponseHead& head, std::string body) {
                      if (head.isError())
                          onComplete({}, {});
                      else
                          onComplete(std::move(body), head.mimeType);
                  });
}

double HTTPStreamSession::getLastProgress() const {
    const std::scoped_lock lock(mutex_);
    const auto fetch = context_.lastFetch.lock();
    if (!fetch || fetch->expected < 1)
        return 0;
    return std::min(static_cast<double>(fetch->received) / static_cast<double>(fetch->expected), 1.0);
}

std::int64_t HTTPStreamSession::bytesHeld() const {
    const std::scoped_lock lock(mutex_);
    return bytesHeld_;
}

void HTTPStreamSession::deleteStoredItemsOfBookWithId(const std::string& id) {
    transfers_.post([this, id] {
        // What is still in memory must not bring the files back.
        const std::scoped_lock lock(mutex_);
        for (const auto& [url, resource] : files_)
            resource->worthStoring &= resource->file.bookId != id;
        cache_.deleteStoredItemsOfBookWithId(id);
    });
}

void HTTPStreamSession::deleteOldItems() {
    transfers_.post([this] { cache_.deleteOldItems(); });
}

} // namespace lq
