/// A library whose questions become menus, lists to browse, and forms that the host lets the reader fill in.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

class DZDN : public DODP {
public:
    CategoryFuturePtr getCategories(const QString& identifier) override;

private:
    Category categoryOf(const dodp::Question& answer, const QString& identifier);

    /// The first menu is asked for at sign-in, where only the entry that opens it is wanted.
    bool firstMenu_ = true;
};

/// The same menus, at a service that marks some of its ids and describes its formats in prose.
class VA : public DZDN {
protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
    Content::Book onBookInfo(const dodp::Metadata& metadata, const Content::Book& book) override;
};

} // namespace bs::ContentProvider::Implementations
