/// EPUB 2 and 3. The book is never unpacked: its files are read when they are needed. Each loader gives null on
/// failure.
#pragma once

#include "document/document.h"

namespace ust {

struct DODPLoan;

enum class EpubExtent {
    Whole,
    /// The metadata, the manifest and the unresolved headings and pages, but no sections.
    MetadataOnly,
};

/// An EPUB file, or a ".zip" that holds one.
DocumentPtr loadEpubDocument(const std::string& path);
DocumentPtr loadEpubDocument(const StreamPtr& archive, EpubExtent extent);
DocumentPtr loadEpubDocument(const std::shared_ptr<ResourceLoader>& files, EpubExtent extent);
DocumentPtr loadEpubFolder(const std::string& folder);
/// Streamed from a DAISY Online service.
DocumentPtr loadEpubDODPv1(const DODPLoan& loan);

} // namespace ust
