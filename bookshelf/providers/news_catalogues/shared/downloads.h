/// The three shapes that the downloads of these services take. Like every download they live on the bookshelf thread.
#pragma once

#include "core/multi_file_download.h"
#include "providers/news_catalogues/shared/requests.h"

namespace bs::news {

/// One file, whose address a subclass finds out in `prepare`. The provider reserves the output.
class PreparedDownload : public BookDownload {
protected:
    PreparedDownload() { prefetch = true; }

    /// Ends the preparation. Fails with `failure` unless this is a web address.
    void transferFrom(const QString& address, const QString& failure = {});
    Await awaiter();
};

/// One file behind credentials, which go only to the service's own origin: not to a file that the service's answer
/// placed elsewhere, nor on a redirect to another server.
class AuthorisedDownload : public BookDownload {
public:
    AuthorisedDownload(const QUrl& source, HttpHeaders credentials, QUrl service)
        : BookDownload(source, QString()), credentials_(std::move(credentials)), service_(std::move(service)) {}

protected:
    void onBeforeStart(QNetworkRequest& request) override;

private:
    HttpHeaders credentials_;
    QUrl service_;
};

/// A book in a folder of its own, which goes unless the download completes. A subclass names the files in `prepare`.
class FolderDownload : public MultiFileDownload {
public:
    ~FolderDownload() override;

protected:
    FolderDownload(const Content::Book& content, const QString& parentFolder);

    // These fail the download, and give false, for an address that is not on the web, a name that is not that of a
    // file directly in the folder, or a file that cannot be written.
    bool addMember(const QString& address, const QString& name, qint64 size = 0, const QString& bearerToken = {});
    bool writeMember(const QString& name, const QByteArray& bytes);

    /// Names the member through which the book is opened.
    void setMainFile(const QString& name);
    /// Downloads a book that is one file.
    void transferSingle(const QString& address, const QString& name);
    void discardOutput() override;

    /// Ends in a separator; empty when it could not be made.
    const QString folder;

private:
    QString memberPath(const QString& name) const;
};

/// Removes a download's folder with all that it holds; nothing for an empty path.
void removeFolder(const QString& folder);

} // namespace bs::news
