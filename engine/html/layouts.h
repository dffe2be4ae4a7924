/// Which generator each of the ust_reader_textSettings_Layouts stands for.
#pragma once

#include "html/book_kind.h"
#include "html/layout_options.h"
#include "html/simple_html_generator.h"

namespace ust {

/// With a screen reader it is one without word spans, so that the reader moves by sentence.
int automaticLayout(BookKind book, bool screenReaderRunning);

/// Set up but not attached. Null for a layout that shows the book's files as they are.
std::shared_ptr<SimpleHTMLGenerator> makeGenerator(int layout, BookKind book, const LayoutOptions& options);

} // namespace ust
