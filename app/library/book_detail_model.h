/// What the book detail screen offers and lists for a book. Any thread may ask.
#pragma once

#include "library/bookshelf_module.h"

namespace lq {

/// From where the details were opened.
struct DetailContext {
    /// From a library's list.
    bool fromOnline = false;
    /// From the reading screen: information only.
    bool isReadOnly = false;
    /// From the list of the reader's loans at a library.
    bool isOnUserBookshelf = false;
};

enum class FirstAction { None, Open, Download, AddByDownloading, Borrow, OpenStreamed };
enum class SecondAction { None, DownloadCopy, Return, PlaySample };

struct DetailActions {
    FirstAction first = FirstAction::None;
    SecondAction second = SecondAction::None;
    /// What the trash button does, when there is one.
    std::optional<Removal> removal;
    bool canAssign = false;
};

DetailActions actionsFor(const Book& book, const DetailContext& context, bool online);

struct ReadProgress {
    std::string shown;
    std::string spoken;
};

/// None for a book that has not been read.
std::optional<ReadProgress> readProgressOf(const Book& book);

std::string descriptionOf(const Book& book);

} // namespace lq
