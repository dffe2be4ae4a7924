/// Reads NFB Newsline's lists of publications. Any thread may call it.
#pragma once

#include "core/content.h"

#include <QStringList>

namespace bs::nfb {

inline constexpr char favouriteGroup[] = "favourite";

struct ContentItem {
    QString contentId;
    QString contentName;
    QStringList groups;
    /// Up to three. A location's address is the service's word for the issue: "Current", "Previous" or "Major".
    Content::IssueList issues;
};

/// The publications that have an issue, sorted by name. Favourites also join `favouriteGroup`.
/// `contentType` is the answer's Content-Type, which may name the encoding of its text.
QVector<ContentItem> parseContentList(const QByteArray& xml, bool areFavourites, const QByteArray& contentType = {});

} // namespace bs::nfb
