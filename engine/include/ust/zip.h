/// Zip archives over stream handles. Archives and entries are handles too, and end with ust_stream_destroyStream.
/// Also the limits within which a book's archive is unpacked. Every function here may be called from any thread.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Always gives a handle; one over something that is no archive lists no entries.
int ust_zip_open(int streamHandle);

int ust_zip_fileCount(int archiveHandle);

/// Valid while the archive lives. Empty for an index out of range, and null for a handle that is no archive.
const char* ust_zip_fileName(int archiveHandle, int index);

/// An entry that reads forward only. Without an exact match, case is ignored and the name may be the end of an entry's
/// path. A missing entry still gives a handle, which fails to open.
int ust_zip_getFile(int archiveHandle, const char* name);
int ust_zip_getSeekableFile(int archiveHandle, const char* name);

/// What unpacking a book's archive may write. Whoever unpacks an archive or checks it first counts it so, so that an
/// archive that passes the check of its download also unpacks.
typedef struct ust_zip_limits {
    /// The most that a book may become, and so the most that a download of unknown length may bring.
    uint64_t largestTotal;
    /// Of unpacked to packed bytes, over the whole archive, past the allowance that any archive has: the silence of a
    /// recording packs well, and so does a small book's text.
    uint64_t largestRatio;
    uint64_t allowance;
    /// The largest books, with a recording and a text for every phrase, have some thousands of files.
    uint64_t mostEntries;
    /// What a file takes on a disk however small it is, counted besides the bytes that it holds.
    uint64_t leastPerFile;
} ust_zip_limits;

ust_zip_limits ust_zip_bookLimits(void);

/// What one unpacking may still write. The functions below set and spend it; its fields are there to be read.
typedef struct ust_zip_budget {
    uint64_t bytesLeft;
    /// What each file that is written takes from `bytesLeft` before its bytes.
    uint64_t chargePerFile;
} ust_zip_budget;

/// The budget of an archive of `packedBytes` bytes and `entryCount` entries, entries that are not written included.
/// False, with nothing to spend, when it has more entries than `limits` allow.
bool ust_zip_beginBudget(const ust_zip_limits* limits, uint64_t packedBytes, uint64_t entryCount,
                         ust_zip_budget* budget);

/// Lowers what the budget may still write to `bytes`, as a disk with less room than that does. False, with the budget
/// as it was, when it already had no more than that.
bool ust_zip_capBudget(ust_zip_budget* budget, uint64_t bytes);

/// Whether unpacking writes an entry of this name: a folder is made with the files in it, and the resource forks that
/// one archiver adds are left out. A backslash in the name separates folders, as some archivers write it.
bool ust_zip_unpackingWrites(const char* name);

/// Takes what a file that is unpacked costs before its bytes: the least that any file costs. False when the budget
/// lacks it.
bool ust_zip_spendOnFile(ust_zip_budget* budget);

/// Takes bytes that a file brings. False, and nothing taken, when the budget lacks them.
bool ust_zip_spendOnBytes(ust_zip_budget* budget, uint64_t bytes);

/// What reading every entry of an archive to its end found.
typedef enum ust_zip_Entries {
    zipEntries_whole,
    /// The archive does not open, or an entry does not open or does not read to its end as the archive says: one
    /// that is cut short, fails its checksum, is enciphered or is packed by a method that no book may use.
    zipEntries_damaged,
    /// The entries unpack to more than a book may.
    zipEntries_tooLarge,
    /// More entries than a book may have.
    zipEntries_tooMany,
} ust_zip_Entries;

/// Reads every entry of the archive to its end, as the engine opens it for a book, within the budget of a book's
/// archive of `packedBytes` bytes: what unpacking writes counts as it does there, and what it leaves out is bounded by
/// as much again. The bytes that come count, whatever the archive's table of entries declares.
ust_zip_Entries ust_zip_checkEntries(int archiveHandle, uint64_t packedBytes);

#ifdef __cplusplus
}
#endif
