/// DAISY 2.02: a navigation file whose links lead into synchronisation files. Each loader gives null on failure.
#pragma once

#include "document/document.h"

namespace ust {

struct DODPLoan;

/// From the path of the navigation file.
DocumentPtr loadDaisy202Document(const std::string& path);
DocumentPtr loadDaisy202DocumentZip(const std::string& path);
/// From the address of the book's folder.
DocumentPtr loadDaisy202DocumentHTTP(const std::string& url);
/// Streamed from a DAISY Online service.
DocumentPtr loadDaisy202DocumentDODP(const DODPLoan& loan);

/// Fills a document whose resource manager is set up. The navigation file is "ncc.html" or, failing that, `otherName`.
bool loadDaisy202Ncc(Document& document, const std::string& otherName = {});

} // namespace ust
