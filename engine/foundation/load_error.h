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
    PdfProtected = 4,
    NoContent = 5,
    PdfBroken = 6,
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

inline void setLoadError(LoadError error) {
    latestLoadError = error;
}

/// For a book that opens without all of one of its parts, so that the reader is told that it is damaged.
inline void reportDamagedPart(const std::string& part, LoadError error = LoadError::XmlBroken) {
    ustLog(LogLevel::Error, "load", "Damaged part, read only up to its fault: %s", part.c_str());
    setLoadError(error);
}

} // namespace ust
