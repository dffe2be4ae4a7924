#include "bookshelf/providers/support/provider_test_base.h"
#include "core/deployment.h"
#include "core/files.h"
#include "providers/news_catalogues/catalogues/mtm.h"
#include "providers/news_catalogues/libraries/abc.h"
#include "support/book_builder.h"
#include "support/http_server.h"

namespace {

using namespace bs::ContentProvider;
using namespace test;
using bs::Content::Book;
using testing::ElementsAre;
using testing::IsEmpty;

/// What the services do off the way from sign-in to a book.
class Services : public ProviderTestBase {
protected:
    Services() {
        bs::Deployment::setValue("mtm_archive_url", at(""));
        bs::Deployment::setValue("getem_url", at("/"));
        bs::Deployment::setValue("nalp_api_key", "KEY");
    }

    QString at(const char* target) const { return QString::fromStdString(server.url(target)); }
    void use(const char* iid, const Settings& settings = {}) { provider = makeProvider(iid, server.url(), settings); }
    void serve(const char* method, const char* path, const std::string& body) {
        server.on(method, path, HttpReply{body});
    }
    BookProviderImplementation& books() { return dynamic_cast<BookProviderImplementation&>(*provider); }
    MagazineProviderImplementation& news() { return dynamic_cast<MagazineProviderImplementation&>(*provider); }
    LoginResult signIn(const QString& user = "ann", const QString& secret = "pw") {
        return resultOf(provider->login({user, secret}));
    }

    QVector<Book> search(const char* filter, const char* text = "", int page = 1) {
        return resultOf(books().search({filter, text, "", "library", page})).items;
    }
    /// For a test of the request alone: waits for the search's end, whether or not it found a list.
    void send(const char* filter, const char* text = "") {
        endsCanceled(books().search({filter, text, "", "library"}));
    }

    /// "name filter type" for each child.
    std::vector<std::string> childrenOf(const char* categoryId) {
        std::vector<std::string> lines;
        for (const Category& child : resultOf(provider->getCategories(categoryId)).children)
            lines.push_back((child.name + ' ' + child.filter + ' ' + child.renderInfoValue("type")).toStdString());
        return lines;
    }

    bool downloads(const Book& book) {
        download.reset(books().getFileDownload(book, book.locations.value(0)));
        return completes(*download);
    }

    HttpServer server;
    std::unique_ptr<Implementation> provider;
    std::unique_ptr<bs::FileDownload> download;
};

TEST_F(Services, ARefusalHasItsStatusAndItsWords) {
    const struct {
        const char* iid;
        HttpReply reply;
        int status;
        const char* message;
    } cases[] = {
        {"contentmeta2/lpo", {"download available: no"}, LoginResult::Failed, "download available: no"},
        {"contentmeta2/avh", {R"(<form><input name="form_id" value="user_login"/></form>)"}, LoginResult::Failed, ""},
        {"contentmeta2/kdd", {R"(<form><input name="login[password]"/></form>)"}, LoginResult::Failed, ""},
        {"contentmeta2/calibre", HttpReply::withStatus(403), LoginResult::WrongCredentials, ""},
        {"contentmeta/book/tpb",
         {R"(<form action="/"><span id="LoginFailed"/></form>)"},
         LoginResult::WrongCredentials,
         ""},
        {"external/getem2", HttpReply::withStatus(406), LoginResult::Failed, "No letters"},
        // Half a welcome is none, and no refusal either: the reader keeps the password.
        {"external/getem2", {"<r><sessid>1</sessid></r>"}, LoginResult::ConnectionTimeout, ""},
        {"external/nalp2", {"<r><result/><name>outside a result</name></r>"}, LoginResult::ConnectionTimeout, ""},
        {"external/abc", {"{}"}, LoginResult::Failed, ""},
        {"external/cami",
         {"<r><error_code>3</error_code><error_message>No</error_message></r>"},
         LoginResult::Failed,
         "No"},
        {"external/qvnhttp3", HttpReply::withStatus(403, "Expired"), LoginResult::Failed, "Expired"},
        {"external/nass",
         {R"(<form method="post" action="/"><input name="UserName"/><input name="Password"/></form>)"},
         LoginResult::Failed,
         ""},
        {"external/nfb", {"<r>failure</r>"}, LoginResult::WrongCredentials, ""},
        {"external/uici", {"<PRE>$$Utente inesistente$$</PRE>"}, LoginResult::Failed, ""}};
    for (const auto& [iid, reply, status, message] : cases) {
        server.on("GET", "*", reply);
        server.on("POST", "*", reply);
        use(iid, {{"libroUrl", at("/")},
                  {"loginUrl", at("/")},
                  {"apiBaseUrl", at("/")},
                  {"apiUrl", at("/")},
                  {"authurl", at("/")},
                  {"loginFailMessage", "No letters"}});
        const LoginResult result = signIn();
        EXPECT_EQ(result.status, status) << iid;
        EXPECT_EQ(result.message.toStdString(), message) << iid;
        EXPECT_EQ(provider->getLoginStatus(), LoggedOut) << iid;
    }
}

TEST_F(Services, CategoryListsBecomeLeaves) {
    serve("GET", "/c/categories/top", R"({"sub":[{"name":"A","filter":"a","sub":[]},{"name":"B","sub":[{}]}]})");
    use("contentmeta2/base", {{"providerIdentifier", "c"}});
    EXPECT_THAT(childrenOf("top"), ElementsAre("A a search_result", "B  "));

    serve("GET", "/v1.0/genre", R"({"data":[{"label":"Poems","id":12345678}]})");
    use("external/nnels", {{"searchAll", "All"}});
    EXPECT_THAT(childrenOf("genres"), ElementsAre("All All browse_search_result", "Poems cat_12345678 search_result"));

    serve("GET", "/genre/list", R"([{"Name":"Poems","Id":"p"}])");
    use("external/qvnhttp3", {{"searchAll", "All"}});
    EXPECT_THAT(childrenOf("REC_book"),
                ElementsAre("All rec_all browse_search_result", "Poems rec_p browse_search_result"));

    serve("GET", "/kinds/page/1/limit/100/format/xml", "<r><result><title>Poems</title></result></r>");
    use("external/nalp2", {{"categories", "1"}, {"url", "kind"}});
    EXPECT_THAT(childrenOf("Ckinds"), ElementsAre("Poems Bkind/Poems browse_search_result"));
    EXPECT_THAT(childrenOf(""), IsEmpty());

    serve("GET", "/list.xml", "<l><category/></l>");
    use("internal/quorvintest");
    for (int round = 0; round < 2; ++round) {
        signIn();
        EXPECT_THAT(childrenOf(""), ElementsAre("missing-name missing-name browse_search_result"));
    }
}

TEST_F(Services, ListsWithoutPagesEndAfterTheFirst) {
    for (const auto& [iid, filter] :
         {std::pair{"external/cami", ""}, {"external/nnels", "CAT_4"}, {"external/qvnhttp3", "mag_4"}}) {
        use(iid);
        EXPECT_THAT(search(filter, "", 2), IsEmpty()) << iid;
    }
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(Services, BookActionsReportWhatTheServiceSaid) {
    const struct {
        const char* iid;
        const char* target;
        HttpReply reply;
        int result;
        const char* message;
    } cases[] = {
        {"contentmeta2/calibre", "/api//book/7%26/borrow", {"[]"}, BookActionResult::Succeeded, ""},
        {"contentmeta2/calibre", "/api//book/7%26/borrow", HttpReply::withStatus(403, R"({"error":"Full"})"),
         BookActionResult::Failed, "Full"},
        {"external/qvnhttp3", "/add_library?id=7%26", {""}, BookActionResult::Succeeded, ""},
        {"external/qvnhttp3", "/add_library?id=7%26", HttpReply::withStatus(403), BookActionResult::Failed, ""},
        {"external/nalp2", "/raiseBookDownloadRequest", {"<string>Soon</string>"}, BookActionResult::Succeeded, "Soon"},
        {"external/nalp2", "/raiseBookDownloadRequest", {"<r/>"}, BookActionResult::Failed, ""}};
    Book book;
    book.localId = "7&";
    for (const auto& [iid, target, reply, result, message] : cases) {
        server.on("GET", "*", reply);
        server.on("POST", "*", reply);
        use(iid, {{"apiUrl", at("/api/")}});
        const BookActionResult outcome = resultOf(books().doBookAction(book, BorrowBook));
        EXPECT_EQ(server.requests().back().target, target);
        EXPECT_EQ(outcome.result, result) << iid;
        EXPECT_EQ(outcome.message.toStdString(), message) << iid;
    }
}

TEST_F(Services, AListedNameCannotLeaveTheBooksFolder) {
    serve("GET", "*", "content");
    serve("GET", "/_servis-eser-dosyalar.php", "<r><string>%2E%2E/out.mp3</string></r>");
    serve("GET", "/list", R"([{"url":")" + server.url("/..") + "\"}]");
    serve("POST", "/newspaper/article", "[]");
    Book book;
    book.title = "Title";
    book.addLocation({at("/list"), "text/html"});
    book.addMetaNvps({{"newspaper", "true"}, {"newspaper_id", "../out"}, {"newspaper_date", "1"}});
    for (const char* iid : {"external/getem2", "contentmeta2/calibre", "external/qvnhttp3"}) {
        use(iid);
        EXPECT_FALSE(downloads(book)) << iid;
        EXPECT_TRUE(is_empty(work.path())) << iid;
    }
}

TEST_F(Services, AnIdThatWouldClimbOrLeaveTheServiceIsNeverSent) {
    // The session check of KDD finds the reader signed in.
    server.on("GET", "/site/", [](const HttpRequest& request) {
        return request.query.empty() ? HttpReply::redirect("?page=uzivatel") : HttpReply{"account"};
    });
    serve("GET", "/get/7/a", BookFiles{{"a.txt", "Ahoj."}}.zipped());
    serve("POST", "/api/user/auth", "token");
    const auto bookOf = [](const char* id) {
        Book book;
        book.title = "Title";
        book.localId = id;
        return book;
    };
    use("contentmeta2/kdd", {{"apiBaseUrl", at("/site/")}, {"apiDownloadUrl", at("/get/")}});
    EXPECT_TRUE(downloads(bookOf("7/a")));

    for (const char* id : {"../admin", "7/../../admin", "..\\admin", "7\\..\\..\\admin"}) {
        use("contentmeta2/kdd", {{"apiBaseUrl", at("/site/")}, {"apiDownloadUrl", at("/get/")}});
        EXPECT_FALSE(downloads(bookOf(id))) << id;
        use("contentmeta/book/tpb");
        EXPECT_FALSE(downloads(bookOf(id))) << id;
        use("contentmeta2/calibre", {{"apiUrl", at("/api/")}});
        ASSERT_EQ(signIn().status, LoginResult::Success);
        EXPECT_EQ(resultOf(books().doBookAction(bookOf(id), ReturnBook)).result, BookActionResult::Failed) << id;
        EXPECT_FALSE(provider->bookDeleted(id)) << id;
    }
    // From an address without a path, an id could name another port, or with "@" another host.
    const QUrl site(at(""));
    use("contentmeta2/kdd", {{"apiBaseUrl", at("/site/")}, {"apiDownloadUrl", "http://" + site.host()}});
    const QByteArray otherPort = ':' + QByteArray::number(site.port()) + "/get/7/a";
    EXPECT_FALSE(downloads(bookOf(otherPort.constData())));

    EXPECT_EQ(server.requests("/get/*").size(), 1);
    EXPECT_THAT(server.requests("/ndsWeb/lanaBok.do"), IsEmpty());
    EXPECT_THAT(server.requests("/api//book/*"), IsEmpty());
    EXPECT_THAT(server.requests("/api/book/*"), IsEmpty());
}

TEST_F(Services, AFormCannotSendThePasswordToAnotherHost) {
    const std::string elsewhere = at("/stolen").replace("http://127.0.0.1", "@localhost").toStdString();
    serve("GET", "*", R"(<form action=")" + elsewhere + R"(" method="post"><a href="/in" class="dl-link"/></form>)");
    use("contentmeta/book/tpb");
    // A form that leads away is not the archive's own, so it turns nobody down either.
    EXPECT_EQ(signIn().status, LoginResult::ConnectionTimeout);
    use("contentmeta2/avh", {{"baseUrl", at("")}});
    Book book;
    book.addLocation({at("/book"), ""});
    EXPECT_FALSE(downloads(book));
    EXPECT_EQ(server.requests("/in").size(), 1);
    EXPECT_THAT(server.requests("/stolen"), IsEmpty());
}

TEST_F(Services, ADownloadTakesTheCredentialsOnlyToTheServicesOwnOrigin) {
    HttpServer elsewhere;
    const std::string book = BookFiles{{"b.epub", Epub{.chapters = {"<p>Hi.</p>"}}.files().zipped()}}.zipped();
    for (HttpServer* origin : {&server, &elsewhere}) {
        origin->on("GET", "/7.zip", HttpReply{book});
        origin->on("GET", "/files", HttpReply{R"([{"url": "a.txt"}, {"url": ")" + elsewhere.url("/b.txt") + R"("}])"});
        origin->on("GET", "/*.txt", HttpReply{"text"});
    }
    server.on("GET", "/moved.zip", HttpReply::redirect(elsewhere.url("/7.zip")));

    use("external/nalp2");
    serve("POST", "/getUserInfo", "<r><result><name>Ann</name></result></r>");
    signIn("ann", "hush");
    for (const std::string& address : {server.url("/7.zip"), elsewhere.url("/7.zip"), server.url("/moved.zip")}) {
        Book located;
        located.addLocation({QString::fromStdString(address), "application/zip"});
        EXPECT_TRUE(downloads(located)) << address;
    }
    const auto sentTo = [](const HttpServer& origin, const std::string& path) {
        std::vector<std::string> headers;
        for (const HttpRequest& request : origin.requests(path))
            headers.push_back(request.header("Authorization"));
        return headers;
    };
    const std::string basic = "Basic " + QByteArray("ann:hush").toBase64().toStdString();
    EXPECT_EQ(sentTo(server, "/7.zip"), std::vector{basic});
    EXPECT_EQ(sentTo(server, "/moved.zip"), std::vector{basic});
    EXPECT_EQ(sentTo(elsewhere, "/7.zip"), (std::vector<std::string>{"", ""}));

    use("contentmeta2/calibre", {{"apiUrl", at("/api/")}, {"providerIdentifier", "c"}});
    server.on("POST", "/api/user/auth", HttpReply{"T0KEN"});
    signIn();
    Book listed;
    listed.title = "Listed";
    listed.addLocation({at("/files"), "application/x-daisy202"});
    // Two text files are no talking book, so the download fails once both have come.
    downloads(listed);
    EXPECT_EQ(sentTo(server, "/files"), std::vector<std::string>{"Bearer T0KEN"});
    EXPECT_EQ(sentTo(server, "/a.txt"), std::vector<std::string>{"Bearer T0KEN"});
    EXPECT_EQ(sentTo(elsewhere, "/b.txt"), std::vector<std::string>{""});
}

TEST_F(Services, EndlessRedirectsFail) {
    server.on("GET", "*", HttpReply::redirect(server.url("/again")));
    for (const char* iid : {"contentmeta/book/tpb", "contentmeta2/kdd"}) {
        use(iid, {{"apiBaseUrl", at("/")}});
        EXPECT_FALSE(downloads({})) << iid;
    }
}

TEST_F(Services, MtmAsksAgainWhileTheArchivePreparesTheBook) {
    // Sent on as a form's answer is, to an address of the archive's own.
    server.on("GET", "/ndsWeb/lanaBok.do", HttpReply{.status = 303, .headers = {{"Location", "/loan"}}});
    server.on("GET", "/loan", [this](const HttpRequest&) {
        const bool ready = server.requests("/loan").size() > 15;
        return HttpReply{ready ? R"(<p class="status"><a href=")" + server.url("/file") + "\"/></p>" : "<form/>"};
    });
    serve("GET", "/file", "book");
    use("contentmeta/book/tpb");
    download.reset(books().getFileDownload({}, {}));
    dynamic_cast<Implementations::MTMBookDownload&>(*download).retryDelayMs = 1;
    EXPECT_TRUE(completes(*download));
}

TEST_F(Services, KddSignsInAgainWhenTheSiteHasForgottenTheReader) {
    serve("GET", "*", "page");
    server.on("POST", "/", HttpReply::redirect("?page=uzivatel"));
    use("contentmeta2/kdd", {{"apiBaseUrl", at("/")}, {"apiDownloadUrl", at("/get")}});
    signIn();
    EXPECT_TRUE(downloads({}));
    serve("POST", "/", "the form again");
    EXPECT_FALSE(downloads({}));
    EXPECT_EQ(provider->getLoginStatus(), LoggedOut);
    EXPECT_EQ(server.requests("/get").size(), 1);
}

TEST_F(Services, ATokenChoosesItsValidationAddressAndCountsOnlyOnceValid) {
    const QString token = "h." + QByteArray(R"({"userId":"u","serviceRole":"3"})").toBase64() + ".s";
    use("contentmeta2/quorvinid", {{"beta_url", at("/beta/")}, {"beta_tokenValidationUrl", at("/check")}});
    for (const auto& [status, path] : {std::pair{401, "/search"}, {200, "/beta/u/search"}}) {
        server.on("POST", "/check", HttpReply::withStatus(status, "{}"));
        signIn("**SET_TOKEN**", token);
        EXPECT_EQ(server.requests().back().header("x-access-token"), token.toStdString());
        send("");
        EXPECT_EQ(server.requests().back().path, path);
    }
    EXPECT_EQ(signIn("**SET_TOKEN**", "no payload").status, LoginResult::Failed);
}

TEST_F(Services, GetemItemsStartEmptyAndATextBookGetsItsBestFile) {
    server.on("GET", "/uygulamalar/*", [](const HttpRequest& request) {
        return HttpReply{request.target.ends_with(".xml")
                             ? "<r><field_folder><safe_value>d</safe_value></field_folder></r>"
                             : "<r><item><eser_yazari>A &amp;amp; B</eser_yazari></item><item/></r>"};
    });
    serve("GET", "/_servis-eser-dosyalar.php", "<r><string>a.txt</string><string>a&amp;b.pdf</string></r>");
    serve("GET", "/downloadservis.php", "text");
    use("external/getem2");
    const auto found = search("text_only_books");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].author, "A & B");
    EXPECT_EQ(found[1].author, "");
    const Book book = resultOf(books().getBookInfo(found[0]));
    EXPECT_EQ(book.locations.value(0).mimetype, "application/pdf");
    EXPECT_TRUE(downloads(book));
    EXPECT_EQ(server.requests().back().parameter("dir"), "d/a&b.pdf");
}

TEST_F(Services, NalpKeepsTheSearchTextOneSegmentAndItsSecretsOutOfTheLog) {
    QString trace;
    traceSink = bs::masked([&](const QString& line) { trace += line; });
    serve("POST", "/getUserInfo", "<r><result><name>Ann</name><password>hush</password></result></r>");
    serve("GET", "/find/*",
          "<r><result><title>T</title><download-format>epub 3</download-format>"
          "<dtbook-size>3000,5 MB</dtbook-size></result></r>");
    use("external/nalp2");
    signIn("ann", "hush");
    const Book book = search("Sfind", "a/b?", 2).value(0);
    EXPECT_EQ(server.requests().back().target, "/find/a%2Fb%3F/page/2/limit/10/format/xml?API_key=KEY");
    EXPECT_EQ(book.flags, BorrowBook);
    EXPECT_EQ(book.metaValue("download-formatId"), "22");
    EXPECT_EQ(book.locations.value(0).size, std::numeric_limits<int>::max());

    Book missing;
    missing.addLocation({at("/missing"), ""});
    EXPECT_FALSE(downloads(missing));
    EXPECT_TRUE(download->errorMessage.startsWith("Failed with error: 203 - "));
    EXPECT_THAT((trace + download->errorMessage).toStdString(), Not(testing::ContainsRegex("hush|KEY")));
}

TEST_F(Services, AnswersAreReadInTheEncodingThatTheirHeaderNames) {
    const auto labelled = [](const std::string& body, const std::string& contentType) {
        HttpReply reply{body};
        reply.headers = {{"Content-Type", contentType}};
        return reply;
    };
    serve("POST", "/getUserInfo", "<r><result><name>Ann</name></result></r>");
    use("external/nalp2");
    signIn();
    const std::string title = "<r><result><title>\xC2\xE0\xF1\xFF</title></result></r>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
    const struct {
        HttpReply reply;
        const char* title;
    } cases[] = {
        {labelled(title, "text/xml; charset=windows-1251"), "Вася"},
        {labelled(declared + title, "application/xml; charset=\"CP1251\""), "Вася"},
        {labelled(declared + title, "text/xml"), "Âàñÿ"},
        // What is UTF-8, and labelled so or not at all, reads as before.
        {labelled("<r><result><title>Вася</title></result></r>", "text/xml; charset=utf-8"), "Вася"},
        {labelled("<r><result><title>Вася</title></result></r>", "text/xml"), "Вася"},
    };
    for (const auto& [reply, expected] : cases) {
        server.on("GET", "/find/*", reply);
        EXPECT_EQ(search("Sfind", "a").value(0).title, expected) << reply.body;
    }

    // A reader of the body alone, after the provider's own reply hook.
    server.on("GET", "/uygulamalar/*",
              labelled("<r><item><eser_yazari>\x93\xFA\x96\x7B</eser_yazari></item></r>", "text/xml; charset=sjis"));
    use("external/getem2");
    EXPECT_EQ(search("text_only_books").value(0).author, "日本");

    // A web page that names its encoding itself, as a browser reads it: the archive's welcome in Latin-1.
    const std::string welcome = "<html><head><meta charset=\"iso-8859-1\"/></head><FORM action=\"/in\">"
                                "<input type=\"text\" id=\"u\"/><input type=\"Password\" id=\"p\"/></FORM>"
                                "<h1>V\xE4lkommen Ann</h1></html>";
    for (const char* method : {"GET", "POST"})
        server.on(method, "*", labelled(welcome, "text/html"));
    use("contentmeta/book/tpb");
    EXPECT_EQ(signIn().status, LoginResult::Success);
}

TEST_F(Services, AbcOffersItsProducersAsAFilterOnce) {
    serve("GET", "/producers", R"({"producers":[{"producerName":"A","producerCountry":"Canada","producerAcronym":"c"},
                                                {"producerName":"B","producerCountry":"Austria","producerAcronym":"a"}]})");
    const auto record = ContentProviderPtr::create();
    record->url = at("/");
    provider = std::make_unique<Implementations::ABCWipo>();
    provider->init(record);
    signIn("**SET_TOKEN**");
    signIn("**SET_TOKEN**");
    EXPECT_EQ(record->categories.renderInfoValue("advFilterCount"), "3");
    EXPECT_EQ(record->categories.renderInfoValue("advFilterItems2"), "Austria, B|a;Canada, A|c;");
    serve("GET", "/search/book", R"({"numFound": 0, "docs": []})");
    EXPECT_THAT(resultOf(books().search({"latest", "", "includeFormat=2", "library", 3})).items, IsEmpty());
    EXPECT_EQ(server.requests().back().query, "keyword=&includeFormat=2&sort=dateAdded&limit=10&offset=20");
}

TEST_F(Services, EachBooklinkFilterHasItsOwnRequest) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"bookshelf", "", R"(/list_library{"page":0})"},
        {"CAT_g", "", R"(/genre/search{"code":{"Id":"g"},"page":0,"searchSize":10})"},
        {"cat_g", "x", R"(/search{"genre":"g","keyword":"x","page":0,"searchSize":10})"},
        {"mag_m_1", "", R"(/magazine/issues{"Id":"m_1"})"},
        {"rec_all", "", "/search/recommended{}"},
        {"Epub", "x", R"(/epub/search{"keyword":"x","page":0,"searchSize":10})"}};
    use("external/qvnhttp3");
    for (const auto& [filter, text, expected] : cases) {
        send(filter, text);
        HttpRequest sent = server.requests().back();
        std::erase_if(sent.body, [](char letter) { return letter == ' ' || letter == '\n'; });
        EXPECT_EQ(sent.path + sent.body, expected);
    }
}

TEST_F(Services, ABooklinkItemIsAPeriodicalUnlessItsMarksReadFalse) {
    const std::string asset = at("/ncc.html?v=1").toStdString();
    for (const char* path : {"/get_assets", "/magazine/get_assets"})
        serve("GET", path, "[\"" + asset + "\"]");
    serve("GET", "/ncc.html", "<html/>");
    serve("POST", "/newspaper/article", "[]");
    serve("POST", "/in_library", R"({"7":true})");
    const struct {
        const char* mark;
        const char* value;
        const char* preparation;
    } cases[] = {{"magazine", "true", "/magazine/get_assets"}, {"magazine", "TRUE", "/magazine/get_assets"},
                 {"magazine", "1", "/magazine/get_assets"},    {"newspaper", "True", "/newspaper/article"},
                 {"newspaper", "", "/newspaper/article"},      {"magazine", "FALSE", "/get_assets"},
                 {"newspaper", "False", "/get_assets"}};
    use("external/qvnhttp3");
    for (const auto& [mark, value, preparation] : cases) {
        Book book;
        book.title = "Title";
        book.localId = "7";
        book.addLocation({"application/x-daisy202", "application/x-daisy202"});
        book.setMetaValue(mark, value);
        const bool periodical = std::string_view(preparation) != "/get_assets";
        const std::size_t sent = server.requests().size();
        resultOf(books().getBookInfo(book));
        EXPECT_EQ(server.requests().size() - sent, periodical ? 0 : 1) << mark << '=' << value;
        EXPECT_TRUE(downloads(book)) << mark << '=' << value;
        EXPECT_EQ(server.requests().at(sent + (periodical ? 0 : 1)).path, preparation) << mark << '=' << value;
    }
}

TEST_F(Services, AnArchiveWithoutAnEpubFailsTheCamiDownload) {
    serve("GET", "*", BookFiles{{"about.txt", "x"}}.zipped());
    use("external/cami");
    EXPECT_FALSE(downloads({}));
    EXPECT_TRUE(is_empty(work.path()));
}

TEST_F(Services, ANewspaperDateBecomesOnePageInSections) {
    serve("POST", "/newspaper/dates", R"(["1 May 9:00","1 May 9:00","2 May"])");
    serve(
        "POST", "/newspaper/article",
        R"([{"Tag":"Sport","Title":"<1>","Contents":["a — b”","c"]},{"Tag":"Arts","Title":"2"},{"Tag":"Sport","Title":"‘3"}])");
    use("external/qvnhttp3");
    const auto dates = search("news_N&Z");
    ASSERT_EQ(dates.size(), 2);
    ASSERT_TRUE(downloads(dates[0]));
    EXPECT_TRUE(download->file.fileName().endsWith("/N&Z_1_May_9-00.html"));
    EXPECT_EQ(qts::readFile(download->file.fileName())->toStdString(),
              "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"/><title>N&amp;Z 1 May 9:00</title></head><body>"
              "<h1>Arts</h1>\n<h2>2</h2>\n<p></p>\n<h1>Sport</h1>\n<h2>&lt;1&gt;</h2>\n<p>a - b&quot;</p>\n"
              "<h2>&apos;3</h2>\n<p></p>\n</body></html>\n");
    serve("POST", "/newspaper/article", "<html>");
    EXPECT_FALSE(downloads(dates[1]));
}

TEST_F(Services, NassKeepsOnlyASuccessfulTitleListAndServesAllWhoWait) {
    use("external/nass", {{"authurl", at("/")}});
    EXPECT_TRUE(endsCanceled(news().getMagazines("*|*", 1)));
    serve("GET", "/Titles",
          R"(<r><Title Id="1" Text="D - 1 May" Subtitle="1 May 2015"/><Title Id="2" Text="D - x"/></r>)");
    serve("GET", "/Titles/*", R"(<r><Part Id="p" Text="D"/></r>)");
    bs::Content::Magazine daily;
    daily.id = "D";
    const auto issues = news().getIssues(daily);
    EXPECT_EQ(resultOf(news().getMagazines("*|*", 1)).size(), 1);
    ASSERT_EQ(resultOf(issues).items.size(), 2);
    EXPECT_EQ(issues->result.items[0].publicationDate.date(), QDate(2015, 5, 1));
    resultOf(news().getIssues(daily));
    EXPECT_EQ(server.requests("/Titles*").size(), 4);
}

TEST_F(Services, NassGroupsItsTitlesIntoMagazinesIssuesAndFiles) {
    use("external/nass", {{"authurl", at("/")}});
    serve("GET", "/Titles", R"(<r><Title Id="1" Text="Daily_Mail - 1 May" Category="News" Subcategory="Papers"/>
                                  <Title Id="2" Text="Daily_Mail - 2 May" Category="News" Subcategory="Papers"/>
                                  <Title Id="3" Text="Sport" Category="News"/>
                                  <Title Id="4" Text="Bees" Category="Hobby" Subcategory="Animals"/></r>)");
    serve("GET", "/Titles/1", R"(<r><Part Id="a" Text="Daily - All"/><Part Id="b" Text="Daily - Sport"/>
                                    <Part Id="c" Text="Daily"/></r>)");
    serve("GET", "/Titles/2", "<r/>");
    serve("GET", "/Formats/b",
          R"(<r><Format Id="f1" Text="x-_DAISY.zip" Length="1234"/><Format Id="f2" Text="x-_daisy.ZIP"/>
                                     <Format Id="f3" Text="x-_mobi.mobi"/><Format Id="f4" Text="DAISY.zip"/>
                                     <Format Id="f5" Text="x-_TEXT.txt" Length="x"/></r>)");

    const auto groups = resultOf(provider->getCategories("Magazines by category"));
    EXPECT_EQ(groups.renderInfoValue("category_update_id"), "Magazines by category");
    EXPECT_THAT(childrenOf("Magazines by category"),
                ElementsAre("Animals *|Animals browse_search_result", "Papers *|Papers browse_search_result"));
    EXPECT_EQ(provider->getCategories("magazines by category"), nullptr);

    const auto namesOf = [this](const char* filter) {
        std::vector<std::string> names;
        for (const bs::Content::Magazine& magazine : resultOf(news().getMagazines(filter, 3)))
            names.push_back(magazine.name.toStdString());
        return names;
    };
    EXPECT_THAT(namesOf("*|*"), ElementsAre("Bees", "Daily Mail", "Sport"));
    EXPECT_THAT(namesOf("News|"), ElementsAre("Sport"));
    EXPECT_THAT(namesOf("News"), IsEmpty());
    EXPECT_THAT(namesOf("News|Papers|x"), IsEmpty());

    bs::Content::Magazine daily;
    daily.id = "Daily MailNewsPapers";
    const auto issues = resultOf(news().getIssues(daily)).items;
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].name, "1 May - Sport");
    EXPECT_EQ(issues[1].name, "1 May");
    EXPECT_EQ(issues[0].id, daily.id + "b");

    const auto locations = resultOf(news().getIssueInfo(daily, issues[0])).locations;
    ASSERT_EQ(locations.size(), 3);
    EXPECT_EQ(locations[0].url, "nass://f1");
    EXPECT_EQ(locations[0].mimetype, "application/x-daisy202+zip");
    EXPECT_EQ(locations[0].size, 1234);
    EXPECT_EQ(locations[1].mimetype, "application/x-daisy202+zip");
    EXPECT_EQ(locations[2].mimetype, "text/plain");
    EXPECT_EQ(locations[2].size, 0);
    resultOf(news().getIssueInfo(daily, issues[0]));
    EXPECT_EQ(server.requests("/Formats/b").size(), 1);
}

TEST_F(Services, NfbBrowsesAgainAfterAFailureAndSuggestsEveryFavourite) {
    subCategories = {{.renderInfo = {{"category_update_id", "favourites"}}},
                     {.renderInfo = {{"category_update_id", "sports"}}}};
    use("external/nfb");
    EXPECT_TRUE(endsCanceled(provider->getCategories("sports")));
    serve("GET", "*", R"(<r><content contentid="d" group="Sports" majorissue="soon"/></r>)");
    EXPECT_EQ(resultOf(provider->getCategories("sports")).filter, "sports");
    EXPECT_EQ(resultOf(news().getMagazines("sports", 1)).size(), 1);
    EXPECT_EQ(resultOf(provider->getCategories("favourites")).filter, "favourite");
    EXPECT_EQ(resultOf(news().getSuggestedSubscriptions()).size(), 1);
}

TEST_F(Services, UiciChecksDatesSideBySideAndKeepsTheirOrder) {
    const auto gate = std::make_shared<Gate>();
    server.on("GET", "*", [gate](const HttpRequest& request) {
        const std::string date = request.parameter("data");
        if (date == "20150301")
            gate->open();
        return date.empty() ? HttpReply{"<PRE>20150301\n20150302</PRE>"}
                            : HttpReply{.body = "<PRE>A</PRE>", .gate = gate};
    });
    use("external/uici");
    const auto issues = resultOf(news().getIssues({})).items;
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].name, "20150302 A");
}

} // namespace
