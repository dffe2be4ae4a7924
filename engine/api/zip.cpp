#include <ust/zip.h>

#include "api/guard.h"
#include "foundation/block_memory_stream.h"
#include "foundation/stream_handles.h"
#include "foundation/zip_archive.h"

using namespace ust;

namespace {

template <class Result, class Action>
Result withArchive(int handle, Result fallback, Action action) {
    return guarded(fallback, [&] {
        const auto archive = std::dynamic_pointer_cast<ZipArchive>(lookupReadStream(handle));
        return archive ? action(*archive) : fallback;
    });
}

} // namespace

int ust_zip_open(int streamHandle) {
    return guarded(noHandle, [&] {
        auto archive = std::make_shared<ZipArchive>(lookupReadStream(streamHandle));
        archive->open();
        return addReadStream(std::move(archive));
    });
}

int ust_zip_fileCount(int archiveHandle) {
    return withArchive(archiveHandle, 0,
                       [](ZipArchive& archive) { return static_cast<int>(archive.fileNames().size()); });
}

const char* ust_zip_fileName(int archiveHandle, int index) {
    return withArchive<const char*>(archiveHandle, nullptr, [&](ZipArchive& archive) {
        return index >= 0 && index < std::ssize(archive.fileNames()) ? archive.fileNames()[index].c_str() : "";
    });
}

int ust_zip_getFile(int archiveHandle, const char* name) {
    return withArchive(archiveHandle, noHandle,
                       [&](ZipArchive& archive) { return addReadStream(archive.openEntry(fromHost(name))); });
}

int ust_zip_getSeekableFile(int archiveHandle, const char* name) {
    return withArchive(archiveHandle, noHandle, [&](ZipArchive& archive) {
        return addReadStream(std::make_shared<blockMemoryStream>(archive.openEntry(fromHost(name))));
    });
}
