/// Decides what of a book's own markup may stand on a page. A book is untrusted, and its page can send commands to the
/// engine, so nothing passes that could run a script or fetch an address.
#pragma once

#include "foundation/attribute_list.h"
#include "html/markup.h"
#include "loaders/element_tree.h"

#include <initializer_list>
#include <optional>

namespace ust {

/// The name under which an element is written. One that is not known to be harmless gets `substitute`; the default
/// means nothing to a browser, so only the element's content shows.
std::string_view harmlessElementName(std::string_view element, std::string_view substitute = "book-element");
/// The same, or nothing for an element that is left out whole (`holdsCode`). Within a drawing, a "title" is the
/// drawing's name, which a browser neither shows nor runs.
std::string_view writtenElementName(std::string_view element, bool inDrawing = false);

bool isScriptAddress(std::string_view address);

/// A "url(" in CSS declarations or in the value of an SVG attribute, up to its ")".
struct CssAddress {
    std::size_t start = 0;
    /// Past the ")", or the end of the value where none closes it.
    std::size_t end = 0;
    /// The id of the element of the page that it leads to, which CSS may quote and set in white space. Empty where it
    /// may lead anywhere else.
    std::string_view id;
};

/// The first that starts at `from` or after it, whatever the case of its letters.
std::optional<CssAddress> findCssAddress(std::string_view value, std::size_t from = 0);

/// Whether CSS declarations, or the value of an SVG attribute, name nothing outside the page.
bool isSelfContainedStyle(std::string_view style);

/// What the values of attributes become on the page.
class AttributeValueOnPage {
public:
    /// The value that the page shows for the book's own, or nothing where it shows that one.
    virtual std::optional<std::string> operator()(std::string_view name, std::string_view value) const = 0;

protected:
    ~AttributeValueOnPage() = default;
};

/// Writes the harmless attributes, apart from those in `except`, each with a space before it and `after` behind it.
/// Whether one is harmless is told from the book's own value, which `onPage`, if given, then changes.
void writeAttributes(Markup& page, std::string_view element, const XML::AttributeList& attributes,
                     std::string_view after, std::initializer_list<std::string_view> except = {});
void writeAttributes(Markup& page, std::string_view element, const XML::AttributeList& attributes,
                     std::string_view after, std::initializer_list<std::string_view> except,
                     const AttributeValueOnPage& onPage);

/// Writes MathML that was stored as text: harmless tags without their attributes, and the text between them.
void writeFormula(Markup& page, std::string_view mathMl);

} // namespace ust
