#include "core/book_provider.h"
#include "core/copy_dir_progress.h"
#include "core/file_name_codec.h"
#include "core/file_names.h"
#include "core/formats.h"
#include "core/http.h"
#include "core/id3_tags.h"
#include "core/outage.h"
#include "core/xml_reader.h"
#include "support/folders.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using namespace qts;
using namespace std::string_literals;

TEST(FileNames, TextsFromOutsideStayInsideTheirFolder) {
    for (const auto& [text, safe] : {std::pair{"My Book: Vol. 2", "My_Book_Vol._2"},
                                     {"..hidden..", "__hidden__"},
                                     {"../../x", "____x"},
                                     {"Ωμέγα", ""}})
        EXPECT_EQ(toSafeFileName(text), safe) << text;
    for (const char* name : {"../x", "a/../../x", "/etc/x", "..\\x", "a/..", ""})
        EXPECT_EQ(confinedPath("/books", name), "") << name;
    EXPECT_EQ(confinedPath("/books", "audio/./1.mp3"), "/books/audio/1.mp3");
}

TEST(FileNames, EveryNameComesBackToItsBytesAndUtf8ReadsAsUtf8) {
    useFileNameCodec();
    for (const std::string& bytes :
         {"caf\xe9.epub"s, "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x93\x96"s, "\xc3"s, "x\xe4\xb8"s, "\xed\xb2\x80"s,
          "\xc0\xaf"s, "\xf4\x90\x80\x80"s, "\xff\xfe\x80"s, "plain"s}) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(bytes));
        EXPECT_EQ(QFile::encodeName(name).toStdString(), bytes);
        const bool isUtf8 = QString::fromUtf8(bytes.data()).toUtf8().toStdString() == bytes;
        EXPECT_EQ(name == QString::fromUtf8(bytes.data()), isUtf8) << bytes;
        EXPECT_EQ(shownFileText(name), QString::fromUtf8(bytes.data())) << bytes;
    }
    // Any bytes that a name may hold, which are all but zero.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes(static_cast<int>(random() % 12), '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : 1 + random() % 0xFF);
        ASSERT_EQ(QFile::encodeName(QFile::decodeName(bytes)), bytes) << bytes.toHex().constData();
    }
    // A text that no name holds has no bytes of its own: an unpaired surrogate is written as U+FFFD.
    EXPECT_EQ(QFile::encodeName(QString(QChar(0xD800)) + 'a'), "\xef\xbf\xbd"
                                                               "a");

    const test::TempFolder folder;
    folder.write("caf\xe9.txt", "x");
    const QStringList listed = QDir(QFile::decodeName(folder.path().c_str())).entryList(QDir::Files);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(QFile::decodeName(folder.path().c_str())).filePath(listed.first())));
}

TEST(FileNames, NoTwoDownloadsShareAFile) {
    const test::TempFolder folder;
    const auto reserved = [&](const QString& name, const char* id) {
        return QFileInfo(reserveFile(folder.path().c_str(), name, "pdf", id)).fileName();
    };
    EXPECT_EQ(reserved("Essay", "1"), "Essay.pdf");
    EXPECT_EQ(reserved("Essay", "2"), "Essay_2.pdf");
    EXPECT_EQ(reserved("Essay", "2"), "Essay_20000.pdf");
    EXPECT_EQ(reserved("Ω - Ψ", "3"), "3.pdf");
    EXPECT_EQ(reserved(QString(100, 'a'), "4"), QString(80, 'a') + ".pdf");
}

TEST(Folders, AreCopiedAndEmptiedWithHiddenEntriesButNotThroughLinks) {
    const test::TempFolder book, copy, outside;
    for (const char* name : {"a", "sub/.hidden", "sub/b"})
        book.write(name, "x");
    outside.write("precious", "x");
    std::filesystem::create_directory_symlink(outside.path(), book / "sub/link");

    CopyDirProgress progress;
    std::vector<uint> reported;
    QObject::connect(&progress, &CopyDirProgress::fileCopied, [&](uint index) { reported.push_back(index); });
    EXPECT_TRUE(copyDir(book.path().c_str(), true, copy.path().c_str(), &progress));
    EXPECT_THAT(reported, testing::ElementsAre(1, 2));
    EXPECT_TRUE(exists(copy / "sub/.hidden"));

    EXPECT_TRUE(removeDir(book.path().c_str(), true));
    EXPECT_TRUE(isEmptyDir(book.path().c_str()));
    EXPECT_TRUE(exists(outside / "precious"));
}

TEST(Addresses, AnIdKeepsItsPathButCannotClimbOrLeaveTheService) {
    const struct {
        const char* address;
        const char* id;
        const char* rest;
        const char* named;
    } cases[] = {
        {"https://news.example/Url/", "12/34", "", "https://news.example/Url/12/34"},
        {"https://news.example/opds2/", "https://other.example/b?x=1", "",
         "https://news.example/opds2/https://other.example/b%3Fx%3D1"},
        {"https://news.example/get?id=", "a&b=c#d+e f%2F", "",
         "https://news.example/get?id=a%26b%3Dc%23d%2Be%20f%252F"},
        {"https://news.example/book/", "7/a", "/borrow", "https://news.example/book/7/a/borrow"},
        {"https://news.example/get/", "..a/b..", "", "https://news.example/get/..a/b.."},
        {"https://news.example/get/", "..", "", ""},
        {"https://news.example/get/", "7/../../admin", "", ""},
        {"https://news.example/get/", "..\\admin", "", ""},
        {"https://news.example/get/", "7\\..\\..\\admin", "", ""},
        {"https://news.example/get/", "7/..\\", "", ""},
        {"https://news.example/get/", "a\\b..\\c", "", "https://news.example/get/a%5Cb..%5Cc"},
        {"https://news.example", "@elsewhere.example/x", "", ""},
        {"https://news.example", ".elsewhere.example/x", "", ""},
        {"https://news.example", ":8080/x", "", ""},
        {"", "7", "", ""},
    };
    for (const auto& [address, id, rest, named] : cases)
        EXPECT_EQ(bs::addressWithId(address, id, rest).toString(QUrl::FullyEncoded).toStdString(), named) << id;
}

TEST(Addresses, ASignInGoesToItsOwnOriginAndToItsHostMovedToHttpsOnly) {
    const struct {
        const char* first;
        const char* target;
        bool receives;
    } cases[] = {
        {"http://lib.example/book", "http://lib.example:80/other", true},
        {"https://lib.example:8443/book", "https://lib.example:8443/a", true},
        {"http://lib.example/book", "https://lib.example/book", true},
        {"http://lib.example:80/book", "https://lib.example:443/book", true},
        {"http://lib.example/book", "https://lib.example:8443/book", false},
        {"http://lib.example:8080/book", "https://lib.example/book", false},
        {"http://lib.example/book", "https://cdn.example/book", false},
        {"http://lib.example/book", "http://lib.example:8080/book", false},
        {"https://lib.example/book", "http://lib.example/book", false},
        {"http://lib.example/book", "ftp://lib.example/book", false},
    };
    for (const auto& [first, target, receives] : cases)
        EXPECT_EQ(bs::mayReceiveCredentials(QUrl(first), QUrl(target)), receives) << first << " to " << target;
}

TEST(SignInShape, TellsTheServicesWordFromWhatStandsInForIt) {
    const auto reply = [](int status, const char* body, QList<QNetworkReply::RawHeaderPair> headers = {}) {
        return bs::HttpResponse{status, body, QUrl("http://library.test/login"), std::move(headers)};
    };
    const char* const page = "<!DOCTYPE html><html><body>Access denied by firewall policy</body></html>";
    const bs::SignInShape json{bs::AnswerFormat::JsonObject, {"access_token", "error"}};
    const bs::SignInShape site{bs::AnswerFormat::Html, {R"(name="login[password]")", "<pre>", "Unknown reader"}};
    const bs::SignInShape soap{bs::AnswerFormat::Soap};
    const auto soapFault = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault/>)"
                           R"(</s:Body></s:Envelope>)";
    const std::tuple<bs::HttpResponse, bs::SignInShape, bool> cases[] = {
        {reply(200, R"({"access_token": "S3SS"})"), json, false},
        {reply(200, R"({"error": "Unknown reader"})"), json, false},
        {reply(200, "{}"), json, false},
        {reply(200, R"({"status": "maintenance"})"), json, true},
        {reply(200, R"([{"access_token": "S3SS"}])"), json, true},
        {reply(200, ""), json, true},
        {reply(302, "", {{"Location", "/maintenance"}}), json, true},
        {reply(302, "", {{"Location", "/home"}}), {bs::AnswerFormat::Html, {}, true}, false},
        {reply(401, ""), json, false},
        {reply(401, page), json, true},
        {reply(401, page, {{"WWW-Authenticate", "Bearer"}}), json, false},
        {reply(403, ""), json, false},
        {reply(403, "The token has expired."), json, false},
        {reply(403, page), json, true},
        {reply(406, page), json, true},
        {reply(407, ""), json, true},
        {reply(403, R"(<html><form><input name="login[password]"/></form></html>)"), site, false},
        {reply(200, page), site, true},
        {reply(200, "<html><PRE>a\nb</PRE></html>"), site, false},
        {reply(200, "<html><p>Unknown <b>reader</b></p></html>"), site, false},
        {reply(200, "<html><p>Unknown reader &amp; card</p></html>"), site, false},
        // A mark counts only where the reader would see it.
        {reply(403, R"(<html><!-- <input name="login[password]"/> --><p>Denied</p></html>)"), site, true},
        {reply(200, R"(<html><script>var f = '<input name="login[password]"/><pre>x</pre>';</script></html>)"), site,
         true},
        {reply(200, R"(<html><style>p::after { content: "Unknown reader" }</style></html>)"), site, true},
        {reply(200, R"(<html><p>name="login[password]"</p></html>)"), site, true},
        {reply(200, soapFault), soap, false},
        {reply(200, "<?xml version='1.0'?><notice>Back at noon</notice>"), soap, true},
        {reply(200, page), {}, false},
        {reply(401, page), {}, true},
    };
    for (const auto& [response, shape, outage] : cases)
        EXPECT_EQ(bs::isOutage(response, shape), outage) << response.status << " " << response.body.toStdString();
}

TEST(Formats, AreFoundExactlyAndGiveTheirCharset) {
    for (const char* type : {"text/html; charset=UTF-8 ", "text/html;charset=\"UTF-8\""}) {
        QString charset;
        EXPECT_EQ(bs::Content::getFormat(type, &charset).value().extension, "html");
        EXPECT_EQ(charset, "UTF-8");
    }
    EXPECT_FALSE(bs::Content::getFormat("epub"));
    EXPECT_EQ(bs::Content::getFormat("application/nimas+zip").value().archiveContentType, "application/nimas");
}

TEST(Book, TheIdIsTheDigestOfItsFieldsRunTogether) {
    bs::Content::Book book;
    book.title = "a";
    book.author = "b";
    book.language = "c";
    book.generateId();
    EXPECT_EQ(book.id, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Log, SecretsAreMaskedInEveryForm) {
    for (const char* line : {"http://h/?api_key=hush&q=Emma", "http://ann:hush@h/Emma", "u=Emma;password=hush",
                             R"({"token_access":"hu\"hush","t":"Emma"})", "<a:password>hush</a:password>Emma",
                             R"({"@microsoft.graph.downloadUrl": "https://hush", "author": "Emma"})",
                             "<dc:author>Emma</dc:author> Bearer hushhush"}) {
        const QString text = bs::maskSecrets(line);
        EXPECT_TRUE(text.contains("Emma") && !text.contains("hush")) << text.toStdString();
    }
}

TEST(XmlReader, ReportsPrefixedNamesUpToABreak) {
    QStringList events;
    const auto note = [&](const QString& text, const auto&...) { events.append(text); };
    EXPECT_TRUE(readXmlText("<a><dc:title>hi</dc:title><b", note, note, note));
    EXPECT_EQ(events, QStringList({"a", "dc:title", "hi", "dc:title"}));
}

TEST(Id3, ReadsTextsUpToTheirEndAndSurvivesCutFrames) {
    const auto frame = [](const std::string& id, const std::string& content) {
        return id + "\0\0\0"s + static_cast<char>(content.size()) + "\0\0"s + content;
    };
    const std::string artistFrame = frame("TPE1", "\1\xFF\xFER\0\0\0"s);
    const test::TempFolder folder;
    for (const auto& [body, expected] :
         {std::pair{frame("TALB", "\0A\0"s) + frame("TIT2", "\0T"s) + artistFrame, "A/R"},
          {frame("TIT2", "\0T"s) + frame("TALB", "") + artistFrame, "T/R"},
          {artistFrame + "TIT2\0\0"s, "/R"}}) {
        const auto file = folder.write("a.mp3", "ID3\3\0\0\0\0\0"s + static_cast<char>(body.size()) + body);
        QString title, artist;
        EXPECT_TRUE(bs::parseId3v2Tag(file.c_str(), title, artist));
        EXPECT_EQ(title + '/' + artist, expected);
    }
}

TEST(Id3, AVersionOneTagNamesTheAlbumOrElseTheTitle) {
    const auto tag = [](std::string title, std::string artist, std::string album) {
        for (std::string* field : {&title, &artist, &album})
            field->resize(30);
        return "TAG" + title + artist + album + std::string(35, '\0');
    };
    const std::string thirty(30, 'z');
    const test::TempFolder folder;
    using Case = std::pair<std::string, std::string>;
    for (const auto& [bytes, expected] : {Case{"audio" + tag("Track", "Reader", "Album"), "Album/Reader"},
                                          {"audio" + tag("Track", "", ""), "Track/"},
                                          {"audio" + tag("", "", thirty), thirty + '/'},
                                          {"audio" + tag("", "", ""), "/"}}) {
        QString title = "kept", artist = "kept";
        EXPECT_TRUE(bs::parseId3v1Tag(folder.write("a.mp3", bytes).c_str(), title, artist));
        EXPECT_EQ(title + '/' + artist, QString::fromStdString(expected));
    }
    for (const std::string& bytes :
         {tag("Track", "Reader", "Album"), "audio" + tag("T", "R", "A").replace(0, 3, "GAT")}) {
        QString title = "kept", artist = "kept";
        EXPECT_FALSE(bs::parseId3v1Tag(folder.write("a.mp3", bytes).c_str(), title, artist));
        EXPECT_EQ(title + '/' + artist, "kept/kept");
    }
}

} // namespace
