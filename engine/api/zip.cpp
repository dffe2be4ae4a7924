#include <ust/zip.h>

#include "api/guard.h"
#include "foundation/block_memory_stream.h"
#include "foundation/load_error.h"
#include "foundation/stream_handles.h"
#include "foundation/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

ust_zip_limits ust_zip_bookLimits(void) {
    return {
        .largestTotal = std::uint64_t{8} << 30,
        .largestRatio = 100,
        .allowance = std::uint64_t{256} << 20,
        .mostEntries = 50'000,
        .leastPerFile = 4096,
    };
}

bool ust_zip_beginBudget(const ust_zip_limits* limits, uint64_t packedBytes, uint64_t entryCount,
                         ust_zip_budget* budget) {
    *budget = {.bytesLeft = 0, .chargePerFile = limits->leastPerFile};
    if (entryCount > limits->mostEntries)
        return false;
    // Past the largest total, the ratio no longer matters, and the product might not fit.
    const bool byTotal = limits->largestRatio == 0 || packedBytes >= limits->largestTotal / limits->largestRatio;
    const std::uint64_t byRatio = byTotal ? limits->largestTotal : packedBytes * limits->largestRatio;
    budget->bytesLeft = std::min(limits->largestTotal, std::max(limits->allowance, byRatio));
    return true;
}

bool ust_zip_capBudget(ust_zip_budget* budget, uint64_t bytes) {
    if (bytes >= budget->bytesLeft)
        return false;
    budget->bytesLeft = bytes;
    return true;
}

bool ust_zip_unpackingWrites(const char* name) {
    return guarded(false, [&] {
        // Some archivers write a backslash between folders.
        std::string path = fromHost(name);
        std::ranges::replace(path, '\\', '/');
        return std::filesystem::path(path).lexically_normal().has_filename() && path.find("__MACOSX") == path.npos;
    });
}

bool ust_zip_spendOnFile(ust_zip_budget* budget) {
    return ust_zip_spendOnBytes(budget, budget->chargePerFile);
}

bool ust_zip_spendOnBytes(ust_zip_budget* budget, uint64_t bytes) {
    if (bytes > budget->bytesLeft)
        return false;
    budget->bytesLeft -= bytes;
    return true;
}

ust_zip_Entries ust_zip_checkEntries(int archiveHandle, uint64_t packedBytes) {
    return withArchive(archiveHandle, zipEntries_damaged, [&](ZipArchive& archive) {
        // A check is no load: what a damaged entry tells must not pass for the outcome of one.
        const DetailsReading notALoad;
        if (!archive.isOpen())
            return zipEntries_damaged;
        const std::vector<std::string>& names = archive.fileNames();
        const ust_zip_limits limits = ust_zip_bookLimits();
        ust_zip_budget budget;
        if (!ust_zip_beginBudget(&limits, packedBytes, names.size(), &budget))
            return zipEntries_tooMany;
        // What unpacking leaves out is still read here, so it is bounded too, by as much again.
        ust_zip_budget leftOut = budget;
        std::vector<char> buffer(std::size_t{64} << 10);
        for (std::size_t index = 0; index < names.size(); ++index) {
            const StreamPtr entry = archive.openEntryAt(index);
            if (!entry->open())
                return zipEntries_damaged;
            const bool isWritten = ust_zip_unpackingWrites(names[index].c_str());
            if (isWritten && !ust_zip_spendOnFile(&budget))
                return zipEntries_tooLarge;
            ust_zip_budget& spent = isWritten ? budget : leftOut;
            for (std::int64_t read; (read = entry->read(buffer.data(), std::ssize(buffer))) > 0;) {
                if (!ust_zip_spendOnBytes(&spent, static_cast<std::uint64_t>(read)))
                    return zipEntries_tooLarge;
            }
            if (entry->failed())
                return zipEntries_damaged;
        }
        return zipEntries_whole;
    });
}
