/// Tells an HTML text that was cut short from one that is only sloppy. Any thread may call it.
///
/// Real pages leave out much that the HTML standard lets them leave out: the end tags of paragraphs, list items, table
/// cells, the body and the document itself. None of that counts. What counts is an end of the input that the standard
/// calls an error: inside a tag, an attribute value, a comment or a declaration, or with an element still open whose
/// end tag may not be left out, such as a "div", a "span", a heading or a "table". An end tag of the body or of the
/// document that nothing but white space and comments follows says that the author ended it there, whatever was left
/// open before it.
#pragma once

#include <string_view>

namespace ust::XML {

bool htmlEndsCutShort(std::string_view html);

} // namespace ust::XML
