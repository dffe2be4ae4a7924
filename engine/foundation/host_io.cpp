#include "foundation/host_io.h"

#include "foundation/log.h"
#include "foundation/stream_handles.h"

#include <algorithm>

namespace ust {
namespace {

template <class Call>
auto withHeaderArray(const HttpHeaders& headers, Call call) {
    std::vector<const char*> lines;
    for (const std::string& header : headers)
        lines.push_back(header.c_str());
    return call(static_cast<unsigned>(lines.size()), lines.empty() ? nullptr : lines.data());
}

StreamPtr takeResponse(int handle) {
    StreamPtr body = takeReadStream(handle);
    if (auto* hosted = dynamic_cast<ReadStreamWrapper*>(body.get()))
        hosted->markRemote();
    return body;
}

std::string convert(std::string text, bool decode) {
    const auto& callback = hostIo().urlEncode;
    if (!callback) {
        ustLog(LogLevel::Warning, "", "ust_urlencoding_setOnUrlEncode not set. Cannot encode string");
        return text;
    }
    const int length = callback(text.c_str(), nullptr, 0, decode);
    if (length <= 0)
        return text;
    std::string converted(length, '\0');
    if (callback(text.c_str(), converted.data(), length, decode) != length)
        ustLog(LogLevel::Warning, "",
               "ust_urlencoding_setOnUrlEncode did not use the same length when encoding string");
    return converted;
}

} // namespace

HostIo& hostIo() {
    static constinit HostIo callbacks;
    return callbacks;
}

ReadStreamWrapper::~ReadStreamWrapper() {
    if (ReadStreamWrapper::isOpen())
        ReadStreamWrapper::close();
}

bool ReadStreamWrapper::open() {
    failed_ = false;
    return hostIo().open(handle_);
}

bool ReadStreamWrapper::seek(std::int64_t offset, Whence whence) {
    return hostIo().seek(handle_, offset, static_cast<int>(whence));
}

std::int64_t ReadStreamWrapper::read(void* buffer, std::int64_t length) {
    if (length <= 0)
        return 0;
    const std::int64_t count = hostIo().read(handle_, buffer, length);
    failed_ = failed_ || count < 0;
    return std::clamp<std::int64_t>(count, 0, length);
}

StreamPtr httpGet(const std::string& url, const HttpHeaders& headers) {
    if (!hostIo().httpGet)
        return nullptr;
    return takeResponse(withHeaderArray(
        headers, [&](unsigned count, const char** lines) { return hostIo().httpGet(url.c_str(), count, lines); }));
}

StreamPtr httpPost(const std::string& url, const HttpHeaders& headers, const std::string& body) {
    if (!hostIo().httpPost)
        return nullptr;
    return takeResponse(withHeaderArray(headers, [&](unsigned count, const char** lines) {
        return hostIo().httpPost(url.c_str(), count, lines, body.c_str());
    }));
}

void notifyResourceState(ResourceState state) {
    hostIo().resourceState(static_cast<int>(state));
}

void requestResources(const std::string& url, const HttpHeaders& headers) {
    withHeaderArray(headers,
                    [&](unsigned count, const char** lines) { hostIo().resourceList(url.c_str(), count, lines); });
}

void abandonHttpReads() {
    hostIo().httpAbandon();
}

std::string urlEncode(std::string_view text) {
    return convert(std::string(text), false);
}

std::string urlDecode(std::string_view text) {
    // Nearly every name is its own decoding, and a book has very many.
    return text.find('%') == std::string_view::npos ? std::string(text) : convert(std::string(text), true);
}

} // namespace ust
