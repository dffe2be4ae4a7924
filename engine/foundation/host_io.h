/// Streams, HTTP and URL coding that the host carries out for the engine.
#pragma once

#include "foundation/host_callback.h"
#include "foundation/serializer.h"

#include <vector>

namespace ust {

struct HostIo {
    HostCallback<bool(int)> open;
    HostCallback<bool(int)> isOpen;
    HostCallback<void(int)> close;
    HostCallback<bool(int, std::int64_t, int)> seek;
    HostCallback<std::int64_t(int)> size;
    HostCallback<std::int64_t(int)> tell;
    HostCallback<std::int64_t(int, void*, std::uint64_t)> read;
    HostCallback<int(int, const void*, std::uint64_t)> write;
    HostCallback<int(const char*, unsigned, const char**)> httpGet;
    HostCallback<int(const char*, unsigned, const char**, const char*)> httpPost;
    HostCallback<void(int)> resourceState;
    HostCallback<void(const char*, unsigned, const char**)> resourceList;
    HostCallback<int(const char*, char*, unsigned, int)> urlEncode;
    HostCallback<void()> httpAbandon;
};

HostIo& hostIo();

class ReadStreamWrapper : public ustream {
public:
    explicit ReadStreamWrapper(int handle) : handle_(handle) {}
    ~ReadStreamWrapper() override;

    bool open() override;
    bool isOpen() override { return hostIo().isOpen(handle_); }
    void close() override { hostIo().close(handle_); }
    bool seek(std::int64_t offset, Whence whence = Whence::Start) override;
    std::int64_t len() override { return hostIo().size(handle_); }
    std::int64_t tell() override { return hostIo().tell(handle_); }
    std::int64_t read(void* buffer, std::int64_t length) override;
    bool failed() const override { return failed_; }
    bool isRemote() const override { return remote_; }

    void markRemote() { remote_ = true; }

private:
    int handle_;
    bool failed_ = false;
    bool remote_ = false;
};

class WriteStreamWrapper : public serializer::Writer {
public:
    explicit WriteStreamWrapper(int handle) : handle_(handle) { raw = true; }

private:
    bool writeBytes(std::string_view bytes) override {
        return hostIo().write(handle_, bytes.data(), bytes.size()) != 0;
    }

    int handle_;
};

/// Whole header lines, such as "Content-Type:text/xml".
using HttpHeaders = std::vector<std::string>;

/// The response body, not yet opened; null when the host has no HTTP or refuses.
StreamPtr httpGet(const std::string& url, const HttpHeaders& headers);
StreamPtr httpPost(const std::string& url, const HttpHeaders& headers, const std::string& body);

enum class ResourceState { Preparing = 0, Prepared = 1, Released = 2, Ready = 3 };
void notifyResourceState(ResourceState state);
void requestResources(const std::string& url, const HttpHeaders& headers);
/// The HTTP reads under way are wanted no more, so the host may end their waits.
void abandonHttpReads();

/// A text that the host cannot convert comes back unchanged.
std::string urlEncode(std::string_view text);
std::string urlDecode(std::string_view text);

} // namespace ust
