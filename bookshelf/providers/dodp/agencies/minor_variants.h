/// The agencies that differ from the DAISY Online provider in a detail or two.
#pragma once

#include "providers/dodp/dodp.h"

namespace bs::ContentProvider::Implementations {

/// Its short card numbers need a prefix, and its files are asked for by edition.
class CNIB : public DODP {
public:
    LoginResultFuturePtr login(const UserCredentials& credentials) override;

protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
    FileDownload* createFileDownload(const Content::Book& book) override;
};

/// Of several cover addresses, the one named "cover" counts.
class SBS : public DODP {
protected:
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
};

/// Each page asks for one item more, and its merged lists are the reader's shelf.
class ILABDO : public DODP {
protected:
    dodp::ItemRange pageRangeHook(const SearchContext& context) const override;
    void searchResultHook(const SearchContext& context, Content::Book& book) override;
};

} // namespace bs::ContentProvider::Implementations
