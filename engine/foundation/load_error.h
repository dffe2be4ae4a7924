/// Why the latest load failed, or, after one that succeeded, why the book is incomplete. The messages that go with it
/// are in the log's load-error list. Safe from any thread.
#pragma once

#include "foundation/log.h"

#include <atomic>
#include <string>

namespace ust {

/// The host is told the number.
enum class LoadError {
    None = 0,
    Unreadable = 1,
    PdfNeedsPassword = 3,
    /// A PDF file under a security handler that cannot be opened, or a zipped book whose entries are enciphered.
    Locked = 4,
    NoContent = 5,
    /// A damaged file of any kind: a PDF file, or a zipped book (EPUB, Word, DAISY and the others) whose archive is
    /// damaged past opening or holds an entry that is longer than it says, or says it is longer than it can be.
    Damaged = 6,
    PackageBroken = 7,
    NccBroken = 8,
    XmlBroken = 9,
    HtmlBroken = 10,
    StreamFailed = 11,
    StreamLogOnFailed = 12,
    StreamIssueFailed = 13,
    UnknownType = 15,
    /// Reading it would take more memory than a book may have.
    TooLarge = 17,
};

inline constinit std::atomic<LoadError> latestLoadError = LoadError::None;

/// Set on a thread while it reads a book's details for the shelf, which may happen while another thread loads the book
/// that is being opened: what the details' reading finds must not pass for that load's outcome.
inline thread_local constinit bool readingDetails = false;

/// The first fault of a load is the one told: what goes wrong after it mostly follows from it, as where a package cut
/// short no longer names a file, or a load gives up for want of what the fault took away.
inline void setLoadError(LoadError error) {
    LoadError none = LoadError::None;
    if (!readingDetails)
        latestLoadError.compare_exchange_strong(none, error);
}

/// Starts a load afresh with None, or tells a fault that outweighs whatever came before it.
inline void replaceLoadError(LoadError error) {
    if (!readingDetails)
        latestLoadError = error;
}

/// Keeps what the calls within it find from the host's load code.
class DetailsReading {
public:
    DetailsReading() : outer_(readingDetails) { readingDetails = true; }
    ~DetailsReading() { readingDetails = outer_; }
    DetailsReading(const DetailsReading&) = delete;
    DetailsReading& operator=(const DetailsReading&) = delete;

private:
    bool outer_;
};

/// For a book that opens without all of one of its parts, so that the reader is told that it is damaged.
inline void reportDamagedPart(const std::string& part, LoadError error = LoadError::XmlBroken) {
    ustLog(LogLevel::Error, "load", "Damaged part, read only up to its fault: %s", part.c_str());
    setLoadError(error);
}

} // namespace ust
