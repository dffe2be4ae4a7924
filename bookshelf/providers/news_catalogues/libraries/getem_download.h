/// The folder in which GETEM keeps a book's files, and the download from it.
#pragma once

#include "providers/news_catalogues/shared/downloads.h"

#include <optional>

namespace bs::ContentProvider::Implementations {

struct GetemFolder {
    QNetworkReply* fileListingRequest() const;
    /// The names as the service writes them, partly percent-encoded; none when the request failed.
    QStringList parseFileListing(const HttpResponse& listing) const;
    QString addressOf(const QString& listedName) const;

    QString baseUrl;
    QString session;
    QString name;
};

struct GetemTextFile {
    QString name;
    QString mimeType;
};

bool isGetemTextBook(const Content::Book& book);
/// The first file of the format that reads best.
std::optional<GetemTextFile> chooseGetemTextFile(const QStringList& listedNames);

/// Fetches the one file of a text-only book, or the tracks of an audio book with a playlist of them.
class GetemBookDownload : public news::FolderDownload {
public:
    GetemBookDownload(GetemFolder source, const Content::Book& content, const QString& parentFolder)
        : FolderDownload(content, parentFolder), source_(std::move(source)) {}

private:
    void prepare() override;
    void downloadTextOnlyBook(const QStringList& listedNames);
    void downloadAudioBook(const QStringList& listedNames);

    GetemFolder source_;
};

} // namespace bs::ContentProvider::Implementations
