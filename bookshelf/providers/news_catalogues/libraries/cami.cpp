#include "providers/news_catalogues/libraries/cami.h"

#include "local/async.h"
#include "local/reading_engine.h"
#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

using namespace news;

namespace {

/// Replaces the archive by its files. Gives the name of the EPUB among them; empty when there is none.
QString unpackEpub(const QString& archive, const QString& folder) {
    if (!unzipFile(archive, QDir(folder)))
        return {};
    QFile::remove(archive);
    return QDir(folder).entryList({"*.epub"}, QDir::Files | QDir::Hidden).value(0);
}

} // namespace

QString CAMI::booksUrl(const QString& action) const {
    return url + "books/" + action + '?' + formEncoded({{"username", userName}, {"password", password}});
}

void CAMI::onLogin(const HttpResponse& response) {
    if (isOutage(response, signInShape()))
        return finishLogin(LoginResult::ConnectionTimeout);
    if (response.status == HttpStatus::Unauthorized)
        return finishLogin(LoginResult::WrongCredentials);
    const BookResponse answer = parseBookResponse(response.body, response.header("Content-Type"));
    // Only the service's own list says anything about the reader, with its error code.
    if (answer.errorCode.isEmpty())
        return finishLogin(LoginResult::ConnectionTimeout);
    if (answer.errorCode == "0" && response.ok())
        finishLogin(LoginResult::Success);
    else
        finishLogin(LoginResult::Failed, answer.errorMessage);
}

QNetworkReply* CAMI::createSearchRequest(const SearchQuery& query) {
    // The whole list is the first page.
    return query.pageNum > 1 ? nullptr : httpGet(QUrl(booksUrl("get_books")));
}

bool CAMI::parseSearchReply(const SearchQuery&, const QByteArray& body, SearchResult& result) {
    result.items = parseBookResponse(body, replyContentType()).books;
    return true;
}

CAMI::BookResponse CAMI::parseBookResponse(const QByteArray& body, const QByteArray& contentType) const {
    BookResponse answer;
    Content::Book book;
    const QHash<QString, QString*> fields = {{"id", &book.localId},
                                             {"title", &book.title},
                                             {"author", &book.author},
                                             {"edition", &book.edition},
                                             {"error_code", &answer.errorCode},
                                             {"error_message", &answer.errorMessage}};
    forEachElement(
        body,
        [&](const XmlElement& element) {
            if (QString* field = fields.value(element.name)) {
                *field += element.text();
            } else if (element.name == "isbn10") {
                book.addMetaNvp("X-ISBN", element.text());
            } else if (element.name == "isbn13") {
                book.addMetaNvp("X-ISBN13", element.text());
            } else if (element.name == "book") {
                finishBook(book);
                answer.books.append(std::exchange(book, {}));
            }
        },
        contentType);
    return answer;
}

void CAMI::finishBook(Content::Book& book) const {
    book.generateId();
    book.contentProviderId = contentProviderId;
    book.addMetaNvp("X-CAMI ID", book.localId);
    if (!userName.isEmpty())
        book.addMetaNvp("CAMI_USER", userName);
    book.addLocation({"cami://" + book.localId, "application/epub+zip"});
}

FileDownload* CAMI::getFileDownload(const Content::Book& book, const Content::Location&) {
    return new CAMIDownload(booksUrl("download_book") + "&id=" + percentEncoded(book.localId), book, workFolder);
}

void CAMIDownload::prepare() {
    transferSingle(address_, QDir(folder).dirName() + ".zip");
}

void CAMIDownload::onAllFilesFinished() {
    // The end outlives an aborted download, to remove what was still being written.
    runInPool(
        nullptr, [zip = file.fileName(), unpacked = folder] { return unpackEpub(zip, unpacked); },
        [self = QPointer(this), unpacked = folder](const QString& mainFile) {
            if (!self || self->hasEnded())
                return removeFolder(unpacked);
            if (mainFile.isEmpty())
                return self->fail();
            self->setMainFile(mainFile);
            self->succeed();
        });
}

} // namespace bs::ContentProvider::Implementations
