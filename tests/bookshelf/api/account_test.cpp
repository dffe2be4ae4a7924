#include "bookshelf/api/engine_fixture.h"
#include "providers/bookshare_nls_rnib/family.h"
#include "providers/families.h"
#include "support/daisy_online_service.h"

#include <QCryptographicHash>

#include <chrono>
#include <cstring>
#include <thread>

namespace test {
namespace {

using Accounts = EngineFixture;

TEST_F(Accounts, AReaderSignsInBorrowsAndDeletesAndAnotherSeesNoneOfIt) {
    library.offer("Emma", "Emma Woodhouse, handsome, clever, and rich");
    host.params.userId = "42";
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret", true));
    EXPECT_THAT(readFile(host.folder("books") / "settings42.xml"),
                AllOf(testing::HasSubstr("ann"), Not(testing::HasSubstr("secret"))));

    host.restart();
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::Remembered);
    ASSERT_TRUE(host.loginCached("shelf"));
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::SignedIn);
    EXPECT_STREQ(host.provider("shelf")->userName, "ann");

    const Book* details = host.bookInfo(*host.search("shelf", "emma")->books);
    EXPECT_STREQ(details->description, "All about Emma");
    EXPECT_FALSE(details->downloaded);
    const BookDownload* download = host.download(*details);
    ASSERT_EQ(download->state, DownloadState::Complete);
    const Book* local = download->book;
    EXPECT_EQ(local->locations->url, host.folder("Downloads") / "_-_Emma.txt");
    EXPECT_EQ(valueOf(local->metaNvp, "org_url"), details->locations->url);
    EXPECT_TRUE(host.search("shelf", "emma")->books->downloaded);
    EXPECT_TRUE(host.bookInfo(*details)->downloaded);

    host.call([] { bs_setUserId("43"); });
    EXPECT_THAT(localTitles(), IsEmpty());
    EXPECT_EQ(host.provider("shelf")->loginStatus, LoginStatus::SignedOut);
    EXPECT_FALSE(host.loginCached("shelf"));
    EXPECT_FALSE(host.deleteBook(*local->locations));

    host.call([] { bs_setUserId("../42"); });
    host.call([] { bs_setUserId("42"); });
    EXPECT_THAT(localTitles(), ElementsAre("Emma"));
    EXPECT_TRUE(host.deleteBook(*local->locations));
    host.restart();
    EXPECT_THAT(localTitles(), IsEmpty());
    EXPECT_THAT(entriesOf(host.folder("Downloads")), IsEmpty());
    EXPECT_THAT(library.asked, testing::Contains("return 0").Times(1));
}

TEST_F(Accounts, OnlyARefusalForgetsRememberedCredentials) {
    host.params.loginTimeout = 200;
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret", true));

    library.silent = true;
    EXPECT_FALSE(host.loginCached("shelf"));
    library.silent = false;
    EXPECT_TRUE(host.loginCached("shelf"));

    library.password = "changed";
    EXPECT_FALSE(host.loginCached("shelf"));
    EXPECT_FALSE(host.call([provider = host.provider("shelf")] { return bs_loginCached(provider); }));

    const auto shown = host.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, Message_FailedLogin);
    EXPECT_EQ(shown[0].title, "shelf");
    EXPECT_THAT(shown[0].paramNames, ElementsAre("2"));
    EXPECT_THAT(shown[1].paramNames, ElementsAre("1"));
}

/// Every implementation id that the engine serves, but those of services whose protocol it does not speak.
std::vector<std::string> implementationsThatSpeak() {
    bs::ContentProvider::ImplementationRegistry all;
    bs::ContentProvider::addProviderFamilies(all, true);
    bs::ContentProvider::ImplementationRegistry unspoken;
    bs::ContentProvider::Implementations::addBookshareNlsRnibProviders(unspoken, true);
    std::vector<std::string> ids;
    for (const QString& id : all.loaders.keys()) {
        if (!unspoken.loaders.contains(id))
            ids.push_back(id.toStdString());
    }
    return ids;
}

/// The settings under which each kind of provider finds its service at `address`.
std::string rootLeadingTo(const std::string& address) {
    std::string settings;
    for (const char* name : {"apiBaseUrl", "apiDownloadUrl", "apiUrl", "authurl", "baseUrl", "libroUrl", "loginUrl",
                             "tokenValidationUrl", "url"})
        settings += std::string(settings.empty() ? "" : ",") + R"([")" + name + R"(",")" + address + R"("])";
    return R"({"ri":[)" + settings + "]}";
}

/// How each kind's service turns down a reader it does not know, in its own words; and, where the kind reads HTTP
/// authentication, by its status. The request that carries the password is answered so.
std::vector<HttpReply> refusalsOf(const std::string& implementation) {
    const HttpReply unauthorised = HttpReply::withStatus(401);
    // A service behind HTTP authentication challenges, and may say more on a page of its own.
    HttpReply challenged = HttpReply::withStatus(401, "<html><body><h1>401 Authorization Required</h1></body></html>");
    challenged.headers = {{"WWW-Authenticate", R"(Basic realm="library")"}};
    if (implementation.starts_with("external/dodp"))
        return {soap::result("logOn", false)};
    const std::map<std::string, std::vector<HttpReply>> own = {
        {"contentmeta/book/tpb",
         {{R"(<html><form action="/in"><input type="text" id="u"/><input type="Password" id="p"/></form>)"
           R"(<span id="loginfailed"/></html>)"}}},
        {"contentmeta2/lpo", {{"Utente sconosciuto."}, unauthorised}},
        {"contentmeta2/avh", {{R"(<form><input name="form_id" value="user_login"/></form>)"}, unauthorised}},
        {"contentmeta2/kdd", {{R"(<form><input name="login[password]"/></form>)"}, unauthorised}},
        {"contentmeta2/calibre", {HttpReply::withStatus(403), unauthorised}},
        {"contentmeta2/quorvinid", {{"[]"}, unauthorised}},
        {"external/getem2", {HttpReply::withStatus(406), unauthorised}},
        {"external/cami", {{"<r><error_code>1</error_code><error_message>Unknown reader.</error_message></r>"}}},
        {"external/nnels", {unauthorised, HttpReply::withStatus(403)}},
        {"external/qvnhttp3", {HttpReply::withStatus(403, "The token has expired."), unauthorised}},
        {"external/nass",
         {{R"(<form method="post" action="/"><input name="UserName"/><input name="Password"/></form>)"}}},
        {"external/nfb", {{"<r>Failure</r>"}, unauthorised}},
        {"external/uici", {{"<PRE>$$Utente inesistente$$</PRE>"}}},
        {"external/dyn_load2learn", {{R"({"error": "The user name or the password is wrong."})"}}},
        {"external/EKioskSBV", {{"<r><status>1</status></r>"}}},
        {"external/eole3", {{R"({"access": "FALSE"})"}}},
    };
    const auto found = own.find(implementation);
    return found == own.end() ? std::vector{unauthorised, challenged} : found->second;
}

/// Whether the request carries `password`, in any of the forms in which the kinds send it: as it is or percent-encoded
/// in a query, a form or a document, in a header, with the user name in HTTP's Basic authentication, or as a digest.
bool carriesPassword(const HttpRequest& request, const std::string& user, const std::string& password) {
    const QByteArray basic = QByteArray::fromStdString(user + ':' + password).toBase64();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha1).toHex();
    std::vector<std::string> places = {request.target, request.body};
    for (const auto& [name, value] : request.headers)
        places.push_back(value);
    return std::ranges::any_of(places, [&](const std::string& place) {
        const std::string decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(place)).toStdString();
        return decoded.find(password) != std::string::npos || place.find(basic.toStdString()) != std::string::npos ||
               place.find(digest.toStdString()) != std::string::npos;
    });
}

/// How each kind's service welcomes a reader it knows, in its own words and with more in them than the client reads,
/// request by request. `claims` are those of the token that the identity service hands out.
test::HttpServer::Handler welcomeOf(const std::string& implementation, const test::HttpServer& library,
                                    const std::string& claims) {
    using test::HttpReply;
    using test::HttpRequest;
    if (implementation.starts_with("external/dodp")) {
        return [](const HttpRequest& request) {
            const std::string operation = request.header("SOAPAction");
            if (operation == "\"/logOn\"")
                return soap::response("logOn",
                                      R"(<logOnResult>true</logOnResult><note xmlns="urn:x-agency">Hi</note>)");
            if (operation == "\"/getServiceAttributes\"")
                return soap::response("getServiceAttributes",
                                      R"(<serviceAttributes><serviceProvider id="lib"/>)"
                                      R"(<supportsServerSideBack>false</supportsServerSideBack>)"
                                      R"(<x-extra xmlns="urn:x-agency"/></serviceAttributes>)");
            return soap::result(operation.substr(2, operation.size() - 3), true);
        };
    }
    const std::string loginForm = R"(<html><FORM action="/in"><input type="text" id="u"/>)"
                                  R"(<input type="Password" id="p"/></FORM><h1>Välkommen Ann</h1><p>News</p></html>)";
    const std::string kddForm = R"(<html><form method="post"><input name="login[username]"/>)"
                                R"(<input name="login[password]"/></form></html>)";
    const std::map<std::string, std::string> bodies = {
        {"contentmeta/book/tpb", loginForm},
        {"contentmeta/book/ilab",
         R"({"auth": ")" + library.url("/signed-in") + R"(", "download": "x/{bokid}", "landingpage": "x", "v": 2})"},
        {"contentmeta2/lpo", "Download available: 3"},
        {"contentmeta2/kdd", kddForm},
        {"contentmeta2/calibre", "S3SS"},
        {"contentmeta2/quorvinid",
         R"([{"serviceId": "other"}, {"serviceId": "", "token": "h.)" + claims + R"(.s", "label": "Books"}])"},
        {"external/getem2", "<r><session_name>sid</session_name><sessid>S3SS</sessid><user>Ann</user></r>"},
        {"external/nalp2", "<r><result><name>Ann</name><email>ann@example.org</email></result><note/></r>"},
        {"external/abc", R"({"producers": [{"producerName": "Lib", "producerAcronym": "L"}], "total": 1})"},
        {"external/cami", "<r><error_code>0</error_code><error_message/><book><id>7</id></book><page>1</page></r>"},
        {"external/nnels", R"({"access_token": "S3SS", "token_type": "bearer", "expires_in": 3600})"},
        {"external/qvnhttp3", R"([{"Title": "Emma", "TitleNumber": "1", "Id": 1, "Narrator": "Ann"}])"},
        {"external/nfb", "<r><message>Success</message><note>Welcome</note></r>"},
        {"external/uici", "<html><PRE>corriere\nstampa</PRE></html>"},
        {"external/dyn_load2learn", R"({"PHPSESSID": "S3SS", "first_name": "Ann", "institution": "School"})"},
        {"external/googleDrive", R"({"kind": "drive#fileList", "incompleteSearch": false, "files": []})"},
        {"external/googleClassroomv2", R"({"courses": [{"id": "1", "name": "Maths"}], "nextPageToken": ""})"},
        {"external/MSOneDrive", R"({"@odata.context": "x", "value": []})"},
        {"external/office365Educationv2", R"({"@odata.context": "x", "value": [{"id": "1"}]})"},
        {"external/eole3", R"({"access": "TRUE", "data": {"device_code": "D", "user_code": "U"}, "auth_uri": "x",)"
                           R"( "token_access": "granted", "metadata": {"title": "Mine"}, "publications": []})"},
        {"external/EKioskSBV", "<r><status>0</status><user>ann</user></r>"},
        {"external/opds", R"({"metadata": {"title": "Books"}, "navigation": [], "links": [], "x-extra": 1})"},
        {"external/opds2", R"({"metadata": {"title": "Books"}, "groups": [], "links": [], "x-extra": 1})"},
        {"internal/quorvintest", R"(<l><category name="All"><book title="Emma"/></category><x-extra/></l>)"},
        {"contentmeta2/quorvinid with a token", R"({"userId": "ann", "serviceRole": "1", "exp": 1})"},
    };
    const auto found = bodies.find(implementation);
    const std::string body = found == bodies.end() ? std::string() : found->second;
    return [=, &library](const HttpRequest& request) {
        // The sites answer a good form with a redirect within them.
        if (request.method == "POST" && (implementation == "contentmeta2/avh" || implementation == "external/nass"))
            return HttpReply::redirect(implementation == "external/nass" ? "/MENU" : library.url("/home"));
        if (implementation == "contentmeta2/kdd") {
            if (request.method == "POST")
                return HttpReply::redirect("/?page=uzivatel");
            return HttpReply{request.query == "page=uzivatel" ? "<html><h1>Your account</h1></html>" : kddForm};
        }
        if (request.path == "/signed-in")
            return HttpReply::withStatus(204);
        return HttpReply{body};
    };
}

TEST_F(Accounts, NoKindOfLibraryForgetsAPasswordThroughAnOutageAndEveryKindForgetsItWhenRefused) {
    const std::string wifiPage = R"(<!DOCTYPE html><html><head><title>Guest Wi-Fi</title></head><body>)"
                                 R"(<form action="/accept" method="post"><input name="room"/>)"
                                 R"(<input type="password" name="code"/></form></body></html>)";
    HttpServer network;
    network.on("GET", "/*", HttpReply{wifiPage});
    HttpServer library;
    const std::string maintenance = "Back at noon";
    HttpReply internalError = soap::fault("internalServerError", maintenance);
    internalError.status = 200;
    const std::string sameHostRedirect = "redirect to a maintenance page of the same host";
    // A service under maintenance sends its fault on 200, and without a detail.
    const HttpReply unavailable =
        soap::envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Service temporarily "
                       "unavailable, please try again later</faultstring></s:Fault>");
    HttpReply jsonError{R"({"error":"Service Unavailable"})"};
    jsonError.headers = {{"Content-Type", "application/json"}};
    // Its fields bear the names of every sign-in's.
    const std::string hotspotPage =
        R"(<!DOCTYPE html><html><head><title>Hotspot login</title></head><body>)"
        R"(<p class="error">Error: you must log in to use this network.</p><form method="post" action="/login">)"
        R"(<input name="username"/><input type="password" name="password"/><input type="submit" value="Login"/>)"
        R"(</form></body></html>)";
    const std::string otherSite = R"(<html><body class="login"><form id="loginform" action="/wp-login.php">)"
                                  R"(<input id="user_login" name="log"/><input id="user_pass" name="pwd"/>)"
                                  R"(<input type="hidden" name="form_id" value="login"/></form></body></html>)";
    // The marks of the kinds' own pages where a reader never sees them.
    const std::string form = R"(<form method="post"><input name="form_id" value="user_login"/>)"
                             R"(<input name="login[username]"/><input name="login[password]"/>)"
                             R"(<input name="UserName"/><input name="Password"/></form>)";
    const std::string markedInAComment = R"(<!DOCTYPE html><html><head><title>Busy</title></head><body><!-- )" + form +
                                         R"(<PRE>$$Utente inesistente$$</PRE> --><p>Try later.</p></body></html>)";
    const std::string markedInAScript = R"(<!DOCTYPE html><html><head><title>Busy</title><script>var form = ')" + form +
                                        R"(', notice = "$$Utente inesistente$$";</script></head>)"
                                        R"(<body><p>Try later.</p></body></html>)";
    const std::string shopPage =
        R"(<!DOCTYPE html><html><head><title>Customer Login</title></head><body>)"
        R"(<form action="http://shop.example/customer/account/loginPost/" method="post" id="login-form">)"
        R"(<input name="form_key" type="hidden" value="k"/><input name="login[username]" type="email"/>)"
        R"(<input name="login[password]" type="password"/><button type="submit">Sign In</button></form></body></html>)";
    const std::string emptyObject = "empty JSON object";
    const std::string elsewhere =
        QString::fromStdString(library.url("/signed-in")).replace("127.0.0.1", "localhost").toStdString();
    // Which requests of a sign-in a row answers: all, the one that carries the password and those after it, or those
    // before it. The service answers the others as it does.
    enum class Reaching { EveryRequest, ThePassword, StepsBeforeIt };
    // What stands in for a library's answer while it is away. "refused" closes the port, "silent" never answers.
    struct Outage {
        std::string name;
        HttpReply reply;
        /// A DAISY Online service answers the steps of a sign-in before this one in its own words.
        std::string afterOperation = {};
        Reaching reaching = Reaching::EveryRequest;
        /// What the reader is told beside the outage: only why an answer was stopped by its bounds.
        std::string told = {};
    };
    const std::vector<Outage> outages = {
        {"refused", {}},
        {"silent", HttpReply::silence()},
        // Its head says that a gigabyte follows, which is past the bound of an answer.
        {"a byte now and then",
         {.drip = std::chrono::milliseconds(100)},
         {},
         Reaching::EveryRequest,
         bs::answerTooLarge},
        {"cut off on the wire", {.body = R"({"status": 0, "access_token": "S3SS"})", .cutAfter = 9}},
        {"503 page", HttpReply::withStatus(503, "<html><body><h1>Down for maintenance</h1></body></html>")},
        {"502 of a proxy", HttpReply::withStatus(502, "Bad Gateway")},
        {"500 without a body", HttpReply::withStatus(500)},
        {"408", HttpReply::withStatus(408)},
        {"429", HttpReply::withStatus(429, R"({"error": "Slow down"})")},
        {"403 of a rate limit",
         HttpReply::withStatus(403, R"({"error": {"code": 403, "message": "User Rate Limit Exceeded", "errors": [)"
                                    R"({"domain": "usageLimits", "reason": "userRateLimitExceeded"}]}})")},
        {"403 of a daily quota",
         HttpReply::withStatus(403, R"({"error": {"errors": [{"domain": "usageLimits", "reason": "dailyLimitExceeded",)"
                                    R"( "message": "Daily Limit Exceeded"}], "code": 403}})")},
        {"429 of a throttled Graph",
         {.body = R"({"error": {"code": "TooManyRequests", "message": "Please retry after 10 seconds."}})",
          .status = 429,
          .headers = {{"Retry-After", "10"}, {"Content-Type", "application/json"}}}},
        {"Wi-Fi page", {wifiPage}},
        {"redirect to the Wi-Fi page", HttpReply::redirect(network.url("/login"))},
        {sameHostRedirect, HttpReply::redirect(library.url("/maintenance.html"))},
        {"cut JSON", {R"({"access_token": "S3SS", "producers": [{"producerName": )"}},
        {"cut XML", {R"(<?xml version="1.0"?><r><status>0</status><result><name>Ann</name><sessid>S)"}},
        {"JSON that is no answer of the service's",
         {R"({"status": "maintenance", "message": ")" + maintenance + "\"}"}},
        {"XML that is no answer of the service's",
         {R"(<?xml version="1.0"?><maintenance><message>)" + maintenance + "</message></maintenance>"}},
        {"401 of a proxy", HttpReply::withStatus(401, "<html><body><h1>Proxy login required</h1></body></html>")},
        {"403 of a web filter",
         HttpReply::withStatus(403, "<html><head><title>Blocked</title></head><body>Access denied by firewall policy"
                                    "</body></html>")},
        {"internalServerError fault", internalError},
        {"SOAP envelope without an answer", soap::envelope("<notice>" + maintenance + "</notice>")},
        {"SOAP fault of a service under maintenance", unavailable},
        {"SOAP fault of the request", soap::fault("invalidParameter")},
        {"JSON error of a proxy", jsonError},
        {"JSON error of a gateway", {R"({"status": 503, "error": "Service Unavailable", "message": "Try later"})"}},
        {"JSON error of an address that is not there", HttpReply::withStatus(404, R"({"error": "Not Found"})")},
        {"hotspot page", {hotspotPage}},
        {"sign-in page of another site", {otherSite}},
        {"Wi-Fi page after the log-on", {wifiPage}, "logOn"},
        {"cut body after the log-on", {.body = R"(<s:Envelope><s:Body><getServiceAttri)"}, "logOn"},
        {"empty 200 after the log-on", {}, "logOn"},
        {"internalServerError fault after the log-on", internalError, "logOn"},
        {"Wi-Fi page after the service's attributes", {wifiPage}, "getServiceAttributes"},
        // A discovery that leads nowhere the password may go sends it nowhere.
        {emptyObject, {"{}"}},
        {"discovery without an address to sign in at", {R"({"download": "x/{bokid}", "landingpage": "x"})"}},
        {"discovery that would send the password to another host", {R"({"auth": ")" + elsewhere + "\"}"}},
        {"marks in a comment", {markedInAComment}},
        {"marks in a script", {markedInAScript}},
        {"sign-in page of another shop", {shopPage}},
        {"marks in a comment, to the password", {markedInAComment}, {}, Reaching::ThePassword},
        {"marks in a script, to the password", {markedInAScript}, {}, Reaching::ThePassword},
        {"403 with marks in a comment, to the password",
         HttpReply::withStatus(403, markedInAComment),
         {},
         Reaching::ThePassword},
        {"sign-in page of another shop, to the password", {shopPage}, {}, Reaching::ThePassword},
        {"Wi-Fi page, to the password", {wifiPage}, {}, Reaching::ThePassword},
        {"cut off on the wire, to the password",
         {.body = R"({"status": 0, "access_token": "S3SS"})", .cutAfter = 9},
         {},
         Reaching::ThePassword},
        // Whatever a step says before the password was sent, it said nothing of the reader.
        {"401 before the password", HttpReply::withStatus(401), {}, Reaching::StepsBeforeIt},
        {"403 before the password", HttpReply::withStatus(403, "Forbidden"), {}, Reaching::StepsBeforeIt},
        {"no access before the password", {R"({"access": "FALSE"})"}, {}, Reaching::StepsBeforeIt},
        {"empty JSON object before the password", {"{}"}, {}, Reaching::StepsBeforeIt},
    };
    // These take an access token in place of a password.
    const std::set<std::string> takingTokens = {"external/abc",
                                                "external/opds",
                                                "external/opds2",
                                                "external/googleDrive",
                                                "external/MSOneDrive",
                                                "external/googleClassroomv2",
                                                "external/office365Educationv2"};

    std::mutex mutex;
    HttpReply answer;
    std::string answeredBefore;
    // Answers request by request, while it is set.
    HttpServer::Handler welcome;
    // While it is set, answers the requests that the row does not reach, as the service does; it knows the request
    // that carries the password by `signingInWith`.
    HttpServer::Handler kindsOwn;
    Reaching reached = Reaching::EveryRequest;
    std::pair<std::string, std::string> signingInWith;
    bool stepAnswered = false;
    bool passwordSent = false;
    // The steps of a DAISY Online sign-in, each answered as the service does.
    const std::vector<std::pair<std::string, HttpReply>> steps = {
        {"logOn", soap::result("logOn", true)},
        {"getServiceAttributes", soap::response("getServiceAttributes", "<serviceAttributes/>")},
    };
    for (const char* method : {"GET", "POST"}) {
        library.on(method, "/*", [&](const HttpRequest& request) {
            const std::lock_guard lock(mutex);
            if (welcome)
                return welcome(request);
            if (kindsOwn) {
                passwordSent |= carriesPassword(request, signingInWith.first, signingInWith.second);
                if (passwordSent != (reached == Reaching::ThePassword))
                    return kindsOwn(request);
                stepAnswered |= !passwordSent;
            }
            for (const auto& [operation, reply] : steps) {
                if (answeredBefore.empty())
                    break;
                if (request.header("SOAPAction") == "\"/" + operation + '"')
                    return reply;
                if (operation == answeredBefore)
                    break;
            }
            return answer;
        });
    }
    // The service's own answer is told by what it says, not by how it came.
    const auto closingTheConnection = [](HttpServer::Handler handler) {
        return [handler = std::move(handler)](const HttpRequest& request) {
            HttpReply reply = handler(request);
            reply.withoutLength = true;
            return reply;
        };
    };
    const auto answerWith = [&](const HttpReply& reply, const std::string& afterOperation = {}) {
        const std::lock_guard lock(mutex);
        answer = reply;
        answeredBefore = afterOperation;
    };
    // Some services sign in at an address of the installation, not of the provider list, which they read as they start.
    for (const char* key : {"mtm_archive_url", "getem_url", "l2l_site_url", "ilab_url"})
        bs_setDeploymentValue(key, library.url("").c_str());
    // The public address that a catalogue's sign-in asks first answers whatever the network in between does.
    bs_setDeploymentValue("opds_reachability_url", network.url("/").c_str());
    for (const std::string& implementation : implementationsThatSpeak())
        host.addProvider({implementation, implementation, library.url("/"), "book", rootLeadingTo(library.url("/"))});
    // The identity service also checks a token that the host already holds.
    const std::string checkedToken = "contentmeta2/quorvinid with a token";
    host.addProvider(
        {checkedToken, "contentmeta2/quorvinid", library.url("/"), "book", rootLeadingTo(library.url("/"))});
    host.params.loginTimeout = 300;
    host.start();

    std::vector<std::string> signingIn;
    for (const std::string& implementation : implementationsThatSpeak()) {
        if (host.provider(implementation)->loginStatus != LoginStatus::NotNeeded)
            signingIn.push_back(implementation);
    }
    signingIn.push_back(checkedToken);
    const auto userOf = [&](const std::string& id) {
        return takingTokens.contains(id) || id == checkedToken ? "**SET_TOKEN**" : "ann";
    };
    const std::string claims = QByteArray(R"({"userId": "ann", "serviceRole": "1"})").toBase64().toStdString();
    const auto passwordOf = [&](const std::string& id) { return id == checkedToken ? "h." + claims + ".s" : "secret"; };
    // The kind's own steps up to the request that carries the password, whose answer `answer` gives.
    const auto reach = [&](Reaching requests, const std::string& id = {}) {
        const std::lock_guard lock(mutex);
        reached = requests;
        kindsOwn = requests == Reaching::EveryRequest ? nullptr : welcomeOf(id, library, claims);
        signingInWith = {userOf(id), passwordOf(id)};
        stepAnswered = false;
        passwordSent = false;
    };
    std::set<std::string> withStepsBefore;
    for (const auto& [outage, reply, afterOperation, reaching, toldToo] : outages) {
        answerWith(reply, afterOperation);
        if (outage == "refused")
            library.stopListening();
        for (const std::string& id : signingIn) {
            // This site answers a good sign-in with a redirect within it.
            if (id == "contentmeta2/avh" && outage == sameHostRedirect)
                continue;
            // This service turns a reader down with nothing but an error member.
            if (id == "external/dyn_load2learn" && outage.starts_with("JSON error"))
                continue;
            // These vouch with an empty object: the one for an empty list of courses, the other by its status alone.
            if ((id == "external/googleClassroomv2" || id == checkedToken) && outage == emptyObject)
                continue;
            reach(reaching, id);
            const bool signedIn = host.login(id, userOf(id), passwordOf(id).c_str(), true);
            const bool stepped = [&] {
                const std::lock_guard lock(mutex);
                return stepAnswered;
            }();
            reach(Reaching::EveryRequest);
            // A kind that sends the password first has no step before it. One that has may go on to sign in, with what
            // it knows from before.
            if (reaching == Reaching::StepsBeforeIt && !stepped)
                continue;
            if (reaching == Reaching::StepsBeforeIt)
                withStepsBefore.insert(id);
            if (reaching == Reaching::StepsBeforeIt && signedIn)
                continue;
            EXPECT_FALSE(signedIn) << outage << ": " << id;
            const TestHost::Shown told = host.shown().back();
            EXPECT_THAT(told.paramNames, ElementsAre("2")) << outage << ": " << id;
            EXPECT_EQ(told.text, toldToo) << outage << ": " << id;
        }
        if (outage == "refused")
            library.listenAgain();
    }
    host.restart();
    for (const std::string& id : signingIn)
        EXPECT_EQ(host.provider(id)->loginStatus, LoginStatus::Remembered) << id;

    EXPECT_THAT(withStepsBefore, testing::IsSupersetOf({"contentmeta/book/ilab", "contentmeta/book/tpb",
                                                        "contentmeta2/kdd", "external/eole3"}));
    // The kinds of sign-in: forms, REST, SOAP, device codes, Basic authentication, tokens and the e-kiosk.
    for (const char* kind :
         {"contentmeta/book/tpb", "external/nass", "contentmeta2/kdd", "external/uici", "external/dodp",
          "external/eole3", "internal/quorvintest", "external/opds2", "external/EKioskSBV"})
        EXPECT_THAT(signingIn, testing::Contains(kind));

    for (std::size_t refusal = 0; refusal < 2; ++refusal) {
        std::vector<std::string> refused;
        for (const std::string& id : signingIn) {
            const std::vector<HttpReply> refusals = refusalsOf(id);
            if (refusal >= refusals.size())
                continue;
            answerWith(refusals[refusal]);
            reach(Reaching::ThePassword, id);
            refused.push_back(id);
            EXPECT_FALSE(host.login(id, userOf(id), passwordOf(id).c_str(), true)) << id;
            EXPECT_THAT(host.shown().back().paramNames, testing::Not(ElementsAre("2"))) << refusal << ": " << id;
        }
        reach(Reaching::EveryRequest);
        host.restart();
        for (const std::string& id : refused)
            EXPECT_EQ(host.provider(id)->loginStatus, LoginStatus::SignedOut) << refusal << ": " << id;
    }

    // Each kind's welcome signs in, however it comes, and is remembered.
    for (const bool closing : {false, true}) {
        for (const std::string& id : signingIn) {
            {
                const std::lock_guard lock(mutex);
                welcome = welcomeOf(id, library, claims);
                if (closing)
                    welcome = closingTheConnection(welcome);
            }
            EXPECT_TRUE(host.login(id, userOf(id), passwordOf(id).c_str(), true)) << closing << ": " << id;
        }
    }
    host.restart();
    for (const std::string& id : signingIn)
        EXPECT_EQ(host.provider(id)->loginStatus, LoginStatus::Remembered) << id;
}

TEST_F(Accounts, AKindThatCannotSignInHereSaysSoAndKeepsWhatIsStored) {
    bs::ContentProvider::ImplementationRegistry unspoken;
    bs::ContentProvider::Implementations::addBookshareNlsRnibProviders(unspoken, true);
    for (const QString& id : unspoken.loaders.keys())
        host.addProvider({id.toStdString(), id.toStdString()});
    host.start();
    for (const QString& id : unspoken.loaders.keys()) {
        EXPECT_FALSE(host.login(id.toStdString(), "ann", "secret", true)) << id.toStdString();
        const TestHost::Shown told = host.shown().back();
        EXPECT_THAT(told.paramNames, ElementsAre("4")) << id.toStdString();
        EXPECT_EQ(told.text, "This library service is not supported in this version.");
    }
    host.restart();
    for (const QString& id : unspoken.loaders.keys()) {
        EXPECT_EQ(host.provider(id.toStdString())->loginStatus, LoginStatus::Remembered) << id.toStdString();
        EXPECT_STREQ(host.provider(id.toStdString())->userName, "ann");
    }
}

TEST_F(Accounts, TwoLoginsAtOnceEachGetTheirOwnAnswerAndSigningOutForgets) {
    host.start();
    ContentProvider* shelf = host.provider("shelf");
    ContentProvider* kiosk = host.provider("kiosk");
    host.call([&] { return bs_login(shelf, "ann", "secret", true) && bs_login(kiosk, "ann", "wrong", false); });
    host.await({CallbackType::LoginOk});
    host.await({CallbackType::LoginFailed});
    EXPECT_EQ(host.shown().at(0).title, "kiosk");

    shelf = host.provider("shelf");
    EXPECT_TRUE(host.call([&] { return bs_login(shelf, nullptr, nullptr, false); }));
    EXPECT_EQ(shelf->loginStatus, LoginStatus::SignedOut);
    host.restart();
    EXPECT_FALSE(host.loginCached("shelf"));
}

TEST_F(Accounts, ALoginRefreshesMarkedCategoriesOnlyWhenTheRequestCompletes) {
    host.start();
    ASSERT_TRUE(host.login("shelf", "ann", "secret"));
    EXPECT_STREQ(host.provider("shelf")->categories->children->name, "Mine");

    library.menus["mine"].name = "Ann's loans";
    ASSERT_TRUE(host.login("shelf", "ann", "secret"));
    EXPECT_STREQ(host.provider("shelf")->categories->children->name, "Ann's loans");
}

TEST_F(Accounts, FlagsDecideWhichProvidersAreListed) {
    const char* scripted = ScriptedLibrary::implementationId;
    host.addProvider({"89B95E5B-A7EF-481E-924B-DB9735CC2676", scripted});
    host.addProvider({"902a4a06-d4b3-468e-8800-755df6458e59", scripted});
    host.addProvider({.id = "menus", .implementationId = scripted, .categories = R"({"ri":[["dynamic_menu","1"]]})"});
    host.start();
    EXPECT_THAT(textsOf(host.providers(), &ContentProvider::id),
                ElementsAre("902a4a06-d4b3-468e-8800-755df6458e59", "kiosk", "menus", "shelf"));
    EXPECT_EQ(host.provider("kiosk")->kind, ProviderKind::Magazines);

    host.params.flags = 0;
    host.restart();
    EXPECT_THAT(textsOf(host.providers(), &ContentProvider::id), ElementsAre("shelf"));
    EXPECT_EQ(host.provider("shelf")->kind, ProviderKind::Other);
    EXPECT_FALSE(host.call([] { return bs_getSubscribedMagazines(true); }));
    host.call(bs_closeDatabases);
}

TEST_F(Accounts, AMenuThatAsksSendsWhatTheReaderTyped) {
    library.menus["search"] = {
        .name = "Find",
        .renderInfo = {{"dynamic_input", "1"}, {"contentprovider_id", "shelf"}, {"input_type", "text"}},
        .children = {{.name = "By title", .filter = "title"}}};
    library.menus["title$Emma"].name = "One book";
    host.onMessage = [](Message& message) {
        message.params->next->selected = true;
        std::strcpy(message.params->next->value, "Emma");
    };
    host.start();
    EXPECT_STREQ(host.categories("shelf", "search")->name, "One book");
    EXPECT_THAT(host.shown().at(0).paramNames, ElementsAre("By title", "title", "Type"));
    // The menu that the answer leads to comes under the handle of the request that asked, so that the host knows whose
    // it is.
    Handle first;
    const Handle last =
        host.request([&, shelf = host.provider("shelf")] { return first = bs_getUpdatedCategories(shelf, "search"); },
                     {CallbackType::Categories})
            .handle;
    EXPECT_EQ(first.id, last.id);
    host.call([&] { EXPECT_STREQ(bs_getUpdatedCategoriesResult(first)->name, "One book"); });

    // A request that the host has let go of before its menu came asks the reader nothing, and sends nothing more.
    const std::size_t shown = host.shown().size();
    const std::size_t asked = library.asked.size();
    host.call([shelf = host.provider("shelf")] { bs_releaseHandle(bs_getUpdatedCategories(shelf, "search")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.call([] {});
    EXPECT_EQ(host.shown().size(), shown);
    EXPECT_EQ(library.asked.size(), asked + 1);

    host.call([&] { host.onMessage = nullptr; });
    host.categories("shelf", "search");
    EXPECT_EQ(library.asked.back(), "menu default");

    library.menus["search"].setRenderInfo("contentprovider_id", "unknown");
    EXPECT_STREQ(host.categories("shelf", "search")->name, "Find");
}

TEST_F(Accounts, ASearchThatTimesOutOrCannotStartSaysSo) {
    host.params.searchTimeout = 100;
    library.silent = true;
    host.start();
    const std::string words(300, 'w');
    const SearchQuery query{.contentProvider = host.provider("shelf"), .searchString = words.c_str()};
    const Handle search = host.request([&] { return bs_search(&query); }, {CallbackType::SearchResult}).handle;
    host.call([&] {
        EXPECT_TRUE(bs_getRequestTimedOut(search));
        EXPECT_EQ(bs_getSearchResult(search)->pageNum, -1);
        EXPECT_THAT(library.asked, ElementsAre("search " + words.substr(0, 250)));

        const ContentProvider unknown{.id = "unknown"};
        const SearchQuery nowhere{.contentProvider = &unknown};
        EXPECT_FALSE(bs_search(&nowhere));
        bs_setOnlineStatus(false);
        EXPECT_FALSE(bs_search(&query));
    });
    host.await({CallbackType::ConnectivityProblems});
}

} // namespace
} // namespace test
