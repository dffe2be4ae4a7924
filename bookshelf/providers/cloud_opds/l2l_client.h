/// The action API of the L2L service: every request is a form posted to one script, and every answer is JSON.
#pragma once

#include "core/http.h"

namespace bs::ContentProvider::Implementations::l2l {

/// A value: a download keeps the session that it was created with.
struct l2l_client {
    QNetworkReply* Login(const QString& userName, const QString& password) const;
    QNetworkReply* SimpleSearch(const QString& term, int page, int recordsPerPage) const;
    QNetworkReply* BrowseCategories(int level, int parentId) const;
    QNetworkReply* DownloadDetails(const QString& captionUsi) const;
    QNetworkReply* Purchase(const QString& captionUsi, const QString& groupId) const;
    QNetworkReply* Download(const QString& captionUsi) const;

    /// Scheme and host; empty while the deployment names none, and then no request is sent.
    QString siteRoot;
    QString apiKey;
    /// Empty while signed out.
    QString sessionId;
};

/// A client with the deployment's address and key.
l2l_client makeClient();

struct l2l_reply {
    /// Empty after an error, and when the answer is not the service's JSON.
    QJsonObject members;
    /// The service's own sentence for the reader; empty when it gave none, or markup.
    QString error;
};

/// The service reports failures in the body, so the HTTP status is not looked at.
l2l_reply parseReply(const HttpResponse& response);

/// The type for one of the service's format labels, or `unknownFormat`.
QString formatMimeType(const QString& label);
inline constexpr char unknownFormat[] = "UNKNOWN";

} // namespace bs::ContentProvider::Implementations::l2l
