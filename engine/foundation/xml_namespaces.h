/// Spells the names of the vocabularies that books are made of one way, whatever prefix a file chose for them, so that
/// a reader that matches "item" or "dc:title" also reads "<opf:item>" and "<d:title xmlns:d=...>". Elements of a book's
/// main vocabularies lose their prefix, other names get the prefix that books commonly give them.
///
/// A name in another namespace, in none, or with a prefix that no declaration binds stays as written: older books use
/// prefixes that they never declare, and their readers match them as written. One parse owns one; no locks.
#pragma once

#include "foundation/attribute_list.h"

#include <vector>

namespace ust::XML {

class NamespaceScopes {
public:
    /// Takes the declarations of an element that starts. Every call is matched by one of `leave` as it ends.
    void enter(const AttributeList& attributes);
    void leave();

    /// The written name itself when that is already the usual spelling, which it mostly is; otherwise one in `spelt`.
    std::string_view elementName(std::string_view written, std::string& spelt) const;
    void respellAttributes(AttributeList& attributes) const;

    struct Vocabulary;

private:
    struct Binding {
        std::string prefix;
        /// Null for a namespace that needs no respelling, and where a declaration takes a default namespace away.
        const Vocabulary* vocabulary;
    };

    std::string_view respelt(std::string_view written, bool isElement, std::string& spelt) const;

    std::vector<Binding> bindings_;
    /// Where the bindings of each open element start.
    std::vector<std::size_t> scopes_;
};

} // namespace ust::XML
