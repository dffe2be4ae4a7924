#include "engine/support/reader_fixture.h"
#include "foundation/identifiers.h"
#include "foundation/log_thread.h"
#include "foundation/paths.h"
#include "foundation/resource_manager.h"
#include "support/comma_locale.h"

using namespace ust;

TEST(Paths, OnlyDotSegmentsAreSpecial) {
    for (auto [path, translated] : {std::pair{"OEBPS/Text/../Images/a.png", "OEBPS/Images/a.png"},
                                    {"a/b/./c/.", "a/b/c/"},
                                    {"a/b/..", "a/"},
                                    {"./a", "./a"},
                                    {"/x/../y", "/y"},
                                    {"a//b", "a//b"},
                                    {"a/.images/b", "a/.images/b"},
                                    {"../../x", "../../x"},
                                    {"a/../../b", "../b"},
                                    {"", ""}})
        EXPECT_EQ(translatePath(path), translated) << path;
}

TEST(Paths, AReferenceResolvesAsAnAddressWithinTheContainer) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"OEBPS/content.opf", "Text/ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
        {"OEBPS/Text/ch1.xhtml", "../Images/a.png", "OEBPS/Images/a.png"},
        {"EPUB/content_001.xhtml", "../../../../media/imgs/monastery.jpg", "media/imgs/monastery.jpg"},
        {"EPUB/content_001.xhtml", "/media/imgs/monastery.jpg", "media/imgs/monastery.jpg"},
        {"EPUB/content_001.xhtml", "/EPUB/../../media/a.jpg", "media/a.jpg"},
        {"content.opf", "../x", "x"},
        {"a/b.html", "./c/./d/.", "a/c/d/"},
        {"a/b.html", "c/..", "a/"},
        {"a/b.html", "c//d", "a/c//d"},
        {"/books/a/ncc.html", "../../../x.smil", "/x.smil"},
        {"", "x.mp3", "x.mp3"},
        {"a/b.html", "//example.org/x.png", "//example.org/x.png"},
    };
    for (const auto& [base, relative, resolved] : cases)
        EXPECT_EQ(resolveRelativePath(base, relative), resolved) << base << " " << relative;
}

TEST(Base64, PadsEveryLength) {
    for (auto [bytes, text] : {std::pair{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc\xFB\xFF", "YWJj+/8="}})
        EXPECT_EQ(base64Encode(bytes), text);
}

TEST(Resources, ComeFromTheBooksFolderAndNowhereElse) {
    test::installUrlCoder();
    const test::TempFolder folder;
    const auto secret = folder.write("book-secret/key", "secret");
    folder.write("book/text one.HTML", "text");
    folder.write("book/100%.html", "percent");
    std::filesystem::create_symlink(secret, folder / "book/link");

    ResourceManager resources;
    EXPECT_EQ(resources.loadResource(secret), nullptr);
    resources.setRelPath(folder / "book");
    EXPECT_EQ(readWhole(resources.loadResource("Text%20One.html")), "text");
    EXPECT_EQ(readWhole(resources.loadResourceGUID(resources.makeUriGUID("100%.html"))), "percent");
    for (const std::string& name :
         {std::string("../book-secret/key"), {"%2E%2E/book-secret/KEY"}, {"link"}, secret.string()})
        EXPECT_EQ(resources.loadResource(name), nullptr) << name;
}

TEST(Log, KeepsWarningsAndWritesThemThroughConfiguredBackEnds) {
    const test::CommaLocale locale;
    const test::TempFolder folder;
    const std::string configuration =
        "<dlog><file level='error' nosession='' fileName='" + (folder / "log").string() + "'/></dlog>";
    ASSERT_TRUE(LogThread::start(folder.write("dlog.xml", configuration)));
    clearLoadErrors();
    ustLog(LogLevel::Info, "tag", "dropped");
    ustLog(LogLevel::Warning, "tag", "kept");
    ustLog(LogLevel::Error, "xml", "%d%%", 5);
    LogThread::endLogSession();

    EXPECT_STREQ(getLoadError(0), "WARN : kept\n");
    EXPECT_EQ(getLoadError(2), nullptr);
    EXPECT_THAT(test::readFile(folder / "log"),
                testing::MatchesRegex("[-0-9T:]+\\[[0-9a-f]+\\]\\[-?[0-9]+\\.[0-9]{6}\\]\\[ERRO\\]\\[xml\\]: 5%\n"));
}
