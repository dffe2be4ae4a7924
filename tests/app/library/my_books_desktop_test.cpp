#include "app/support/contrast.h"
#include "app/support/desktop_entries.h"
#include "app/support/focus_mark.h"
#include "app/support/running_app.h"
#include "support/book_builder.h"
#include "support/pdf_builder.h"
#include "support/screen.h"
#include "support/sound.h"

#include <csignal>
#include <glibmm/miscutils.h>
#include <gmock/gmock.h>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace {

using test::eventually;
using test::RunningApp;

/// How far into the line of a book's row that gives its format the text reaches, from where the row's texts begin, in
/// pixels: the row is five and a half lines of its text high, and that line its third.
int reachOfFormatLine(const RunningApp::Area& row) {
    const int line = row.height * 2 / 11;
    const int step = line + line / 6;
    const RunningApp::Area band{row.x + 5 * line, row.y + line / 2 + 2 * step, row.width - 8 * line, line};
    const std::vector<test::Rgb> pixels = test::pixelsOf(band);
    if (pixels.size() != static_cast<std::size_t>(band.width) * band.height)
        return -1;
    // The row's background, where no text reaches.
    const test::Rgb background = pixels[static_cast<std::size_t>(band.width) * (band.height / 2) + band.width - 1];
    int reach = 0;
    for (int y = 0; y < band.height; ++y) {
        for (int x = reach; x < band.width; ++x) {
            if (test::contrast(pixels[static_cast<std::size_t>(y) * band.width + x], background) > 1.5)
                reach = x + 1;
        }
    }
    return reach;
}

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
    void handOver(const std::filesystem::path& file) { ASSERT_TRUE(app->handOver({file})); }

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

    /// The library's copies of an imported file, which keep its name at their end.
    static std::vector<std::filesystem::path> copiesOf(const std::string& fileName) {
        std::vector<std::filesystem::path> copies;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Glib::get_home_dir())) {
            if (entry.path().filename().native().ends_with(fileName))
                copies.push_back(entry.path());
        }
        return copies;
    }

    void expectAlert(const std::string& text) {
        ASSERT_TRUE(app->comesToShow(text));
        ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
        app->press("Escape");
        ASSERT_TRUE(comesToFront("My Books"));
    }

    /// A file that the import takes far longer to read than any test runs: sparse, so that it takes no room.
    std::filesystem::path heldBook(const std::string& name) {
        const std::filesystem::path book = folder.write(name, "");
        std::filesystem::resize_file(book, std::uintmax_t{1} << 40);
        return book;
    }

    /// As a file manager does, with what the start prints kept.
    void startAgain(const std::filesystem::path& book) {
        const test::OutputRedirection redirection(folder / "second.log");
        startedAgain = std::chrono::steady_clock::now();
        second.emplace(book);
    }

    /// The second start, which the program that runs does not answer, ends once that program has said nothing for
    /// 20 s: it says so on its standard error and in a dialog, which Escape closes, and fails.
    void expectToldNotAnswered(const std::string& shownName) {
        const std::string told = "has not answered for 20 seconds, so it could not be given " + shownName + ".";
        ASSERT_TRUE(second->comesToShow(told));
        const auto waited = std::chrono::steady_clock::now() - startedAgain;
        EXPECT_GE(waited, std::chrono::seconds(20));
        EXPECT_LT(waited, test::slowed(std::chrono::seconds(30)));
        EXPECT_TRUE(second->shows("Lumenquill does not answer"));
        EXPECT_THAT(test::readFile(folder / "second.log"),
                    testing::HasSubstr("Lumenquill does not answer. Lumenquill is already running, but it " + told));
        ASSERT_TRUE(eventually([&] { return second->activeWindow() == "Lumenquill"; }));
        second->press("Escape");
        const std::optional<int> status = second->endStatus();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == EXIT_FAILURE) << *status;
    }

    test::TempFolder folder;
    std::optional<RunningApp> app;
    std::optional<RunningApp> second;
    std::chrono::steady_clock::time_point startedAgain;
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

TEST_F(MyBooks, AnAudioBookHandedOverAsAFolderOfTracksOrAsAPlaylistOpensInTheReader) {
    // The library names the playlist of either, its own or one that it writes, by a type of its own.
    for (const char* track : {"tracks/01.mp3", "tracks/02.mp3", "evening/a.mp3", "evening/b.mp3", "evening/c.mp3"})
        folder.write(track, test::mp3Of({{440, 1}}));
    const std::filesystem::path playlist = folder.write("evening/Evening.m3u", "#EXTM3U\nb.mp3\nc.mp3\n");
    start();
    importAndClose(folder / "tracks", "1 (1 of 2)");
    importAndClose(playlist, "1 (1 of 2)");
    EXPECT_TRUE(app->comesToShow("Evening, on this device"));
}

TEST_F(MyBooks, ABookHandedOverAsTheProgramQuitsOpensInTheProgramThatTakesItsPlace) {
    start();
    const auto book = folder.write("late.txt", "The late book begins.\n");
    // Held, so that the quit and the book come to it together, whichever it takes first.
    ASSERT_EQ(::kill(app->pid(), SIGSTOP), 0);
    app->press("ctrl+q");
    // As a file manager starts the program again with the book.
    RunningApp second(book);
    // Not by running this side's main loop, whose questions to the held program would wait for it.
    std::this_thread::sleep_for(test::slowed(std::chrono::seconds(1)));
    ASSERT_EQ(::kill(app->pid(), SIGCONT), 0);
    EXPECT_TRUE(app->endsWell());
    EXPECT_TRUE(second.comesToShow("The late book begins."));
    EXPECT_TRUE(second.quit());
}

TEST_F(MyBooks, ASecondStartThatTheRunningProgramDoesNotAnswerEndsSayingSoAndTheBookStillOpens) {
    start();
    const auto book = folder.write("patient.txt", "The patient book begins.\n");
    // As a program that is busy for longer than the second start waits.
    ASSERT_EQ(::kill(app->pid(), SIGSTOP), 0);
    startAgain(book);
    expectToldNotAnswered(book.string());
    ASSERT_EQ(::kill(app->pid(), SIGCONT), 0);
    EXPECT_TRUE(app->comesToShow("The patient book begins."));
}

TEST_F(MyBooks, ASecondStartWhoseBookTheProgramHasInHandEndsSayingSoWhenTheProgramStopsAnswering) {
    start();
    // The program has the book in hand and has not taken it, and answers all the while; named in bytes that are not
    // UTF-8.
    const std::filesystem::path book = heldBook("held caf\xe9.zip");
    startAgain(book);
    ASSERT_TRUE(app->comesToShow("Importing document"));
    // Its answer to the second start is on its way as the program shows that it has the book.
    std::this_thread::sleep_for(test::slowed(std::chrono::milliseconds(200)));
    ASSERT_EQ(::kill(app->pid(), SIGSTOP), 0);
    expectToldNotAnswered((folder / "held caf\xef\xbf\xbd.zip").string());
    ASSERT_EQ(::kill(app->pid(), SIGCONT), 0);
}

TEST_F(MyBooks, ASecondStartWhoseProgramEndsWithTheBookInHandBecomesTheProgramAndAddsIt) {
    start();
    // As above: the program has the book in hand, and has not taken it.
    const std::filesystem::path book = heldBook("held.zip");
    startAgain(book);
    ASSERT_TRUE(app->comesToShow("Importing document"));
    // Ended as a crash ends it, leaving the lock file of the reader's folder behind.
    app->kill();
    EXPECT_TRUE(second->comesToShow("Importing document"));
    EXPECT_FALSE(second->shows("does not answer"));
}

TEST_F(MyBooks, AFileNamedLikeAnOptionIsABookOnTheCommandLineAndWhenHandedOver) {
    // As a shell in the books' folder names them.
    folder.write("-dash.txt", "The dashing book begins.\n");
    folder.write("--help.txt", "The helpful book begins.\n");
    app.emplace("-dash.txt", "bin/lumenquill", folder.path());
    ASSERT_TRUE(app->comesToShow("The dashing book begins."));
    // The second start prints nothing, neither the usage nor a complaint, and ends well.
    std::string printed;
    EXPECT_TRUE(app->handOver({"--help.txt"}, folder.path(), &printed));
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(app->comesToShow("The helpful book begins."));
}

TEST_F(MyBooks, ASecondEditionOfABookIsKeptBesideTheFirstAndEachOpensAsItself) {
    // The same title, author and language in two formats.
    const auto edition = [](const char* heading) {
        return test::TalkingBook{.title = "Lyrics", .chapters = {{.phrases = {{heading, 0}, {"A phrase", 0}}}}};
    };
    start();
    importAndClose(folder.write("old.zip", edition("The older edition").daisy202().zipped()), "The older edition");
    importAndClose(folder.write("new.zip", edition("The newer edition").daisy3().zipped()), "The newer edition");
    // The one read last comes first.
    for (const char* heading : {"The newer edition", "The older edition"}) {
        ASSERT_TRUE(app->comesToShow("Lyrics, Ann Author, on this device"));
        if (std::string_view(heading) == "The older edition")
            app->press("Down");
        app->press("Return");
        ASSERT_TRUE(app->comesToShow(heading));
        app->press("ctrl+w");
        ASSERT_TRUE(comesToFront("My Books"));
    }
}

// The book that has the focus is ringed at 3:1, in the list as a row and in the grid as a tile, apart from the
// selection that stays as the focus goes on.
TEST_F(MyBooks, MarksTheFocusedBookInTheListAndTheGrid) {
    start();
    importEpub("Alpha", "Zed");
    for (const bool grid : {false, true}) {
        std::optional<RunningApp::FocusInView> book;
        ASSERT_TRUE(eventually([&] { return (book = app->placeOfFocus()) && book->name.starts_with("Alpha"); }))
            << grid << ' ' << (book ? book->name : "");
        eventually([] { return false; }, std::chrono::milliseconds(500));
        const RunningApp::Area area =
            grid ? book->focus : RunningApp::Area{book->view.x, book->focus.y, book->view.width, book->focus.height};
        const auto focused = test::pixelsOf(test::around(area));
        app->press("shift+Tab");
        ASSERT_TRUE(eventually([&] { return app->placeOfFocus() && !app->placeOfFocus()->name.starts_with("Alpha"); }));
        eventually([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_TRUE(test::marksItsFocus(test::pixelsOf(test::around(area)), focused, area)) << (grid ? "grid" : "list");
        app->press("Tab");
        if (!grid) {
            app->press("ctrl+g");
            ASSERT_TRUE(app->comesToShow("Show as List"));
        }
    }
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

TEST_F(MyBooks, TitlesABookInTheLettersThatTheReaderShows) {
    start();
    const struct {
        const char* name;
        std::string bytes;
        const char* title;
        const char* firstWords;
    } texts[] = {
        {"ja-sjis.txt",
         "\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\n\x96\xBC\x91\x4F\x82\xCD\x82\xDC\x82\xBE\x96"
         "\xB3\x82\xA2\x81\x42\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x82\xC6\x82\xF1\x82\xC6\x8C"
         "\xA9\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81\x42",
         "吾輩は猫である", "名前はまだ無い"},
        {"ru-1251.txt",
         "\xC2\xEE\xE9\xED\xE0 \xE8 \xEC\xE8\xF0. \xD2\xEE\xEB\xF1\xF2\xEE\xE9 \xED\xE0\xF7\xE0\xEB \xF0\xE0\xE1"
         "\xEE\xF2\xF3 \xED\xE0\xE4 \xF0\xEE\xEC\xE0\xED\xEE\xEC \xE2 1863 \xE3\xEE\xE4\xF3.",
         "Война и мир", "Толстой начал работу"},
        {"zh-gb18030.txt",
         "\xD6\xEC\xE9\x46\xBB\xF9\xB7\xC3\xCE\xCA\xCF\xE3\xB8\xDB\n\xB9\xFA\xCE\xF1\xD4\xBA\xD7\xDC\xC0\xED\xD6"
         "\xEC\xE9\x46\xBB\xF9\xBD\xF1\xCC\xEC\xB5\xD6\xB4\xEF\xCF\xE3\xB8\xDB\xA3\xAC\xBF\xAA\xCA\xBC\xCE\xAA\xC6"
         "\xDA\xC8\xFD\xCC\xEC\xB5\xC4\xB7\xC3\xCE\xCA\xA1\xA3",
         "朱镕基访问香港", "国务院总理朱镕基"},
    };
    for (const auto& [name, bytes, title, firstWords] : texts) {
        handOver(folder.write(name, bytes));
        ASSERT_TRUE(app->comesToShow(firstWords)) << name;
        EXPECT_TRUE(comesToFront(title)) << app->activeWindow();
        app->press("ctrl+w");
        ASSERT_TRUE(comesToFront("My Books"));
        EXPECT_TRUE(app->comesToShow(std::string(title) + " (" + name + ")")) << name;
    }

    // DAISY books that declare their encoding by each of the three ways that a book's markup has.
    const struct {
        const char* name;
        const char* declaration;
        const char* head;
        std::string title;
        const char* read;
    } daisy[] = {
        {"sjis.zip", "", "<meta http-equiv='Content-Type' content='text/html; charset=shift_jis'/>",
         "\x8C\xE1\x94\x79\x82\xCD\x94\x4C", "吾輩は猫"},
        {"latin1.zip", "<?xml version='1.0' encoding='iso-8859-1'?>", "", "\x93No\xEBl\x94 \x96 5 \x80",
         "“Noël” – 5 €"},
        {"big5.zip", "", "<meta charset='big5'/>", "\xAC\xF5\xBC\xD3\xB9\xDA", "紅樓夢"},
    };
    for (const auto& [name, declaration, head, title, read] : daisy) {
        const test::TalkingBook talking{.title = "TITLE",
                                        .chapters = {{.phrases = {{"Heading of " + std::string(name), 0}}}}};
        test::BookFiles files = talking.daisy202();
        std::string& ncc = files["ncc.html"];
        for (std::size_t at = ncc.find("TITLE"); at != std::string::npos; at = ncc.find("TITLE", at))
            ncc.replace(at, 5, title);
        ncc.insert(ncc.find("<head>") + 6, head);
        ncc.insert(0, declaration);
        handOver(folder.write(name, files.inFolder("book/").zipped()));
        ASSERT_TRUE(app->comesToShow("Heading of " + std::string(name))) << name;
        EXPECT_TRUE(comesToFront(read)) << app->activeWindow();
        app->press("ctrl+w");
        ASSERT_TRUE(comesToFront("My Books"));
        EXPECT_TRUE(app->comesToShow(std::string(read) + ", Ann Author, on this device, DAISY")) << name;
    }
}

TEST_F(MyBooks, ABookWhoseFileNowHoldsAnotherIsToldSoOnceAndStaysOnTheShelf) {
    start();
    importEpub("Alpha", "Ann Author");
    // Another program, or the reader, puts another book in the place of the library's copy.
    const std::vector<std::filesystem::path> copies = copiesOf("Alpha.epub");
    ASSERT_EQ(copies.size(), 1u);
    const test::Epub beta{.title = "Beta", .author = "Ann Author", .chapters = {"<p>So begins Beta</p>"}};
    const std::string betaFile = beta.files().zipped();
    const auto openAlpha = [&] {
        ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
        // Once Beta is on the shelf, it comes first, as the book read last.
        app->press("Down");
        app->press("Return");
    };

    // Cut short, it is told as the damaged book it is, and nothing else.
    test::writeFile(copies.front(), betaFile.substr(0, 200));
    ASSERT_NO_FATAL_FAILURE(openAlpha());
    ASSERT_NO_FATAL_FAILURE(expectAlert("The book could not be opened"));
    EXPECT_FALSE(app->shows("now holds another book"));

    // Whole, the other book is added as one of its own, and opens.
    test::writeFile(copies.front(), betaFile);
    ASSERT_NO_FATAL_FAILURE(openAlpha());
    EXPECT_TRUE(app->comesToShow("now holds another book, which is added to My Books"));
    EXPECT_TRUE(app->comesToShow("So begins Beta"));
    app->press("ctrl+w");
    ASSERT_TRUE(comesToFront("My Books"));
    EXPECT_TRUE(app->comesToShow("Beta, Ann Author, on this device"));

    // Now that it is on the shelf, the reader is told so.
    ASSERT_NO_FATAL_FAILURE(openAlpha());
    ASSERT_NO_FATAL_FAILURE(expectAlert("It now holds another book, which is already in My Books."));

    // None of it takes the book whose file it was off the shelf.
    EXPECT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
    EXPECT_TRUE(exists(copies.front()));
}

TEST_F(MyBooks, ABookWhoseFileWentMissingSaysSoAndOpensAgainOnceItsFileIsFound) {
    start();
    // One book of two, which is a book gone rather than a disk.
    importEpub("Beta", "Ann Author");
    importEpub("Alpha", "Ann Author");
    const std::vector<std::filesystem::path> copies = copiesOf("Alpha.epub");
    ASSERT_EQ(copies.size(), 1u);

    // Removed while it is read, and then the program started again.
    ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("So begins Alpha"));
    std::filesystem::remove(copies.front());
    app->press("ctrl+w");
    ASSERT_TRUE(comesToFront("My Books"));
    ASSERT_TRUE(app->quit());
    start();
    ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, its file is missing"));
    // The row shows it in words too, beside the warning's icon: its line of the format reaches well past Beta's "EPUB".
    std::optional<RunningApp::FocusInView> alphaRow;
    std::optional<RunningApp::FocusInView> betaRow;
    ASSERT_TRUE(eventually([&] { return (alphaRow = app->placeOfFocus()) && alphaRow->name.starts_with("Alpha"); }));
    app->press("Down");
    ASSERT_TRUE(eventually([&] { return (betaRow = app->placeOfFocus()) && betaRow->name.starts_with("Beta"); }));
    app->press("Up");
    ASSERT_TRUE(eventually([&] { return app->placeOfFocus() && app->placeOfFocus()->name.starts_with("Alpha"); }));
    eventually([] { return false; }, std::chrono::milliseconds(500));
    const int betaReach = reachOfFormatLine(betaRow->focus);
    EXPECT_GT(betaReach, 0);
    EXPECT_GT(reachOfFormatLine(alphaRow->focus), 3 * betaReach);

    // The reader finds the file again, which is that book, and it opens.
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("The file of this book is missing"));
    app->press("Return");
    ASSERT_TRUE(comesToFront("Find the File of Alpha"));
    app->press("ctrl+l");
    app->type((folder.path() / "Alpha.epub").string());
    // The chooser takes the name once it has it whole; a completion that it offers takes the first Return.
    ASSERT_TRUE(app->comesToShow((folder.path() / "Alpha.epub").string()));
    for (int tries = 0; tries < 3 && app->activeWindow().starts_with("Find the File"); ++tries) {
        app->press("Return");
        eventually([&] { return !app->activeWindow().starts_with("Find the File"); }, std::chrono::seconds(5));
    }
    EXPECT_TRUE(app->comesToShow("So begins Alpha"));
    app->press("ctrl+w");
    ASSERT_TRUE(comesToFront("My Books"));
    EXPECT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
    EXPECT_TRUE(eventually([&] { return !app->shows("its file is missing"); }));

    // Or removes a book whose file is missing, for good.
    for (const auto& entry : std::filesystem::directory_iterator(copies.front().parent_path())) {
        if (entry.path().filename().native().ends_with("Beta.epub"))
            std::filesystem::remove(entry.path());
    }
    ASSERT_TRUE(app->quit());
    start();
    ASSERT_TRUE(app->comesToShow("Beta, Ann Author, its file is missing"));
    // Alpha, read last, comes first.
    app->press("Down");
    app->press("Delete");
    ASSERT_TRUE(app->comesToShow("Remove this book"));
    ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
    app->press("Return");
    ASSERT_TRUE(eventually([&] { return !app->shows("Beta, Ann Author"); }));
    EXPECT_FALSE(app->shows("could not be removed"));
    ASSERT_TRUE(app->quit());
    start();
    ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
    EXPECT_FALSE(app->shows("Beta, Ann Author"));
}

// In text ten times its size the window's bars leave most of the screen to the list, the focused book's row is in
// sight, and its title takes more lines rather than being cut short. Its author follows under the title's last line,
// in sight with it.
TEST_F(MyBooks, InTheLargestTextTheListHasTheScreenAndATitleTakesMoreLines) {
    setenv("GDK_DPI_SCALE", "10", 1);
    start();
    // Two books that differ only in the second word of their title, by an author who draws next to nothing, and the
    // longer title by another.
    importEpub("Mmmm", "I");
    importEpub("Mmmm Wwww", "I");
    importEpub("Mmmm Wwww", "Wwww Wwww");
    const RunningApp::Area screen{0, 0, 1280, 900};
    struct Ink {
        /// In the upper part of the row that is in sight, where two lines of a title are.
        int top = 0;
        int all = 0;
    };
    // What is drawn of the texts, where the row is in sight, that stands out from the row's background.
    const auto inkOfRow = [&](const std::string& title) {
        std::optional<RunningApp::FocusInView> row;
        app->press("Home");
        for (int press = 0; press < 8; ++press) {
            if (eventually([&] { return (row = app->placeOfFocus()) && row->name.starts_with(title + ","); },
                           std::chrono::seconds(2)))
                break;
            app->press("Down");
        }
        EXPECT_TRUE(row && row->name.starts_with(title + ",")) << (row ? row->name : "");
        if (!row)
            return Ink{};
        eventually([] { return false; }, std::chrono::milliseconds(500));
        // Where the row stands once the list has laid it out.
        if (!(row = app->placeOfFocus()))
            return Ink{};
        EXPECT_GE(row->view.within(screen).height, screen.height / 2)
            << "the list is " << row->view.height << " px high at " << row->view.y;
        EXPECT_EQ(row->view.within(screen).width, row->view.width) << "the list is wider than the screen";
        EXPECT_GE(row->focus.y, row->view.y) << "the top of the row is out of sight";
        // Where the texts are, past the cover at the row's start.
        RunningApp::Area shown = row->focus.within(row->view).within(screen);
        shown.x += shown.width * 7 / 25;
        shown.width -= shown.width * 7 / 25;
        RunningApp::Area top = shown;
        top.height = row->view.height * 13 / 20;
        return Ink{test::inkOf(top.within(shown)), test::inkOf(shown)};
    };
    const Ink twoWords = inkOfRow("Mmmm Wwww, I");
    const Ink oneWord = inkOfRow("Mmmm, I");
    // Cut short, both titles would read alike.
    EXPECT_GT(twoWords.top, oneWord.top + oneWord.top / 2) << twoWords.top << " against " << oneWord.top;
    // Out of sight, both authors would look alike: the one seen draws at least half as much as the title's "Wwww".
    const Ink withAuthor = inkOfRow("Mmmm Wwww, Wwww Wwww");
    EXPECT_GT(withAuthor.all, twoWords.all + (twoWords.top - oneWord.top) / 2)
        << withAuthor.all << " against " << twoWords.all;
    unsetenv("GDK_DPI_SCALE");
}

/// A screen's width and height, and the scale that the desktop draws at.
class MyBooksOnScreen : public MyBooks, public testing::WithParamInterface<std::tuple<int, int, int>> {};

// In text ten times its size, on a smaller screen, My Books is no wider than the screen, as a list and as a grid: a
// word of a view that is not shown, wider than the screen, widened the window's content, and a tile was as wide as nine
// lines. At twice the scale on 800 by 600 px, the hidden title of a search that matches nothing, in its larger text,
// still made the list 413 px wide on a screen of 400. A tile taller than the list is shown from its top, with its
// title.
TEST_P(MyBooksOnScreen, InTheLargestTextTheListAndTheGridKeepWithinTheScreen) {
    const auto [width, height, scale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    setenv("GDK_DPI_SCALE", "10", 1);
    start();
    unsetenv("GDK_DPI_SCALE");
    importEpub("Mmmm", "Ann Author");
    importEpub("Wwww", "Ann Author");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    // The book that has the focus, once it is another than `before`.
    std::string before = "none";
    // A tile taller than the list is read by scrolling through it with Down before the cursor moves on.
    const auto inSight = [&](const char* shape, const char* key = nullptr) {
        std::optional<RunningApp::FocusInView> book;
        const auto cameToAnother = [&] {
            return (book = app->placeOfFocus()) && book->name.find(", Ann Author") != std::string::npos &&
                   !book->name.starts_with(before);
        };
        for (int press = 0; key && press < 16 && !eventually(cameToAnother, std::chrono::seconds(1)); ++press)
            app->press(key);
        ASSERT_TRUE(eventually(cameToAnother)) << shape << ": " << (book ? book->name : "");
        before = book->name.substr(0, book->name.find(','));
        eventually([] { return false; }, std::chrono::milliseconds(500));
        ASSERT_TRUE((book = app->placeOfFocus()));
        const std::string where = std::string(shape) + " at " + std::to_string(book->focus.x) + ',' +
                                  std::to_string(book->focus.y) + ' ' + std::to_string(book->focus.width) + 'x' +
                                  std::to_string(book->focus.height);
        EXPECT_EQ(book->view.within(screen).width, book->view.width) << where << ": the list is wider than the screen";
        EXPECT_EQ(book->focus.within(screen).width, book->focus.width)
            << where << ": the book is wider than the screen";
        // Where it is told to be is where it is drawn, which a magnifier follows: a tile below the fold was told at
        // its place before the grid scrolled to it, under the screen's foot.
        EXPECT_GE(book->focus.y, book->view.y) << where << ": the top of the book is out of sight";
        if (book->focus.height <= book->view.height) {
            EXPECT_LE(book->focus.y + book->focus.height, book->view.y + book->view.height)
                << where << ": the end of a book that the list can hold is out of sight";
        } else {
            EXPECT_LT(book->focus.y, book->view.y + book->view.height / 4)
                << where << ": a book shown from its top is told lower in the list";
        }
        // Its title, at its top.
        RunningApp::Area top = book->focus.within(book->view).within(screen);
        top.height = std::min(top.height, book->view.height / 2);
        EXPECT_GT(test::inkOf(top), top.width * top.height / 50) << where << ": nothing is drawn at its top";
    };
    app->press("Home");
    inSight("list");
    inSight("list", "Down");
    app->press("ctrl+g");
    app->press("Home");
    inSight("grid");
    inSight("grid", "Down");

    // A search that matches nothing says so within the screen, while the count of books found is shown over the list
    // and once the title has the focus: a letter of the title alone, with the view's borders, was wider than the
    // screen, and the window 414 px wide on a screen of 400; where the window's content had come to scroll, it
    // scrolled across, and the search field's end, with its clear button, was off the screen.
    app->press("ctrl+f");
    app->type("zzz");
    for (const std::string name : {"Search My Books", "No book matches"}) {
        std::optional<RunningApp::FocusInView> focus;
        ASSERT_TRUE(eventually([&] { return (focus = app->placeOfFocus()) && focus->name == name; })) << name;
        eventually([] { return false; }, std::chrono::milliseconds(500));
        ASSERT_TRUE((focus = app->placeOfFocus()));
        EXPECT_EQ(focus->view.within(screen).width, focus->view.width)
            << "the window is " << focus->view.width << " px wide at " << focus->view.x;
        EXPECT_EQ(focus->focus.within(screen).width, focus->focus.width)
            << name << " is " << focus->focus.width << " px wide at " << focus->focus.x;
        app->press("Return");
    }
}

class MyBooksRowOnScreen : public MyBooks, public testing::WithParamInterface<test::ScreenWithText> {};

// A row cut its title short to keep within the list: in the largest text on a small screen it showed a line of it and
// an ellipsis ("Vol…"), and at the usual size the one line that a long title was given. A row gives its title every
// line that it takes, and grows with them; a row that the list can hold is wholly in sight, and one taller than the
// list shows its start, where its title begins, and the rest as Down scrolls through it, where the keyboard reached
// none of it. In a list lower than a line of each of the title and the author, it draws them smaller. A tile of the
// grid, whose title had two lines at most, does the same.
TEST_P(MyBooksRowOnScreen, ARowGrowsWithItsTitleAndShowsItsStart) {
    const auto [width, height, scale, textScale] = GetParam();
    if (!test::onScreen(width, height, scale))
        return;
    setenv("GDK_DPI_SCALE", std::to_string(textScale).c_str(), 1);
    start();
    unsetenv("GDK_DPI_SCALE");
    // A word of a line in the largest text, and a title of a few lines: of five words in the largest text, of many
    // at the usual size.
    std::string longTitle = "Mm";
    for (int word = 0; word < (textScale == 1 ? 24 : 4); ++word)
        longTitle += textScale == 1 ? " Mmmmmmmm" : " Mm";
    importEpub("Mm", "Ann Author");
    importEpub(longTitle, "Ann Author");
    const RunningApp::Area screen{0, 0, width / scale, height / scale};
    // The height of the row of the book, once it has the focus and the list has shown it.
    const auto heightOfRow = [&](const std::string& title) {
        const std::string name = title + ", Ann Author,";
        std::optional<RunningApp::FocusInView> row;
        app->press("Home");
        // Down scrolls through a row taller than the list before it moves on.
        for (int press = 0; press < 12; ++press) {
            if (eventually([&] { return (row = app->placeOfFocus()) && row->name.starts_with(name); },
                           std::chrono::seconds(2)))
                break;
            app->press("Down");
        }
        EXPECT_TRUE(row && row->name.starts_with(name)) << (row ? row->name : "");
        eventually([] { return false; }, std::chrono::milliseconds(500));
        if (!(row = app->placeOfFocus()))
            return 0;
        const RunningApp::Area view = row->view.within(screen);
        const std::string what = title.size() > 2 ? "the long title" : "the short title";
        EXPECT_GE(row->focus.y, view.y) << what << ": the top of the row is out of sight: " << row->focus.y << '+'
                                        << row->focus.height << " in " << view.y << '+' << view.height;
        if (row->focus.height <= view.height) {
            EXPECT_LE(row->focus.y + row->focus.height, view.y + view.height)
                << what << ": the end of a row that the list can hold is out of sight";
        }
        // Its title, where it begins.
        RunningApp::Area top = row->focus.within(view);
        top.height = std::min(top.height, view.height / 2);
        EXPECT_GT(test::inkOf(top), top.width * top.height / 50) << what << ": nothing is drawn at its top";
        const int height = row->focus.height;
        // The rest of a row taller than the list is brought into sight by Down, and its start again by Up, while the
        // focus stays on it: the keyboard could not reach what lay below the list's end.
        for (const auto& [key, toEnd] : {std::pair{"Down", true}, {"Up", false}}) {
            const auto shows = [&, toEnd] {
                return toEnd ? row->focus.y + row->focus.height <= view.y + view.height : row->focus.y >= view.y;
            };
            for (int press = 0; press < 12 && height > view.height && !shows(); ++press) {
                app->press(key);
                eventually([] { return false; }, std::chrono::milliseconds(300));
                if (!(row = app->placeOfFocus()) || !row->name.starts_with(name)) {
                    ADD_FAILURE() << what << ": " << key << " left the row";
                    return height;
                }
            }
            EXPECT_TRUE(shows()) << what << ": " << key << " does not bring the " << (toEnd ? "end" : "start")
                                 << " of the row into sight: " << row->focus.y << '+' << row->focus.height << " in "
                                 << view.y << '+' << view.height;
        }
        return height;
    };
    const int oneLine = heightOfRow("Mm");
    const int more = heightOfRow(longTitle);
    // Cut short, both titles would take a row as high.
    EXPECT_GT(more, oneLine + oneLine / 5) << more << " px against " << oneLine;

    // So does a tile of the grid, whose title had two lines at most, where the grid has a tile to a row: tiles side by
    // side, as in the usual size, are as high as each other. Their heights are compared, of a title of two lines and
    // one of several.
    if (textScale == 1 || scale > 1)
        return;
    std::string longerTitle = longTitle;
    for (int word = 0; word < 12; ++word)
        longerTitle += " Mm";
    importEpub(longerTitle, "Ann Author");
    app->press("ctrl+g");
    const auto heightOfTile = [&](const std::string& title) {
        const std::string name = title + ", Ann Author,";
        std::optional<RunningApp::FocusInView> tile;
        app->press("Home");
        for (int press = 0;
             press < 12 && !eventually([&] { return (tile = app->placeOfFocus()) && tile->name.starts_with(name); },
                                       std::chrono::seconds(2));
             ++press)
            app->press("Down");
        EXPECT_TRUE(tile && tile->name.starts_with(name)) << (tile ? tile->name : "");
        return tile ? tile->focus.height : 0;
    };
    const int tile = heightOfTile(longTitle);
    const int longTile = heightOfTile(longerTitle);
    EXPECT_GT(longTile, tile + tile / 5) << longTile << " px against " << tile;
}

/// A screen's name in a test's, such as "800x600at2".
std::string nameOfScreen(const testing::TestParamInfo<std::tuple<int, int, int>>& screen) {
    const auto [width, height, scale] = screen.param;
    return std::to_string(width) + 'x' + std::to_string(height) + (scale == 1 ? "" : "at" + std::to_string(scale));
}

INSTANTIATE_TEST_SUITE_P(Screens, MyBooksOnScreen,
                         testing::Values(std::tuple{1024, 768, 1}, std::tuple{800, 600, 1}, std::tuple{800, 600, 2}),
                         nameOfScreen);
// At twice the scale, 800 by 600 px leave the program 400 by 300 px: its list is lower than a line of the largest text.
INSTANTIATE_TEST_SUITE_P(Screens, MyBooksRowOnScreen,
                         testing::Values(test::ScreenWithText{1280, 900, 1, 1}, test::ScreenWithText{1280, 900, 1, 10},
                                         test::ScreenWithText{1024, 768, 1, 10}, test::ScreenWithText{800, 600, 1, 10},
                                         test::ScreenWithText{1280, 900, 2, 10}, test::ScreenWithText{800, 600, 2, 10}),
                         [](const auto& screen) { return test::nameOf(screen.param); });

// In text ten times its size an alert is larger than the screen. Each of its buttons stays in sight, one above another
// where side by side they would not fit, and the keyboard scrolls its words.
TEST_F(MyBooks, TheAlertsOfAMissingOrChangedFileFitTheScreenInTheLargestText) {
    setenv("GDK_DPI_SCALE", "10", 1);
    start();
    importEpub("Beta", "Ann Author");
    importEpub("Alpha", "Ann Author");
    const std::vector<std::filesystem::path> copies = copiesOf("Alpha.epub");
    ASSERT_EQ(copies.size(), 1u);
    const std::filesystem::path& alpha = copies.front();
    const RunningApp::Area screen{0, 0, 1280, 900};
    // Tab goes round the alert, from its default button on, and comes to the view of its words, which is named by all
    // of them: a screen reader says only those in sight as the alert comes.
    const auto tabRound = [&](const std::vector<std::string>& buttons, const std::string& message,
                              RunningApp::Area& words) {
        std::map<std::string, RunningApp::Area> met;
        for (int press = 0; press < 2 * std::ssize(buttons) + 2; ++press) {
            std::optional<RunningApp::FocusInView> focused;
            ASSERT_TRUE(eventually([&] { return (focused = app->placeOfFocus()).has_value(); }));
            met[focused->name] = focused->focus;
            app->press("Tab");
            eventually([] { return false; }, std::chrono::milliseconds(300));
        }
        for (const std::string& button : buttons) {
            ASSERT_TRUE(met.contains(button)) << button;
            // It can be read and pressed: the whole of it is on the screen.
            const RunningApp::Area& area = met[button];
            EXPECT_TRUE(screen.contains(area))
                << button << " at " << area.x << ',' << area.y << ' ' << area.width << 'x' << area.height;
        }
        const auto view = std::ranges::find_if(
            met, [&](const auto& named) { return named.first.find(message) != std::string::npos; });
        ASSERT_NE(view, met.end()) << "no view is named by " << message;
        words = view->second.within(screen);
    };
    RunningApp::Area words;

    // The file now holds the other book.
    std::filesystem::copy_file(folder / "Beta.epub", alpha, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, on this device"));
    app->press("Home");
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("It now holds another book, which is already in My Books."));
    ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
    ASSERT_NO_FATAL_FAILURE(
        tabRound({"OK", "Open Book"}, "It now holds another book, which is already in My Books.", words));
    app->press("Escape");
    ASSERT_TRUE(comesToFront("My Books"));

    // The file is gone.
    std::filesystem::remove(alpha);
    ASSERT_TRUE(app->quit());
    start();
    ASSERT_TRUE(app->comesToShow("Alpha, Ann Author, its file is missing"));
    app->press("Home");
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("The file of this book is missing"));
    ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
    ASSERT_NO_FATAL_FAILURE(tabRound({"Cancel", "Remove Book", "Find the File…"},
                                     "It was moved or removed from the folder of your books.", words));
    for (int press = 0; press < 8 && app->placeOfFocus() && !app->placeOfFocus()->name.starts_with("The file"); ++press)
        app->press("Tab");
    // Once the view is drawn with its focus, each key moves it on.
    const auto settled = [&] {
        std::vector<test::Rgb> shown = test::pixelsOf(words);
        for (int look = 0; look < 10; ++look) {
            eventually([] { return false; }, std::chrono::milliseconds(300));
            if (shown == std::exchange(shown, test::pixelsOf(words)))
                break;
        }
        return shown;
    };
    for (const char* key : {"Down", "Page_Down"}) {
        const std::vector<test::Rgb> before = settled();
        app->press(key);
        EXPECT_TRUE(eventually([&] { return test::pixelsOf(words) != before; }, std::chrono::seconds(5)))
            << "the words stay where they were after " << key;
    }
    app->press("Escape");
    unsetenv("GDK_DPI_SCALE");
}

TEST_F(MyBooks, AddsEveryBookHandedOverAtOnceOneAfterAnotherAndSaysHowMany) {
    start();
    const auto epub = [&](const std::string& title) {
        const test::Epub book{.title = title, .chapters = {"<p>So begins " + title + "</p>"}};
        return folder.write(title + ".epub", book.files().zipped());
    };
    const auto alpha = epub("Alpha"), beta = epub("Beta");
    const auto notes = folder.write("notes.txt", "Notes of a reader. And more.");
    const auto broken = folder.write("broken.pdb", "not a book");
    // As a file manager opens several selected files.
    ASSERT_TRUE(app->handOver({alpha, broken, notes, beta}));
    ASSERT_TRUE(app->comesToShow("broken.pdb"));
    ASSERT_NO_FATAL_FAILURE(expectAlert("damaged or locked"));
    EXPECT_TRUE(app->comesToShow("3 books added to My Books. 1 could not be added."));
    for (const char* shown : {"Alpha, ", "Beta, ", "Notes of a reader (notes.txt)"})
        EXPECT_TRUE(app->comesToShow(shown)) << shown;
    EXPECT_TRUE(comesToFront("My Books"));
}

TEST_F(MyBooks, KeepsBooksWhoseFileNamesAreNotUtf8AndShowsTheNamesAsTheDesktopDoes) {
    // Older disks and archives hold Latin-1 names, also in the folders above the reader's own data. A listener on the
    // accessibility bus, as a screen reader has, makes the toolkit send every name that is shown.
    const std::filesystem::path data = folder.path() / "caf\xe9 data";
    Glib::setenv("XDG_DATA_HOME", data.native());
    start();
    const auto epub = [](const std::string& title) {
        return test::Epub{.title = title, .chapters = {{"<p>So begins " + title + "</p>"}}}.files().zipped();
    };
    importAndClose(folder.write("caf\xe9.epub", epub("Coffee")), "So begins Coffee");
    importAndClose(folder.write("caf\xe9 folder/plain.epub", epub("Plain")), "So begins Plain");
    importAndClose(folder.write("caf\xe9.txt", "Notes on coffee. And more.\n"), "And more");
    // A book that does not open is told under the name that the desktop shows for its file.
    handOver(folder.write("caf\xe9 cut.epub", epub("Cut").substr(0, 200)));
    ASSERT_TRUE(app->comesToShow("The book could not be opened"));
    EXPECT_TRUE(app->shows("caf\xef\xbf\xbd cut"));
    app->press("Escape");
    ASSERT_TRUE(comesToFront("My Books"));
    ASSERT_TRUE(app->quit());

    start();
    for (const char* shown : {"Coffee, ", "Plain, ", "Notes on coffee (caf\xef\xbf\xbd.txt)"})
        EXPECT_TRUE(app->comesToShow(shown)) << shown;
    EXPECT_TRUE(exists(data));
    Glib::unsetenv("XDG_DATA_HOME");
}

/// The types that a desktop entry claims.
std::vector<std::string> claimedTypes(const std::filesystem::path& entry) {
    const std::string text = test::readFile(entry);
    const std::size_t start = text.find("\nMimeType=") + std::string_view("\nMimeType=").size();
    std::stringstream list(text.substr(start, text.find('\n', start) - start));
    std::vector<std::string> types;
    for (std::string type; std::getline(list, type, ';');)
        types.push_back(type);
    return types;
}

TEST_F(MyBooks, AddsAndOpensEveryTypeThatItsDesktopEntryClaimsAsTheFileManagerOpensIt) {
    const std::filesystem::path entry = test::sourceFolder() / "packaging/org.lumenquill.Lumenquill.desktop";
    const test::DesktopEntries applications;
    applications.install(entry, test::buildFolder() / "bin/lumenquill");
    applications.addMimeTypes(test::sourceFolder() / "packaging/org.lumenquill.Lumenquill.xml");
    // An archive manager, which the desktop makes the default for archives, as desktops do for their own.
    applications.add("archives", "Archive Manager", "application/zip", applications.viewer());
    applications.makeDefault("archives", "application/zip");

    struct Sample {
        std::string name;
        std::string bytes;
        std::string firstWords;
    };
    const test::BookFiles docx{
        {"[Content_Types].xml", "<Types><Override PartName='/word/document.xml' ContentType='application/vnd."
                                "openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
        {"word/document.xml", "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                              "<w:body><w:p><w:r><w:t>Minutes of the meeting.</w:t></w:r></w:p></w:body></w:document>"},
    };
    const std::map<std::string, Sample> samples{
        {"application/epub+zip",
         {"voyage.epub", test::Epub{.title = "Voyage", .chapters = {"<p>The ship sailed.</p>"}}.files().zipped(),
          "The ship sailed."}},
        {"application/x-dtbook+xml",
         {"valentin.xml",
          "<?xml version='1.0' encoding='UTF-8'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/' "
          "version='2005-2'><head><meta name='dc:Title' content='Valentin'/></head><book><bodymatter><level1>"
          "<p>He taught the blind to read.</p></level1></bodymatter></book></dtbook>",
          "He taught the blind to read."}},
        {"application/pdf",
         {"notice.pdf", test::Pdf{.pages = {{.lines = {{72, 100, "Words set in type."}}}}}.bytes(),
          "Words set in type."}},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         {"minutes.docx", docx.zipped(), "Minutes of the meeting."}},
        {"application/xhtml+xml", {"page.xhtml", test::xhtmlOf("<p>A page of its own.</p>"), "A page of its own."}},
        {"text/plain", {"diary.txt", "Monday.\nIt rained all day.", "It rained all day."}},
        {"application/zip",
         {"talking.zip",
          test::TalkingBook{.chapters = {{.phrases = {{"Opening heading", 0}}}}}.daisy202().inFolder("book/").zipped(),
          "Opening heading"}},
    };

    start();
    for (const std::string& type : claimedTypes(entry)) {
        const auto sample = samples.find(type);
        ASSERT_NE(sample, samples.end()) << type << " is claimed, but no file of that type is tried here";
        const auto& [name, bytes, firstWords] = sample->second;
        const std::filesystem::path file = folder.write(name, bytes);
        EXPECT_THAT(test::outputOf({"gio", "info", "--attributes=standard::content-type", file}),
                    testing::EndsWith("\n  standard::content-type: " + type));
        if (type == "application/zip") {
            // Offered for every archive, but an archive goes to the archive manager unless the reader chooses.
            const std::string offered = test::outputOf({"gio", "mime", type});
            EXPECT_THAT(offered, testing::HasSubstr(": archives.desktop\n"));
            EXPECT_THAT(offered, testing::HasSubstr("\torg.lumenquill.Lumenquill.desktop"));
            test::outputOf({"gio", "open", file});
            EXPECT_TRUE(eventually([&] { return !applications.opened().empty(); }));
            test::outputOf({"gio", "launch", applications.pathOf(entry.filename()), file});
        } else {
            test::outputOf({"gio", "open", file});
        }
        ASSERT_TRUE(app->comesToShow(firstWords)) << type;
        app->press("ctrl+w");
        ASSERT_TRUE(comesToFront("My Books"));
    }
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
        // The reader says why a book of a kind that it reads does not open.
        {folder.write("broken.epub", "not an archive"), "could not be opened"},
        {folder.write("broken.pdb", "not a book"), "damaged or locked"},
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
    // A file that is gone by the time it is read, whatever its kind, is told as the system tells it.
    for (const char* name : {"gone/book.pdb", "gone/book.epub", "gone/book.zip"}) {
        handOver(folder / name);
        ASSERT_NO_FATAL_FAILURE(expectAlert("cannot be read: No such file or directory")) << name;
    }
    EXPECT_FALSE(app->shows("on this device"));
}

TEST_F(MyBooks, RefusesAtOnceWhatIsNoFileSayingWhatItIsAndAnswersOn) {
    start();
    // Pipes that nothing writes to, named as books are, and a device that never ends, given as a link.
    for (const char* name : {"pipe.zip", "pipe.txt", "pipe.epub"})
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "endless.txt");
    std::filesystem::create_directory(folder / "empty shelf");
    const std::pair<const char*, const char*> cases[] = {
        {"pipe.zip", "is a pipe, not a file, so it was not read. Save the book as a file"},
        {"pipe.txt", "is a pipe, not a file"},
        {"pipe.epub", "is a pipe, not a file"},
        {"endless.txt", "is a device, not a file, so it was not read. Choose the book's file."},
        {"empty shelf", "is a folder that holds no book"},
    };
    for (const auto& [name, told] : cases) {
        handOver(folder / name);
        ASSERT_NO_FATAL_FAILURE(expectAlert((folder / name).string() + ' ' + told)) << name;
    }
    // A text larger than is read whole is refused unread, and nothing of it is added.
    const std::filesystem::path large = heldBook("large.txt");
    handOver(large);
    ASSERT_NO_FATAL_FAILURE(
        expectAlert(large.string() + " is a text too large for Lumenquill to hold in memory, so it was not read."));
    // A file that shrinks as it is read is not taken for the whole of it.
    const std::filesystem::path shrinking = heldBook("shrinking.epub");
    startAgain(shrinking);
    // Once the program has it open.
    const auto opened = [&] {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(app->pid()) + "/fd", error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == shrinking)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(eventually(opened));
    std::filesystem::resize_file(shrinking, 10);
    ASSERT_NO_FATAL_FAILURE(expectAlert(shrinking.string() + ", could not be read to its end"));
    EXPECT_TRUE(second->endsWell());
    // The program answers on: the next book opens, and so does a book handed over as the folder that holds it.
    importAndClose(folder.write("after.txt", "The book after begins.\n"), "The book after begins.");
    const test::TalkingBook talking{.title = "Folded", .chapters = {{.phrases = {{"The folded book", 0}}}}};
    for (const auto& [name, bytes] : talking.daisy202())
        folder.write(std::filesystem::path("folded") / name, bytes);
    importAndClose(folder / "folded", "The folded book");
    EXPECT_FALSE(app->shows("pipe"));
}

TEST_F(MyBooks, RefusesAPipeGivenOnItsCommandLineAndAnswersOn) {
    // Nothing ever writes to it.
    const std::filesystem::path pipe = folder / "held.epub";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    app.emplace(pipe);
    ASSERT_NO_FATAL_FAILURE(expectAlert(pipe.string() + " is a pipe, not a file, so it was not read."));
    importAndClose(folder.write("after.txt", "The book after begins.\n"), "The book after begins.");
    EXPECT_FALSE(app->shows("held"));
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

TEST_F(MyBooks, KeepsTheRowWithTheFocusWhollyInViewInLargeText) {
    setenv("GDK_DPI_SCALE", "2", 1);
    start();
    for (const char* title : {"Anna", "Bleak House", "Candide", "Dracula", "Emma", "Fanny Hill"})
        importEpub(title, "An Author");
    const auto focusIsWhollyInView = [&](const std::string& title) {
        return eventually([&] {
            const auto placed = app->placeOfFocus();
            return placed && placed->name.starts_with(title) && placed->view.contains(placed->focus);
        });
    };
    // The last one added comes first, and the fifth row lies below the list's end at this size.
    for (const char* title : {"Emma", "Dracula", "Candide", "Bleak House"}) {
        app->press("Down");
        ASSERT_TRUE(focusIsWhollyInView(title)) << title;
    }
    app->press("Return");
    ASSERT_TRUE(app->comesToShow("So begins Bleak House"));
    app->press("alt+Home");
    ASSERT_TRUE(comesToFront("My Books"));
    EXPECT_TRUE(focusIsWhollyInView("Bleak House"));
    unsetenv("GDK_DPI_SCALE");
}

// Books that come while the reader is down the list, as from an import or a sync that finishes, take nothing from
// the reader: the focus stays on its book, in view, or goes to the book beside it where its book went.
TEST_F(MyBooks, TheFocusStaysOnItsBookInViewAsTheListIsFetchedAgainUnderIt) {
    start();
    const auto addBooks = [&](std::initializer_list<std::string> titles) {
        std::vector<std::filesystem::path> books;
        for (const std::string& title : titles) {
            const test::Epub epub{.title = title, .chapters = {"<p>So begins " + title + "</p>"}};
            books.push_back(folder.write(title + ".epub", epub.files().zipped()));
        }
        return app->handOver(books);
    };
    ASSERT_TRUE(addBooks({"Anna", "Bleak House", "Candide", "Dracula", "Emma", "Fanny Hill", "Germinal", "Hamlet",
                          "Ivanhoe", "Jude", "Kim", "Lolita", "Middlemarch", "Nana"}));
    ASSERT_TRUE(app->comesToShow("14 books added to My Books."));
    const auto focusIsOn = [&](const std::string& title) {
        return eventually([&] {
            const auto placed = app->placeOfFocus();
            return placed && placed->name.starts_with(title + ",") && placed->view.contains(placed->focus);
        });
    };
    // The last one added comes first: the twelfth row, below the list's end.
    ASSERT_TRUE(focusIsOn("Nana"));
    for (int row = 1; row < 12; ++row)
        app->press("Down");
    ASSERT_TRUE(focusIsOn("Candide")) << (app->placeOfFocus() ? app->placeOfFocus()->name : "");
    ASSERT_TRUE(addBooks({"Oblomov", "Pamela"}));
    ASSERT_TRUE(app->comesToShow("2 books added to My Books."));
    EXPECT_TRUE(focusIsOn("Candide")) << (app->placeOfFocus() ? app->placeOfFocus()->name : "");
    // Where its book goes, the focus goes to the next one.
    app->press("Delete");
    ASSERT_TRUE(app->comesToShow("Remove this book"));
    ASSERT_TRUE(eventually([&] { return !app->activeWindow().starts_with("My Books"); }));
    app->press("Return");
    ASSERT_TRUE(eventually([&] { return !app->shows("Candide, "); }));
    EXPECT_TRUE(focusIsOn("Bleak House")) << (app->placeOfFocus() ? app->placeOfFocus()->name : "");
}

} // namespace
