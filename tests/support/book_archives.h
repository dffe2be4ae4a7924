/// Archives on either side of what a book may unpack to, each with the verdict that every place that checks or unpacks
/// one must give alike: a download that lets one through must not leave a book that then fails to unpack.
#pragma once

#include "support/book_builder.h"

namespace test {

struct ArchiveAtTheLimits {
    std::string what;
    std::string mimeType;
    BookFiles files;
    bool isWithinThem;
};

std::vector<ArchiveAtTheLimits> archivesAtTheLimits();

} // namespace test
