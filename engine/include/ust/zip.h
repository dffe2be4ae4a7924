/// Zip archives over stream handles. Archives and entries are handles too, and end with ust_stream_destroyStream.
#pragma once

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

#ifdef __cplusplus
}
#endif
