#pragma once

#include "document/document.h"

namespace ust {

/// Reads a newspaper of the UICI service: an archive of Latin-1 texts, in which an index such as "001-news-000.txt"
/// lists the titles of the articles "news-001.txt" and so on. Null on failure.
DocumentPtr loadUiciDocument(const std::string& path);

} // namespace ust
