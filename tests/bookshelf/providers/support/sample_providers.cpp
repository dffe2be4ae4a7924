#include "bookshelf/providers/support/sample_providers.h"

#include "support/book_builder.h"

#include <ust/load.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace test {

namespace {

QString withAddressOf(const HttpServer& server, const std::string& text) {
    return QString::fromStdString(text).replace("https://library.example/", server.url().c_str());
}

} // namespace

void SampleProviders::start(const std::string& family) {
    const QString page = withAddressOf(server, readFile(sourceFolder() / "docs/providers.md"));
    const QString block = page.section(QString::fromStdString("```json " + family), 1).section("```", 0, 0);
    for (const QJsonValue entry : QJsonDocument::fromJson(block.toUtf8()).array()) {
        const auto info = [&](const char* key) { return entry["content_provider_info"][key].toString().toStdString(); };
        const QByteArray root = QJsonDocument(entry["categories"][0].toObject()).toJson();
        host.addProvider({info("cpid"), info("iid"), info("url"), info("type"), root.toStdString()});
    }
    host.start();
}

void SampleProviders::serveCatalogueSignIn() {
    bs_setDeploymentValue("opds_reachability_url", server.url("/public").c_str());
    serve("GET", "/public", "");
    serve("GET", "/", R"({"publications": []})");
}

void SampleProviders::serve(const std::string& method, const std::string& path, const std::string& text) {
    server.on(method, path, HttpReply{withAddressOf(server, text).toStdString()});
}

testing::AssertionResult SampleProviders::downloadsAndOpens(const bs::dll::Book& book, bs::dll::Location* location) {
    const bs::dll::BookDownload* download = host.download(book, location);
    if (!download || download->state != bs::dll::DownloadState::Complete)
        return testing::AssertionFailure() << "the download did not complete";
    const bs::dll::Location& stored = *download->book.load()->locations;
    return testing::AssertionResult(ust_reader_load(stored.url, stored.mimetype))
           << stored.url << ", " << stored.mimetype;
}

void SampleProviders::logout(const std::string& providerId) {
    host.call([record = host.provider(providerId)] { bs_login(record, nullptr, nullptr, false); });
}

std::string SampleProviders::smallEpub() {
    return Epub{.chapters = {"<p>Hello.</p>"}}.files().zipped();
}

} // namespace test
