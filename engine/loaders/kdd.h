#pragma once

#include "document/document.h"

namespace ust {

/// Reads a textbook of the KDD service: an archive with one text file for each chapter, and perhaps a list of their
/// order and titles. Each chapter is a heading and a page. Null on failure.
DocumentPtr loadKddDocument(const std::string& path);

} // namespace ust
