/// The body of a content document as the generators need it: its elements, and the walk that enters and leaves each.
#pragma once

#include "loaders/element_tree.h"
#include "loaders/xhtml.h"

namespace ust {

namespace xhtml {

/// Empty when the stream cannot be read or has no body.
HTMLDom parseBodyDOM(const ManifestItem& item, const StreamPtr& stream, const Options& options);

} // namespace xhtml

/// Lifts sections that end a section up to the body, so that each can start a page. The order of the text stays.
void flattenSections(HTMLDom& dom);

/// Starts a part at each child of the body that is, or holds, an element of one of these names.
void breakHTMLDom(HTMLDom& dom, std::initializer_list<std::string_view> names);

} // namespace ust
