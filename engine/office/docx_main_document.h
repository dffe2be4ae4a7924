#pragma once

#include "document/document.h"
#include "office/docx_numbering.h"
#include "office/docx_styles.h"

namespace ust {

/// What the ids in one part of a package stand for. Every part has ids of its own.
using DocxRelationships = std::unordered_map<std::string, const ManifestItem*>;

/// Reads the main part of a DOCX package into a new section of the document, with its headings and pages. A part that
/// is not well formed is read past its faults, and one cut short gives what came before the cut.
XML::Parsed parseMainDocument(Document& document, const ManifestItem& part, const DocxRelationships& relationships,
                              const WordStyles& styles, const DocxNumbering& numbering);

} // namespace ust
