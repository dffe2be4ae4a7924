/// The words of a book's formulas under the reader's math speech settings, which the math thread finds and the book
/// keeps. The translator takes milliseconds for a formula, and longer at its start, so a thread that must not wait,
/// as the interface's, asks ahead and is told once they are found. Any thread may call these.
#pragma once

#include "document/document.h"

#include <functional>
#include <optional>

namespace ust::formulas {

/// The words, where they are known: empty ones where the formula cannot be spoken.
std::optional<std::string> known(const Document& book, const Text& formula);

/// Has the math thread find them, unless they are known or on their way already.
void askAhead(const DocumentPtr& book, const Text& formula);

/// Has the math thread hand them to `found`, once they are known.
void whenKnown(const DocumentPtr& book, const Text& formula, std::function<void(const std::string& words)> found);

/// Finds them on the calling thread, where they are not known.
std::string now(Document& book, const Text& formula);

} // namespace ust::formulas
