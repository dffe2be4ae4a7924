#include "scripted_service.h"
#include "support/book_builder.h"
#include "support/sound.h"

namespace test {

namespace {

using enum Phase;
using std::string;

const string encodedPassword = "p%2B%26%23";
const string encodedSearch = "R%C3%B6da%20%26%20rummet";
const Pairs basic = {{"Authorization", "Basic YW5uOnArJiM="}};
const Pairs bearer = {{"Authorization", "Bearer S3SS"}};
const Pairs form = {{"Content-Type", "application/x-www-form-urlencoded"}};
const Pairs cookie = {{"Cookie", "sid=S3SS"}};
/// As the services want it that get their own header back.
const Pairs rawCookie = {{"Cookie", "sid=S3SS; Path=/"}};

Pairs operator+(Pairs one, const Pairs& other) {
    one.insert(one.end(), other.begin(), other.end());
    return one;
}

HttpReply withSession(HttpReply reply) {
    reply.headers.emplace_back("Set-Cookie", "sid=S3SS; Path=/");
    return reply;
}

HttpReply epub() {
    return {Epub{.chapters = {"<p>Hej.</p>"}}.files().zipped()};
}

TalkingBook talkingBook() {
    return {.chapters = {{.phrases = {{"Ett", 0}, {"Hej.", 0}}}}};
}

HttpReply daisy() {
    return {talkingBook().daisy202().zipped()};
}

string catalogueEntry(const string& address, const string& type) {
    return R"([{"title":"Röda rummet","author":"August","localid":"7/a","locations":[[")" + address + R"(",9.9,")" +
           type + "\"]]}]";
}

Exchange catalogueSearch(const string& identifier, const string& address, const string& type) {
    return {Find,
            "GET /" + identifier + "/search?q=UsO2ZGEgJiBydW1tZXQ%3D&filter=&page=1",
            {catalogueEntry(address, type)}};
}

Script mtm(const string& base) {
    const HttpReply loginPage = withSession(
        {R"(<html><FORM action="/in"><input type="text" id="u"/><input type="Password" id="p"/></FORM></html>)"});
    const string filledIn = "u=ann&p=" + encodedPassword;
    return {
        {{SignIn, "GET /ndsWeb/admin.do", loginPage},
         {SignIn, "POST /in", HttpReply::redirect(base + "/home"), form + rawCookie, filledIn},
         {SignIn, "GET /home", {"<html><h1>VÄLKOMMEN Ann</h1></html>"}, cookie},
         {Find,
          "GET /search/library//UsO2ZGEgJiBydW1tZXQ=/default/1/",
          {R"([{"id":"b","title":"Röda rummet","metadata":[{"content_provider_id":"library","local_id":"7/a",)"
           R"("locations":[{"url":"x","mime_type":"application/x-daisy202+zip"}]}]}])"}},
         {Find,
          "GET /view/library/b/",
          {R"({"id":"b","title":"Röda rummet","metadata":[{"content_provider_id":"library","local_id":"7/a",)"
           R"("locations":[{"url":"x","mime_type":"application/x-daisy202+zip"}]}]})"}},
         {Download,
          "GET "
          "/ndsWeb/lanaBok.do?target=download&media=zip&method=direct&tpbCatUrl=http://catalogue.example&bookId=7/a",
          loginPage},
         {Download, "POST /in", HttpReply::redirect(base + "/loan"), form + rawCookie, filledIn},
         {Download, "GET /loan", {R"(<html><p class="status"/><a href=")" + base + R"(/7.zip"/></html>)"}, cookie},
         {Download, "GET /7.zip", daisy()}}};
}

Script testCatalogue(const string&) {
    return {.exchanges = {{SignIn,
                           "GET /list.xml",
                           {R"(<l><book title="lost"/><category name="All"/>)"
                            R"(<book title="Röda rummet" uri="7.epub" mimetype="application/epub+zip"/></l>)"},
                           basic},
                          {Download, "GET /7.epub", epub(), basic}},
            .filter = "All"};
}

Script contentMeta2(const string& base) {
    return {{catalogueSearch("open", base + "/7.epub", "application/epub+zip"), {Download, "GET /7.epub", epub()}},
            {{"providerIdentifier", "open"}}};
}

Script identity(const string& base) {
    // {"userId":"S3SS","serviceRole":"18",...}, with both "-" and "_" in its Base64.
    const string token = "h.eyJ1c2VySWQiOiJTM1NTIiwic2VydmljZVJvbGUiOiIxOCIsIngiOiI_Pz8-Pj4ifQ.s";
    return {{{SignIn,
              "POST /login",
              {R"([{"serviceId":"other"},{"serviceId":"books","token":")" + token + "\"}]"},
              form,
              "email=ann&password=" + encodedPassword + "&services=books"},
             catalogueSearch("stage/S3SS", base + "/7.epub", "application/epub+zip"),
             {Download, "GET /7.epub", epub()}},
            {{"loginUrl", base + "/login"}, {"serviceId", "books"}, {"stage_url", base + "/stage/"}}};
}

Script lpo(const string& base) {
    const string reader = "?sw=OKLMBUM_MO&user=ann&pwd=" + encodedPassword;
    return {{{SignIn, "GET /libro/auth" + reader, {"Download available: 3"}},
             catalogueSearch("c", "x", "application/x-daisy202+zip"),
             {Download, "GET /libro/getBook" + reader + "&cod=7%2Fa", daisy()}},
            {{"providerIdentifier", "c"}, {"libroUrl", base + "/libro/"}}};
}

Script avh(const string& base) {
    const string filledIn = "name=ann&pass=" + encodedPassword + "&op=Se+connecter&form_id=user_login";
    return {{{SignIn, "POST /user", withSession(HttpReply::redirect("/home")), form, filledIn},
             catalogueSearch("c", base + "/book", "application/x-daisy202+zip"),
             {Download, "GET /book", {R"(<a href="/user?back=7" class="dl-link">)"}, cookie},
             {Download, "GET /user?back=7", {R"(<form action="/again" method="post">)"}},
             {Download, "POST /again", HttpReply::redirect("/book?in"), form, filledIn},
             {Download, "GET /book?in", {R"(<a href="/download/7" class="dl-link">)"}},
             {Download, "GET /download/7", daisy(), cookie}},
            {{"providerIdentifier", "c"}, {"baseUrl", base}, {"loginUrl", base + "/user"}}};
}

Script kdd(const string& base) {
    return {{{SignIn, "GET /site/", withSession({"form"})},
             {SignIn, "POST /site/", HttpReply::redirect("?page=uzivatel"), form + cookie,
              "login%5Busername%5D=ann&login%5Bpassword%5D=" + encodedPassword},
             {SignIn, "GET /site/?page=uzivatel", {"account"}, cookie},
             catalogueSearch("c", "x", "text/plain"),
             {Download, "GET /site/", HttpReply::redirect(base + "/site/?page=Uzivatel"), cookie},
             {Download, "GET /site/?page=Uzivatel", {"account"}, cookie},
             {Download, "GET /get?id=7/a", {BookFiles{{"a.txt", "Ahoj."}}.zipped()}, cookie}},
            {{"providerIdentifier", "c"}, {"apiBaseUrl", base + "/site/"}, {"apiDownloadUrl", base + "/get?id="}}};
}

/// Adds the download of each file of a talking book, and lists them in JSON as `entryOf` writes them.
template <class Entry>
string listFiles(Script& script, const string& base, const string& query, const Pairs& headers, Entry entryOf) {
    string list;
    for (const auto& [name, bytes] : talkingBook().daisy202()) {
        if (bytes.empty())
            continue;
        script.exchanges.push_back({Download, "GET /files/" + name + query, {bytes}, headers});
        list += (list.empty() ? "[" : ",") + entryOf('"' + base + "/files/" + name + query + '"', name);
    }
    return list + ']';
}

Script calibre(const string& base) {
    Script script{{{SignIn, "POST /api/user/auth", {"S3SS"}, form, "username=ann&password=" + encodedPassword},
                   {Find,
                    "GET /api/user/bookshelf?page=1&size=10",
                    {R"(???)"
                     ">>>7"},
                    bearer},
                   {Find,
                    "GET /c/lookup?localids=Pz8/Pj4+Nw==",
                    {catalogueEntry(base + "/list", "application/x-daisy202")},
                    {{"Authorization", ""}}},
                   {Download, "GET /list", {}, bearer + form}},
                  {{"providerIdentifier", "c"}, {"apiUrl", base + "/api/"}},
                  "bookshelf"};
    script.exchanges[3].reply.body = listFiles(script, base, "", bearer, [](const string& address, const string& name) {
        return "{\"url\":" + address + (name == "ncc.html" ? R"(,"startfile":false})" : "}");
    });
    return script;
}

Script getem(const string& base) {
    const string forward =
        "GET /uygulamalar/curlwindows.php?qs_session=N=S3SS&qs_serviceurl=" + base + "/site/?q=eserwebservis/";
    return {
        .exchanges =
            {{SignIn,
              "POST /site/?q=userservice/user/login.xml",
              withSession({"<r><sessid>S3SS</sessid><session_name>N</session_name></r>"}),
              {{"Content-Type", "application/xml"}, {"Accept", "*/*"}},
              "<login><username>ann</username><password>p+&amp;#</password></login>"},
             {Find,
              forward +
                  "views/servis_katalog.xml%26field_kategorisi_value=Bitirildi%26field_formati_value=insan%20sesi%20mp3"
                  "%26field_dil_value=All%26type=All%26field_alindigikurum_value=All%26combine="
                  "R%25C3%25B6da%2520%2526%2520rummet%26body_value_1%26items_per_page=10%26display_id=services_1",
              {"<r><item><node_id>7</node_id><eser_basligi>Röda rummet</eser_basligi></item></r>"}},
             {Find, forward + "node/7.xml", {"<r><field_folder><safe_value>dir</safe_value></field_folder></r>"}},
             {Download,
              "GET /_servis-eser-dosyalar.php?dir=dir&servicetype=xml&qs_session=N=S3SS",
              {"<r><string>dir</string><string>a%20%C5%9F.MP3</string><string>cover.png</string></r>"}},
             {Download, "GET /downloadservis.php?dir=dir/a%20%C5%9F.MP3&qs_session=N=S3SS", {mp3Of({{440, 0.5}})}}},
        .filter = "Search_Human"};
}

Script nalp(const string& base) {
    const Pairs reader = basic + Pairs{{"strapikey", "KEY"}};
    return {.exchanges =
                {{SignIn, "POST /getUserInfo", {"<r><result><name>Ann</name></result></r>"}, reader},
                 {Find,
                  "POST /shelf",
                  {"<r><result>\n <title>Röda rummet</title>\n <downloadUrl>" + base + "/7.zip?x=1</downloadUrl>\n" +
                   " <available-to-download>Available for Download</available-to-download>\n"
                   " <download-format>EPUB Audio</download-format>\n</result></r>"},
                  reader + Pairs{{"page", "1"}, {"limit", "10"}, {"format", "xml"}}},
                 {Download, "GET /7.zip?x=1?strapikey=KEY", {BookFiles{{"b.epub", epub().body}}.zipped()}, reader}},
            .filter = "Xshelf"};
}

Script abc(const string& base) {
    return {.exchanges =
                {{SignIn, "GET /producers", {R"({"producers":[]})"}, bearer},
                 {Find,
                  "GET /search/book?keyword=" + encodedSearch + "&excludeFormat=3,6,7,8,10,15,17&limit=10&offset=0",
                  {R"({"numFound":1,"docs":[{"abcId":"7&","title":"Röda rummet","format":"Daisy Audio With Text"}]})"},
                  bearer},
                 {Download, "GET /download/title?abcId=7%26", {R"({"body":"\")" + base + R"(/7.zip\""})"}, bearer},
                 {Download, "GET /7.zip", daisy(), {{"Authorization", ""}}}},
            .user = "**SET_TOKEN**",
            .password = "S3SS"};
}

Script cami(const string&) {
    const string reader = "?username=ann&password=" + encodedPassword;
    const HttpReply books{
        "<r>\n <error_code>0</error_code>\n <book>\n  <id>7</id>\n  <title>Röda rummet</title>\n </book></r>"};
    return {{{SignIn, "GET /books/get_books" + reader, books},
             {Find, "GET /books/get_books" + reader, books},
             {Download,
              "GET /books/download_book" + reader + "&id=7",
              {BookFiles{{"about.txt", "x"}, {"b.EPUB", epub().body}}.zipped()}}}};
}

Script nnels(const string& base) {
    const Pairs token = {{"access-token", "S3SS"}};
    return {{{SignIn, "GET /login-token/", {R"({"access_token":"S3SS"})"}, basic},
             {Find,
              "GET /v1.2/basicSearch/" + encodedSearch + "?page=1&range=10",
              {R"({"data":[[{"title":"Röda rummet","entity_id":12345678}]]})"},
              token},
             {Find,
              "GET /v1.2/repositoryItems/12345678",
              {R"({"data":{"attributes":{"file_resource_hint":[{"id":"f7","format_short":"mp3"}]}}})"},
              token},
             {Download,
              "GET /v1.1/fileResources/f7",
              {R"({"data":{"attributes":{"s3_info":{"s3_path_signed":")" + base + R"(/7?sig=1"}}}})"},
              token},
             {Download, "GET /7?sig=1", {BookFiles{{"1.mp3", mp3Of({{440, 0.5}})}}.zipped()}, {{"access-token", ""}}}}};
}

Script booklink(const string& base) {
    const Pairs json = bearer + Pairs{{"Content-Type", "application/json"}};
    Script script{
        .exchanges =
            {{SignIn,
              "POST /search",
              {"[]"},
              json,
              R"({"keyword":"", "Page":0, "SortBy":"alphabetical", "searchSize":10})"},
             {Find,
              "POST /search",
              {R"([{"Title":"Röda rummet","TitleNumber":"7"}])"},
              json,
              "{\n    \"keyword\": \"Röda & rummet\",\n    \"page\": 0,\n    \"searchSize\": 10\n}\n"},
             {Find, "POST /in_library", {R"({"7":true})"}, json, R"(["7"])"},
             {Download, "GET /get_assets?id=7", {}, bearer + Pairs{{"Content-Type", "x-www-form-urlencoded"}}}},
        .password = "S3SS"};
    script.exchanges[3].reply.body = listFiles(script, base, "?sig=a/b", {{"Authorization", ""}},
                                               [](const string& address, const string&) { return address; });
    return script;
}

Script nass(const string& base) {
    const string filledIn = "UserName=ann&Password=" + encodedPassword + "&submit=Login";
    const Pairs service = {{"Authorization", "Basic YXBwOnB3"}};
    return {.exchanges =
                {{SignIn, "POST /login", withSession(HttpReply::redirect("/MENU")), form, filledIn},
                 {Find,
                  "GET /Titles",
                  {R"(<r><Title Id="t/1" Text="The_Daily - 1 May" Subcategory="News" Subtitle="1 May 2015"/></r>)"},
                  service + cookie},
                 {Find,
                  "GET /Titles/t/1",
                  {R"(<r><Part Id="a" Text="D - All"/><Part Id="p/2" Text="D - Sport"/></r>)"},
                  service},
                 {Find,
                  "GET /Formats/p/2",
                  {R"(<r><Format Id="m" Text="x-_mobi.mobi"/><Format Id="f/3" Text="x-_daisy.ZIP"/></r>)"},
                  service},
                 {Download, "POST /login", HttpReply::redirect("/menu"), form, filledIn},
                 {Download, "GET /Url/f/3", {"<r><Url>" + base + "/f.zip?a=1&amp;b=2</Url></r>"}, service},
                 {Download, "GET /f.zip?a=1&b=2", daisy(), {{"Authorization", ""}}}},
            .settings = {{"authurl", base + "/login"}},
            .filter = "*|News",
            .menu = "Magazines by category",
            .emptyList = "<r/>"};
}

Script nfb(const string& base) {
    return {.exchanges = {{SignIn, "GET /Quorvin/Login.jsp?IdentificationNumber=ann&SecurityCode=" + encodedPassword,
                           withSession({"<r><s>success</s></r>"})},
                          {Find,
                           "GET /Quorvin/ContentList.jsp",
                           {R"(<r><content contentid="0" contentname="A, without issues"/>)"
                            R"(<Content CONTENTID="d&amp;" contentname="The Daily" previousissue="2015-03-09"/></r>)"},
                           rawCookie},
                          {Download,
                           "GET /Quorvin/GetContent.jsp?ContentId=d%26&Issue=Previous",
                           {"<r><CONTENTURL>" + base + "/d.zip</CONTENTURL></r>"},
                           rawCookie},
                          {Download, "GET /d.zip", {talkingBook().daisy3().zipped()}}},
            .settings = {{"category_update_id", "browse_nfb"}},
            .filter = "browse_nfb",
            .menu = "browse_nfb",
            .emptyList = "<r/>"};
}

Script uici(const string& base) {
    const string ask = "GET /evalues2.asp?password=" + encodedPassword + "&user=ann";
    return {.exchanges = {{SignIn, ask, {"<PRE>d</PRE>"}},
                          {.phase = SignIn,
                           .request = "GET /names.json",
                           .reply = {R"([{"name":"d","displaystring":"The Daily","edition":"Roma"}])"},
                           .optional = true},
                          {Find, ask, {"<html><PRE>\r\n d \r\n</PRE></html>"}},
                          {Find, ask + "&testata=d", {"<PRE>20150309</PRE>"}},
                          {Find, ask + "&testata=d&data=20150309", {"<PRE>Milano\nRoma</PRE>"}},
                          {Find, ask + "&testata=d&data=20150309&edizione=Roma", HttpReply::redirect("files/d.zip")},
                          {Download, "GET /files/d.zip", {BookFiles{{"news-001.txt", "Ciao."}}.zipped()}}},
            .settings = {{"magazines.json", base + "/names.json"}},
            .menu = "",
            .emptyList = "<html><PRE>\r\n</PRE></html>"};
}

} // namespace

const std::vector<ServiceRow> serviceRows = {{"MTM", "contentmeta/book/tpb", mtm},
                                             {"QuorvinTest", "internal/quorvintest", testCatalogue},
                                             {"ContentMeta2", "contentmeta2/base", contentMeta2},
                                             {"ContentMeta2_QuorvinId", "contentmeta2/quorvinid", identity},
                                             {"LPO", "contentmeta2/lpo", lpo},
                                             {"AVH", "contentmeta2/avh", avh},
                                             {"KDD", "contentmeta2/kdd", kdd},
                                             {"calibre", "contentmeta2/calibre", calibre},
                                             {"Getem", "external/getem2", getem},
                                             {"NALP", "external/nalp2", nalp},
                                             {"ABCWipo", "external/abc", abc},
                                             {"CAMI", "external/cami", cami},
                                             {"NNELS", "external/nnels", nnels},
                                             {"NZBooklink", "external/qvnhttp3", booklink},
                                             {"NASS", "external/nass", nass},
                                             {"NFB", "external/nfb", nfb},
                                             {"UICI", "external/uici", uici}};

} // namespace test
