/// The places where a book's files can be. Each hands out streams that are not yet opened, from any thread.
#pragma once

#include "foundation/host_io.h"
#include "foundation/zip_archive.h"

#include <functional>
#include <map>
#include <mutex>

namespace ust {

class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;

    /// `name` is percent-encoded, as in a link. Null when this loader has no such resource.
    virtual StreamPtr loadResource(const std::string& name, const std::string& mediaType) = 0;
};

/// Files in the book's folder, and nowhere else. The case of the file's own name is ignored when it must be.
class FilesystemResourceLoader : public ResourceLoader {
public:
    /// Names are relative to `path`, and confined to it unless a wider root is set afterwards.
    void setRelPath(std::string path);
    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& relPath() const { return relPath_; }

    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override;

private:
    std::string findIgnoringCase(const std::string& path);

    std::string relPath_;
    std::string root_;
    std::mutex mutex_;
    /// For each folder that was searched, its files by their names in lower case.
    std::map<std::string, std::map<std::string, std::string>> listings_;
};

/// The entries of an archive, for every zipped format. A missing entry shows when its stream fails to open.
class EpubResourceLoader : public ResourceLoader {
public:
    explicit EpubResourceLoader(StreamPtr zip) : archive_(std::move(zip)) { archive_.open(); }

    /// Put in front of every name.
    std::string baseFolder;

    const ZipArchive& archive() const { return archive_; }
    bool isOpen() { return archive_.isOpen(); }
    bool isDamaged() { return archive_.isDamaged(); }

    /// Audio is made seekable.
    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override;

private:
    ZipArchive archive_;
};

class HTTPResourceLoader : public ResourceLoader {
public:
    HTTPResourceLoader(std::string baseUrl, HttpHeaders headers)
        : baseUrl_(std::move(baseUrl)), headers_(std::move(headers)) {}

    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override;

private:
    std::string baseUrl_;
    HttpHeaders headers_;
};

class ResourceLoaderFn : public ResourceLoader {
public:
    using Function = std::function<StreamPtr(const std::string& name, const std::string& mediaType)>;

    explicit ResourceLoaderFn(Function function) : function_(std::move(function)) {}

    StreamPtr loadResource(const std::string& name, const std::string& mediaType) override {
        return function_(name, mediaType);
    }

private:
    Function function_;
};

} // namespace ust
