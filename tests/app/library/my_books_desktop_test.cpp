#include "app/support/running_app.h"
#include "support/book_builder.h"

#include <csignal>
#include <gmock/gmock.h>
#include <sys/resource.h>

namespace {

using test::eventually;
using test::RunningApp;

class MyBooks : public testing::Test {
protected:
    void start() {
        app.emplace();
        ASSERT_TRUE(comesToFront("My Books"));
    }

    bool comesToFront(const std::string& title) {
        return eventually([&] { return app->activeWindow().starts_with(title); });
    }

    /// As a file manager does: a second launch hands the file over.
    void handOver(const std::filesystem::path& file) { test::outputOf({test::buildFolder() / "bin/lumenquill", file}); }

    void importAndClose(const std::filesystem::path& file, const std::string& firstWords) {
        handOver(file);
        ASSERT_TRUE(app->comesToShow(firstWords));
        app->press("ctrl+w");
        ASSERT_TRUE(comesToFront("My Books"));
    }

    void importEpub(const std::string& title, const std::string& author) {
        const test::Epub epub{.title = title, .author = author, .chapters = {"<p>So begins " + title + "</p>"}};
        importAndClose(folder.write(title + ".epub", epub.files().zipped()), "So begins " + title);
    }

    void expectAlert(const std::string& text) {
        ASSERT_TRUE(app->comesToShow(text));
        ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
        app->press("Escape");
        ASSERT_TRUE(comesToFront("My Books"));
    }

    test::TempFolder folder;
    std::optional<RunningApp> app;
};

TEST_F(MyBooks, KeepsImportedBooksAndLeavesTheReadersFilesAlone) {
    start();
    ASSERT_TRUE(app->comesToShow("Press Ctrl+O"));
    importEpub("Emma", "Jane Austen");
    const test::TalkingBook talking{.chapters = {{.phrases = {{"Opening heading", 0}, {"A phrase", 0}}}}};
    const auto archive = folder.write("talking.zip", talking.daisy202().inFolder("book/").zipped());
    importAndClose(archive, "Opening heading");
    handOver(archive);
    expectAlert("already in My Books");
    ASSERT_TRUE(app->quit());

    start();
    EXPECT_TRUE(app->comesToShow("Emma, Jane Austen, on this device, EPUB"));
    EXPECT_TRUE(app->comesToShow("A Talking Book, Ann Author, on this device, DAISY"));
    EXPECT_TRUE(exists(archive) && exists(folder / "Emma.epub"));
}

TEST_F(MyBooks, SortsSearchesDescribesAndRemovesByKeyboard) {
    start();
    importEpub("Alpha", "Zed");
    importEpub("Beta", "Young");
    // A popup menu is not in the tree of accessible objects, but it is a window.
    const auto menuComesToBe = [](bool open) {
        return eventually([open] {
            const std::string windows = test::outputOf({"xdotool", "search", "--onlyvisible", "--class", "lumenquill"});
            return !windows.empty() && (windows.find('\n') != windows.npos) == open;
        });
    };
    ASSERT_TRUE(app->comesToShow("Beta, Young"));
    app->press("ctrl+s");
    ASSERT_TRUE(menuComesToBe(true));
    app->press("Down");
    app->press("Return");
    ASSERT_TRUE(menuComesToBe(false));
    app->press("ctrl+g");
    ASSERT_TRUE(app->comesToShow("Show as List"));
    ASSERT_TRUE(app->quit());

    start();
    ASSERT_TRUE(app->comesToShow("Beta, Young"));
    EXPECT_TRUE(app->shows("Show as List"));
    app->press("alt+Return");
    ASSERT_TRUE(app->comesToShow("Format: EPUB"));
    app->press("Escape");
    ASSERT_TRUE(comesToFront("My Books"));
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("So begins Alpha")) << "the first book by title";
    app->press("ctrl+w");
    ASSERT_TRUE(comesToFront("My Books"));

    app->press("ctrl+f");
    app->type("YOU");
    ASSERT_TRUE(eventually([&] { return !app->shows("Alpha, Zed"); }));
    app->press("Return");
    app->press("Delete");
    ASSERT_TRUE(app->comesToShow("Remove this book"));
    ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
    app->press("Return");
    ASSERT_TRUE(eventually([&] { return !app->shows("Beta, Young"); }));
    EXPECT_TRUE(exists(folder / "Beta.epub"));
    ASSERT_TRUE(app->quit());

    start();
    ASSERT_TRUE(app->comesToShow("Alpha, Zed"));
    EXPECT_FALSE(app->shows("Beta, Young"));
}

TEST_F(MyBooks, ExplainsAFailedImportAndOpensNothing) {
    // A limit on the size of files stands in for a full disk.
    constexpr rlim_t room = 16 << 20;
    const auto large = folder.write("large.txt", "Large\n" + std::string(room, ' '));
    const rlimit limit{room, RLIM_INFINITY};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    start();

    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder.write("broken.epub", "not an archive"), "damaged or locked"},
        {folder.write("broken.zip", "not an archive"), "holds no DAISY"},
        {folder.write("climbing.zip", test::BookFiles{{"ncc.html", "x"}, {"../evil", "x"}}.zipped()),
         "could not be unpacked"},
        {large, "could not be copied"},
    };
    for (const auto& [file, reason] : cases) {
        handOver(file);
        ASSERT_NO_FATAL_FAILURE(expectAlert(reason)) << file;
        EXPECT_TRUE(exists(file));
    }
    EXPECT_FALSE(app->shows("on this device"));
}

TEST_F(MyBooks, KeepsTextDroppedOnItAsATextBook) {
    start();
    app->press("ctrl+f");
    app->type("Words dragged from elsewhere.");
    app->press("ctrl+a");
    ASSERT_TRUE(app->comesToShow("Words dragged from elsewhere."));
    ASSERT_TRUE(app->drag("Words dragged from elsewhere.", "No books yet"));
    app->press("Escape");
    EXPECT_TRUE(app->comesToShow("Words dragged from elsewhere (Dropped text.txt)"));
}

} // namespace
