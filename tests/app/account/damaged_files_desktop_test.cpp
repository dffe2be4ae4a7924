#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/small_disk.h"

#include <glib.h>
#include <gmock/gmock.h>

#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using test::eventually;
using test::RunningApp;
namespace fs = std::filesystem;

class ReadersData : public testing::Test {
protected:
    /// Opens the book once, so that the shelf and the places are on the disk, and quits; then starts and quits again,
    /// which saves the places once more.
    void readOnce() {
        {
            RunningApp app(book);
            ASSERT_TRUE(app.comesToShow("The ship sailed."));
            ASSERT_TRUE(app.quit());
        }
        RunningApp app;
        ASSERT_TRUE(app.comesToShow("Voyage"));
        ASSERT_TRUE(app.quit());
    }

    /// Answers the alert that says this, whichever window had the keys when it came, as a reader presses Return until
    /// it has gone.
    static bool answer(RunningApp& app, const std::string& text) {
        if (!app.comesToShow(text))
            return false;
        return eventually([&] {
            if (app.shows(text)) {
                app.press("Return");
                std::this_thread::sleep_for(test::slowed(std::chrono::milliseconds(500)));
            }
            return !app.shows(text);
        });
    }

    /// The book, which is on the shelf by now.
    bool opens(RunningApp& app) {
        if (!app.comesToShow("Voyage"))
            return false;
        app.press("Return");
        return app.comesToShow("The ship sailed.");
    }

    const fs::path documents = fs::path(g_get_home_dir()) / ".local/share/lumenquill";
    const test::TempFolder folder;
    const fs::path book = folder.write(
        "voyage.epub",
        test::Epub{.title = "Voyage", .chapters = {"<h1>Chapter 1</h1><p>The ship sailed.</p>"}}.files().zipped());
};

TEST_F(ReadersData, ASecondProgramOnTheSameFolderSaysSoAndWritesNothing) {
    readOnce();
    const std::string shelf = test::readFile(documents / "Downloads/localcontent.db3");
    // As a program of another session, which the application's own channel does not reach, holds it.
    const int held = open((documents / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    {
        const test::TempFolder other;
        const fs::path another = other.write(
            "another.epub", test::Epub{.title = "Another", .chapters = {"<p>Another text.</p>"}}.files().zipped());
        RunningApp second(another);
        EXPECT_TRUE(second.comesToShow("Your books are open in Lumenquill elsewhere"));
        EXPECT_TRUE(second.shows("Quit Lumenquill there, then start it here again."));
        EXPECT_FALSE(second.shows("Another text."));
        second.press("Return");
        EXPECT_TRUE(second.endsWell());
    }
    EXPECT_EQ(test::readFile(documents / "Downloads/localcontent.db3"), shelf);
    close(held);

    RunningApp again;
    EXPECT_TRUE(opens(again));
    EXPECT_FALSE(again.shows("elsewhere"));
    EXPECT_TRUE(again.quit());
}

TEST_F(ReadersData, ADamagedFileOfSettingsOrPlacesIsToldAndItsPreviousCopyRead) {
    readOnce();
    ASSERT_TRUE(fs::exists(documents / "dataSync_.json.previous"));
    // As a failing disk leaves them: one cut short, which has no copy before it, and one garbage.
    test::writeFile(documents / "settings_.json", R"({"lq-settings":{"text":{"chan)");
    test::writeFile(documents / "dataSync_.json", "\x8F\x01\x02garbage");
    {
        RunningApp app;
        EXPECT_TRUE(app.comesToShow("The file that holds where you are in your books was damaged."));
        EXPECT_TRUE(app.shows("read the copy that it kept before the last change instead"));
        EXPECT_TRUE(app.shows("The file that holds your reading settings is damaged, and there is no earlier copy"));
        EXPECT_TRUE(answer(app, "The file that holds where you are in your books was damaged."));
        EXPECT_TRUE(opens(app));
        EXPECT_TRUE(app.quit());
    }
    for (const char* name : {"settings_.json", "dataSync_.json"})
        EXPECT_TRUE(fs::exists(documents / (std::string(name) + ".damaged"))) << name;
    // Read again, and written whole.
    RunningApp app;
    EXPECT_TRUE(opens(app));
    EXPECT_FALSE(app.shows("damaged"));
    EXPECT_TRUE(app.quit());
}

TEST_F(ReadersData, TheLibrariesDamagedFilesAreToldAndSetAside) {
    readOnce();
    // As a failing disk leaves them, or a reader who wrote the list of libraries by hand.
    test::writeFile(documents / "Books/settings.xml", "<SettingsGroup name=\"root\"><Setting name=");
    test::writeFile(documents / "Books/lib.cache", R"([{"content_provider_info": {"name": "Mine"})");
    test::writeFile(documents / "Magazines/magazines.db2", std::string(8192, '\x8F'));
    {
        RunningApp app;
        // The sign-ins come from the copy kept before their last save; the others had none.
        EXPECT_TRUE(app.comesToShow(
            "The file that holds your libraries' sign-ins and your newspaper subscriptions was damaged."));
        for (const char* contents : {"the list of libraries", "your newspapers and magazines"})
            EXPECT_TRUE(app.comesToShow("The file that holds " + std::string(contents) +
                                        " is damaged, and there is no earlier copy of it."))
                << contents;
        EXPECT_TRUE(app.shows((documents / "Books/lib.cache.damaged").string()));
        EXPECT_TRUE(answer(app, "The file that holds the list of libraries is damaged"));
        EXPECT_TRUE(app.quit());
    }
    for (const char* name : {"Books/settings.xml", "Books/lib.cache", "Magazines/magazines.db2"})
        EXPECT_TRUE(fs::exists(documents / (std::string(name) + ".damaged"))) << name;
}

TEST_F(ReadersData, ADamagedShelfIsToldAndMadeAgainFromTheBooksInItsFolder) {
    readOnce();
    const fs::path downloads = documents / "Downloads";
    const auto books = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(downloads))
            if (entry.path().extension() == ".epub")
                names.push_back(entry.path().filename());
        return names;
    };
    const std::vector<std::string> before = books();
    ASSERT_EQ(before.size(), 1u);
    // Emptied, as a failing disk leaves it, with no copy before it.
    test::writeFile(downloads / "localcontent.db3", "");
    fs::remove(downloads / "localcontent.db3.previous");
    {
        RunningApp app;
        EXPECT_TRUE(answer(app, "The list of your books was damaged."));
        EXPECT_TRUE(opens(app));
        EXPECT_TRUE(app.quit());
    }
    // Added again, it is the book on the shelf, and no second copy.
    RunningApp app(book);
    EXPECT_TRUE(app.comesToShow("already in My Books"));
    app.press("Return");
    EXPECT_TRUE(app.comesToShow("The ship sailed."));
    EXPECT_TRUE(app.quit());
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(fs::exists(downloads / "localcontent.db3.damaged"));
}

TEST_F(ReadersData, AFolderOfBooksOnADiskThatIsNotMountedIsToldAndLosesNothing) {
    readOnce();
    // The reader's books moved to another disk, and the folder left as a link to it.
    const fs::path downloads = documents / "Downloads";
    const fs::path disk = folder / "other disk";
    fs::create_directories(disk);
    fs::rename(downloads, disk / "Books");
    fs::create_directory_symlink(disk / "Books", downloads);
    fs::rename(disk, folder / "unmounted");
    {
        RunningApp app;
        EXPECT_TRUE(answer(app, "The folder that holds your books, " + (disk / "Books").string() +
                                    ", cannot be reached: No such file or directory."));
        EXPECT_TRUE(app.quit());
    }
    fs::rename(folder / "unmounted", disk);
    RunningApp app;
    EXPECT_TRUE(opens(app));
    EXPECT_FALSE(app.shows("cannot be reached"));
    EXPECT_TRUE(app.quit());
}

TEST_F(ReadersData, AFolderOfBooksWhoseDiskIsTakenAwayIsToldAndItsBooksStay) {
    // The books' own disk, mounted on the folder of books.
    const test::SmallDisk disk(folder / "disk", 8 << 20);
    if (!disk.available())
        GTEST_SKIP() << "No right to mount a file system";
    const fs::path downloads = documents / "Downloads";
    fs::create_directories(downloads);
    const auto mountDisk = [&] { return mount(disk.path().c_str(), downloads.c_str(), nullptr, MS_BIND, nullptr); };
    ASSERT_EQ(mountDisk(), 0);
    readOnce();
    {
        RunningApp app;
        ASSERT_TRUE(app.comesToShow("Voyage"));
        ASSERT_EQ(umount2(downloads.c_str(), MNT_DETACH), 0);
        // The library looks at its books once a minute.
        EXPECT_TRUE(eventually([&] { return app.shows("looks empty or not mounted"); }, std::chrono::seconds(120)));
        EXPECT_TRUE(app.shows("Lumenquill keeps them in My Books, with their places and bookmarks."));
        EXPECT_TRUE(answer(app, "looks empty or not mounted"));
        EXPECT_TRUE(app.shows("Voyage"));
        ASSERT_EQ(mountDisk(), 0);
        EXPECT_TRUE(app.quit());
    }
    RunningApp app;
    EXPECT_TRUE(opens(app));
    EXPECT_FALSE(app.shows("not mounted"));
    EXPECT_TRUE(app.quit());
    umount2(downloads.c_str(), MNT_DETACH);
}

TEST_F(ReadersData, AShelfThatTheSystemWillNotGiveIsToldAndLeftAsItIs) {
    readOnce();
    // A name that the system gives no bytes for, as a failing disk gives none.
    const fs::path shelf = documents / "Downloads/localcontent.db3";
    fs::remove(shelf);
    fs::create_directories(shelf / "kept");
    {
        RunningApp app;
        EXPECT_TRUE(answer(app, "The file that holds the list of your books cannot be read: Is a directory."));
        // The copy that it kept before the last change serves meanwhile.
        EXPECT_TRUE(opens(app));
        EXPECT_TRUE(app.quit());
    }
    EXPECT_TRUE(fs::exists(shelf / "kept"));
    EXPECT_FALSE(fs::exists(shelf.string() + ".damaged"));
}

TEST_F(ReadersData, ABookWhoseFileIsGoneIsToldSoAndNotAsDamaged) {
    readOnce();
    RunningApp app;
    ASSERT_TRUE(app.comesToShow("Voyage"));
    for (const auto& entry : fs::directory_iterator(documents / "Downloads"))
        if (entry.path().extension() == ".epub")
            fs::remove(entry.path());
    app.press("Return");
    EXPECT_TRUE(app.comesToShow("The book's file is not there any more"));
    EXPECT_FALSE(app.shows("damaged"));
    EXPECT_TRUE(app.quit());
}

TEST_F(ReadersData, APlaceThatOnlyTheShelfStillHoldsIsWhereTheBookOpens) {
    const fs::path chapters =
        folder.write("chapters.epub", test::Epub{.title = "Chapters",
                                                 .chapters = {"<h1>Chapter 1</h1><p>The ship sailed.</p>",
                                                              "<h1>Chapter 2</h1><p>A storm came.</p>",
                                                              "<h1>Chapter 3</h1><p>They reached land.</p>"}}
                                          .files()
                                          .zipped());
    // Says where the book is and which window had the keys, should it not get there.
    const auto reaches = [](RunningApp& app, const std::string& heading) -> testing::AssertionResult {
        if (eventually([&] { return app.nowPlaying() == heading; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "at \"" << app.nowPlaying() << "\", the keys with \"" << app.activeWindow() << '"';
    };
    {
        RunningApp app(chapters);
        ASSERT_TRUE(reaches(app, "Chapter 1"));
        for (const char* heading : {"Chapter 2", "Chapter 3"}) {
            // A key goes to the window that has the keyboard.
            ASSERT_TRUE(eventually([&] { return app.activeWindow() == "Chapters – Lumenquill"; }))
                << app.activeWindow();
            app.press("ctrl+Down");
            ASSERT_TRUE(reaches(app, heading));
        }
        ASSERT_TRUE(app.quit());
    }
    // Both the file of places and its copy damaged, as a failing disk leaves them.
    for (const char* name : {"dataSync_.json", "dataSync_.json.previous"})
        test::writeFile(documents / name, "{\"reading-position\":{\"");
    RunningApp app(chapters);
    EXPECT_TRUE(app.comesToShow("The file that holds where you are in your books is damaged"));
    // The question whether to open the copy on the shelf comes before the alert or after it.
    EXPECT_TRUE(eventually([&] {
        if (app.shows("already") || app.shows("is damaged")) {
            app.press("Return");
            std::this_thread::sleep_for(test::slowed(std::chrono::milliseconds(500)));
        }
        return app.nowPlaying() == "Chapter 3";
    })) << app.nowPlaying();
    EXPECT_TRUE(app.quit());
}

TEST_F(ReadersData, APageMadeAgainWithItsPicturesShowsThemAndTakesThemAlongButNothingBesideIt) {
    const fs::path page = folder.write(
        "the bay/the bay.html", "<!DOCTYPE html><html><body><p>Before the shore.</p>"
                                "<p><img src='shore.png' alt='The shore at dawn'/></p><object type='application/pdf' "
                                "data='maps/harbour%20map.pdf'></object><p>After the shore.</p></body></html>");
    folder.write("the bay/shore.png", test::filledPng(160, 100, 0x00, 0xA0, 0x00));
    folder.write("the bay/maps/harbour map.pdf", "%PDF-1.4");
    {
        RunningApp app(page);
        ASSERT_TRUE(app.comesToShow("After the shore."));
        ASSERT_TRUE(app.quit());
    }
    // Beside it, as a library of before has them: a page added alone, and one in a folder with a picture that it
    // shows and one that it does not.
    const fs::path downloads = documents / "Downloads";
    test::writeFile(downloads / "Notes.html", "<html><body><p>Alone.</p></body></html>");
    test::writeFile(downloads / "set/set page.html",
                    "<html><body><p>In a set.</p><img src='shown.png'/></body></html>");
    for (const char* picture : {"set/shown.png", "set/beside.png"})
        test::writeFile(downloads / picture, test::filledPng(10, 10, 0, 0, 0));
    test::writeFile(downloads / "localcontent.db3", "");
    fs::remove(downloads / "localcontent.db3.previous");

    RunningApp app;
    ASSERT_TRUE(answer(app, "The list of your books was damaged."));
    ASSERT_TRUE(app.comesToShow("the bay.html"));
    EXPECT_TRUE(app.comesToShow("Notes.html") && app.comesToShow("set page.html"));
    // The document that the page shows is part of it, no book of its own.
    EXPECT_FALSE(app.shows("harbour"));
    const auto focusOn = [&](const std::string& title) {
        app.press("Home");
        for (int row = 0; row < 4; ++row) {
            if (eventually([&] { return app.placeOfFocus() && app.placeOfFocus()->name.starts_with(title); },
                           std::chrono::seconds(2)))
                return true;
            app.press("Down");
        }
        return false;
    };
    const auto removes = [&](const std::string& title) {
        if (!focusOn(title))
            return false;
        app.press("Delete");
        if (!app.comesToShow("Remove this book") ||
            !eventually([&] { return !app.activeWindow().starts_with("My Books"); }))
            return false;
        app.press("Return");
        return eventually([&] { return !app.shows(title + ","); });
    };
    ASSERT_TRUE(focusOn("the bay.html"));
    app.press("Return");
    ASSERT_TRUE(app.comesToShow("After the shore."));
    EXPECT_TRUE(eventually([] { return RunningApp::pixelsOnScreen("0,160,0") >= 160 * 100; }));
    app.press("ctrl+w");
    ASSERT_TRUE(eventually([&] { return app.activeWindow().starts_with("My Books"); }));

    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(downloads))
            if (!entry.path().filename().native().starts_with("localcontent"))
                names.insert(entry.path().lexically_relative(downloads));
        return names;
    };
    auto before = entries();
    ASSERT_TRUE(removes("the bay.html"));
    EXPECT_TRUE(eventually([&] {
        return std::ranges::none_of(entries(), [](const std::string& name) { return name.ends_with("the bay.html"); });
    }));
    // Its folder went whole, and nothing else did.
    std::erase_if(before,
                  [](const std::string& name) { return !name.starts_with("Notes") && !name.starts_with("set"); });
    EXPECT_EQ(entries(), before);
    ASSERT_TRUE(removes("set page.html"));
    before.erase("set/set page.html");
    EXPECT_TRUE(eventually([&] { return entries() == before; }));
    EXPECT_TRUE(app.shows("Notes.html"));
    EXPECT_TRUE(app.quit());
}

} // namespace
