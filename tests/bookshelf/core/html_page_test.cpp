#include "core/html_page.h"

#include <gmock/gmock.h>

namespace {

using bs::HtmlPage;
using testing::ElementsAre;

std::vector<std::string> fieldNames(const bs::HtmlForm& form) {
    std::vector<std::string> names;
    for (const bs::HtmlElement& field : form.fields)
        names.push_back(field.attribute("name").toStdString());
    return names;
}

const QUrl signIn("http://lib.example/account/login");

TEST(HtmlPage, ReadsAFormAsABrowserPostsIt) {
    const HtmlPage named(R"(<HTML><FORM ACTION="/in?next=%2Fhome" method=post><INPUT name=UserName>)"
                         R"(<input name='Password' type="password"><Button name="go">Go</Button></FORM>)"
                         R"(<input name="outside"></HTML>)",
                         signIn);
    ASSERT_EQ(named.forms().size(), 1u);
    const bs::HtmlForm& form = named.forms().front();
    EXPECT_TRUE(form.namesAction);
    EXPECT_EQ(form.action, QUrl("http://lib.example/in?next=%2Fhome"));
    EXPECT_THAT(fieldNames(form), ElementsAre("UserName", "Password", "go"));
    EXPECT_EQ(form.field("Password")->attribute("TYPE"), "password");
    EXPECT_EQ(form.field("password"), nullptr);
    for (const auto& [address, posts] : {std::pair{"http://lib.example/in", true},
                                         {"http://lib.example/in/", true},
                                         {"http://lib.example/in#top", true},
                                         {"https://lib.example/in", false},
                                         {"http://shop.example/in", false},
                                         {"http://lib.example/account/in", false}})
        EXPECT_EQ(form.postsTo(QUrl(address)), posts) << address;

    // Without an action a form posts to the page's own address; one that names another site's posts there.
    const HtmlPage unnamed(R"(<form method="post"><input name="a"/></form>)"
                           R"(<form action="http://shop.example/customer/account/loginPost/"><input name="b"/></form>)",
                           signIn);
    ASSERT_EQ(unnamed.forms().size(), 2u);
    EXPECT_FALSE(unnamed.forms()[0].namesAction);
    EXPECT_TRUE(unnamed.forms()[0].postsTo(signIn));
    EXPECT_FALSE(unnamed.forms()[1].postsTo(signIn));
}

TEST(HtmlPage, LeavesOutWhatTheReaderNeverSees) {
    const struct {
        const char* page;
        std::vector<std::string> elements;
        const char* text;
    } cases[] = {
        {R"(<p>a<!-- <form><input name="login[password]"/></form> -->b</p>)", {"p"}, "ab"},
        {R"(<p>a</p><!-- <pre>never closed)", {"p"}, "a"},
        {R"(<script>var f = '<form><input name="x"></form>'; if (a < b) {}</script><p>c</p>)", {"script", "p"}, "c"},
        {R"(<STYLE>p::after { content: "<pre>" }</STYLE><p>d</p>)", {"style", "p"}, "d"},
        {R"(<textarea><input name="x"></textarea>)", {"textarea"}, R"(<input name="x">)"},
        {R"(<!DOCTYPE html><?xml version="1.0"?><p title="a &amp; b &quot;c&quot;">&lt;pre&gt; &#36;&#x24;</p>)",
         {"p"},
         "<pre> $$"},
        {"a < b and c <3", {}, "a < b and c <3"},
    };
    for (const auto& [page, elements, text] : cases) {
        const HtmlPage read(page, signIn);
        std::vector<std::string> names;
        for (const bs::HtmlElement& element : read.elements())
            names.push_back(element.name.toStdString());
        EXPECT_EQ(names, elements) << page;
        EXPECT_EQ(read.text().toStdString(), text) << page;
        EXPECT_TRUE(read.forms().isEmpty()) << page;
    }
    EXPECT_TRUE(HtmlPage(R"(<p title="a &amp; b &quot;c&quot;">)").hasAttribute("TITLE", R"(A & B "C")"));
}

/// As a browser reads it, so that a library's words of refusal and its forms' values are the letters that it shows.
TEST(HtmlPage, IsReadInTheEncodingThatItsServerOrItselfNames) {
    const QByteArray page("<html><head><meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'></head>"
                          "<body><p>L\xF6senordet \xE4r fel.</p><form><input name=\"s\xE4tt\" value=\"\xC5r\"></form>");
    EXPECT_EQ(HtmlPage(page, signIn, "text/html").text().toStdString(), "Lösenordet är fel.");
    // The header comes first.
    EXPECT_EQ(HtmlPage(page, signIn, "text/html; charset=windows-1251").text().toStdString(), "Lцsenordet дr fel.");
    const HtmlPage read(page, signIn);
    ASSERT_EQ(read.forms().size(), 1u);
    const bs::HtmlElement* field = read.forms().front().field(QString::fromUtf8("sätt"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->attribute("value").toStdString(), "År");
}

} // namespace
