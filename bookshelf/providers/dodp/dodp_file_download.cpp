#include "providers/dodp/dodp_file_download.h"

#include "core/file_names.h"
#include "core/files.h"
#include "providers/dodp/book_mapping.h"

#include <QDir>

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char packedEpub[] = "application/epub+zip";

/// Services mark a loan without end by a far date, which must still fit a 32-bit time.
QString expiryOf(const QString& returnBy) {
    constexpr int yearDigits = 4;
    constexpr int firstYear = 2010;
    constexpr int lastYear = 2037;
    const int year = returnBy.left(yearDigits).toInt();
    const bool outOfRange = returnBy.size() > yearDigits && (year < firstYear || year > lastYear);
    return returnBy.isEmpty() || outOfRange ? "2037-12-24T00:00:00" : returnBy;
}

bool isPackedEpub(const Content::Book& book) {
    const QString mimeType = book.locations.value(0).mimetype;
    return mimeType == packedEpub || mimeType == "application/epub3+zip";
}

} // namespace

DODPFileDownload::DODPFileDownload(dodp::SessionPtr session, const Content::Book& content, QString downloadFolder)
    : client(session), contentId(content.localId), downloadFolder_(std::move(downloadFolder)),
      service_(session->serviceUrl) {
    setBook(content);
    prefetch = true;
}

void DODPFileDownload::prepare() {
    client.getContentMetadata(contentId, step(&DODPFileDownload::onContentMeta));
}

void DODPFileDownload::onContentMeta(const dodp::Metadata& metadata) {
    if (metadata.failed()) {
        fail(metadata.errorText);
        return;
    }
    if (book.locations.isEmpty())
        book = dodp::bookFromMetadata(metadata.value, book);
    if (issueFirst)
        client.issueContent(contentId, step(&DODPFileDownload::onIssueContent));
    else
        fetchContentResources();
}

void DODPFileDownload::onIssueContent(const dodp::Bool& status) {
    if (!status.failed()) {
        fetchContentResources();
        return;
    }
    if (debugOutput)
        debugOutput("onIssueContent FAILED");
    // A loan that is refused is the library's decision, not a download that went wrong.
    failureRecorded = true;
    fail(status.errorText);
}

void DODPFileDownload::fetchContentResources() {
    ++resourceRequests_;
    client.getContentResources(contentId, step(&DODPFileDownload::onContentResources));
}

void DODPFileDownload::onContentResources(const dodp::ContentResources& answer) {
    if (answer.failed()) {
        if (resourceRequests_ > retryLimit)
            fail(answer.errorText);
        else
            after(retryDelay, [this] { fetchContentResources(); });
        return;
    }
    if (answer.value.resources.isEmpty()) {
        fail("The library lists no files for this book.");
        return;
    }
    targetFolder_ = qts::reserveFolder(downloadFolder_, folderName(), contentId);
    if (targetFolder_.isEmpty()) {
        fail("The folder for this book could not be created.");
        return;
    }
    if (book.metaValue("requiresReturn").compare("true", Qt::CaseInsensitive) == 0)
        book.setMetaValue("Expires", expiryOf(answer.value.returnBy));

    // For a book in a folder the import looks for the real start file beside this one.
    file.setFileName(targetFolder_ + "ncc.html");
    if (std::ranges::all_of(answer.value.resources, [this](const auto& resource) { return addResource(resource); }))
        finishPrefetch();
}

bool DODPFileDownload::addResource(const dodp::resource& resource) {
    const QString path = qts::confinedPath(targetFolder_, QUrl::fromPercentEncoding(resource.localURI.toUtf8()));
    const QUrl address = linkedAddress(service_, resource.uri);
    if (path.isEmpty() || address.isEmpty()) {
        fail("The library lists a file with an unsafe name or address.");
        return false;
    }
    if (!qts::mkpath(QFileInfo(path).path())) {
        fail("A folder within this book could not be created.");
        return false;
    }
    if (resource.mimeType == packedEpub && isPackedEpub(book))
        file.setFileName(path);
    addFile(address.toString(QUrl::FullyEncoded), path, resource.size);
    return true;
}

QString DODPFileDownload::folderName() const {
    return qts::toSafeFileName(book.title).remove('.');
}

bool DODPFileDownload::ShouldReportProgress() {
    const int percent = static_cast<int>(progress() * 100);
    return std::exchange(reportedPercent_, percent) != percent;
}

void DODPFileDownload::discardOutput() {
    MultiFileDownload::discardOutput();
    if (!targetFolder_.isEmpty())
        QDir(targetFolder_).removeRecursively();
}

} // namespace bs::ContentProvider::Implementations
