/// What a list of books shows beyond their titles, remembered by content id so that a page needs no request for each
/// book. A provider owns one, on the bookshelf thread; it lasts in the file "cachedMD.xml".
#pragma once

#include "core/content.h"

#include <QMap>

namespace bs::dodp {

struct CachedBookInfo {
    bool operator==(const CachedBookInfo&) const = default;

    QString author;
    QString thumbnail;
    QString size;
    QString format;
    QString dur;
};

class MetadataCache {
public:
    /// Reads the folder's file as far as it is sound. Entries without a cover are left out, to be fetched afresh.
    void load(const QString& folder);
    /// Writes the file if anything has changed. A failure costs only requests, so it is not reported.
    void save();

    /// A book without a location is not remembered.
    void remember(const Content::Book& book);
    /// Updates the entry of a book that has one; a book whose metadata never arrived gets none.
    void refresh(const Content::Book& book);
    /// Completes a listed book from its entry; false without one.
    bool applyTo(Content::Book& book) const;

private:
    QString path_;
    QMap<QString, CachedBookInfo> entries_;
    bool changed_ = false;
};

} // namespace bs::dodp
