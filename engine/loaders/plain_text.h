/// Plain text as a book in which every line is a paragraph. Each loader gives null on failure.
#pragma once

#include "document/document.h"

namespace ust {

DocumentPtr loadPlainTextUTF8Document(const std::string& path);
DocumentPtr loadPlainTextUTF8StreamDocument(const StreamPtr& stream, const std::string& name);
/// The first ".txt" of an archive.
DocumentPtr loadPlainTextZip(const std::string& path);

/// The stream's text as UTF-8; empty when it cannot be read.
std::string readPlainText(const StreamPtr& stream);

/// Adds a section named like the file, with a paragraph for each line of the text.
Section& buildPlainTextSection(Document& document, const std::string& name, std::string_view text);

/// A paragraph of such a section that is not yet in its tree.
Text& makePlainParagraph(Document& document, const Section& section, std::string content);

void finishPlainTextDocument(Document& document);

} // namespace ust
