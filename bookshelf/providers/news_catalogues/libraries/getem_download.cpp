#include "providers/news_catalogues/libraries/getem_download.h"

#include "providers/news_catalogues/shared/replies.h"

namespace bs::ContentProvider::Implementations {

namespace {

constexpr char playlistName[] = "playlist.m3u";

QString replaced(QString text, std::initializer_list<std::pair<const char*, const char*>> replacements) {
    for (const auto& [from, to] : replacements)
        text.replace(from, to);
    return text;
}

QString decodeFileName(const QString& listedName) {
    return replaced(listedName, {{"%20", " "}, {"%28", "("}, {"%29", ")"}, {"%2D", "-"}, {"%2E", "."}});
}

QString localNameOf(const QString& listedName) {
    return replaced(
        decodeFileName(listedName),
        {{"%C3%87", "c"}, {"%C4%9F", "g"}, {"%C4%B1", "i"}, {"%C5%9F", "s"}, {"%C3%BC", "u"}, {"%C3%B6", "o"}});
}

/// Keeps a path one query value, and leaves the escapes that the service has put into it.
QString pathValue(const QString& path) {
    return QUrl::toPercentEncoding(path, "%/()");
}

} // namespace

QNetworkReply* GetemFolder::fileListingRequest() const {
    return httpGet(
        QUrl(baseUrl + "_servis-eser-dosyalar.php?dir=" + pathValue(name) + "&servicetype=xml&qs_session=" + session));
}

QStringList GetemFolder::parseFileListing(const HttpResponse& listing) const {
    QStringList names;
    if (!listing.ok())
        return names;
    news::forEachElement(listing, [&](const news::XmlElement& element) {
        if (element.name == "string" && element.content != name)
            names.append(element.text());
    });
    return names;
}

QString GetemFolder::addressOf(const QString& listedName) const {
    return baseUrl + "downloadservis.php?dir=" + pathValue(name + '/' + decodeFileName(listedName)) +
           "&qs_session=" + session;
}

bool isGetemTextBook(const Content::Book& book) {
    return book.metaValue("TextOnlyBook") == "true";
}

std::optional<GetemTextFile> chooseGetemTextFile(const QStringList& listedNames) {
    constexpr std::pair<const char*, const char*> formats[] = {
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".pdf", "application/pdf"},
        {".txt", "text/plain"}};
    for (const auto& [extension, mimeType] : formats) {
        for (const QString& name : listedNames) {
            if (decodeFileName(name).contains(extension))
                return GetemTextFile{name, mimeType};
        }
    }
    return std::nullopt;
}

void GetemBookDownload::prepare() {
    progressByCount = true;
    await(source_.fileListingRequest(), [this](const HttpResponse& listing) {
        if (isGetemTextBook(book))
            downloadTextOnlyBook(source_.parseFileListing(listing));
        else
            downloadAudioBook(source_.parseFileListing(listing));
    });
}

void GetemBookDownload::downloadTextOnlyBook(const QStringList& listedNames) {
    const auto text = chooseGetemTextFile(listedNames);
    if (!text || book.locations.isEmpty())
        return fail();
    book.addLocation(book.locations.takeFirst());
    book.locations.last().mimetype = text->mimeType;
    location.mimetype = text->mimeType;
    transferSingle(source_.addressOf(text->name), localNameOf(text->name));
}

void GetemBookDownload::downloadAudioBook(const QStringList& listedNames) {
    QByteArray playlist = "#EXTM3U\n";
    for (const QString& name : listedNames) {
        const QString localName = localNameOf(name);
        if (!localName.contains(".mp3", Qt::CaseInsensitive))
            continue;
        // A line end in a name would put an entry of the server's choice into the playlist.
        if (localName.contains('\n') || localName.contains('\r') || !addMember(source_.addressOf(name), localName))
            return fail();
        playlist += localName.toUtf8() + '\n';
    }
    if (!writeMember(playlistName, playlist))
        return;
    setMainFile(playlistName);
    finishPrefetch();
}

} // namespace bs::ContentProvider::Implementations
