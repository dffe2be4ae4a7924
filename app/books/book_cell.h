/// What a row of a list, or a tile of a grid, says and shows about a book. These ask the data-sync client, and so
/// belong to the main thread.
#pragma once

#include "library/records.h"

namespace lq {

struct BookCell {
    enum class Place { Unmarked, OnDevice, InCloud, Streamed, Missing };

    /// All that a screen reader says.
    std::string spoken;
    /// Format, size and playing time, after a warning that the book's file is missing where it is. A tile has only
    /// that warning, which it shows in place of the author.
    std::string information;
    Place place = Place::Unmarked;
    /// Marks a book that has not been read.
    bool star = false;
    /// How much has been read, when the bar is shown.
    std::optional<double> progress;
    /// The position is shared with the reader's other devices.
    bool synced = false;
};

BookCell rowFor(const Book& book, bool withSize);
BookCell tileFor(const Book& book);

} // namespace lq
