#include "shell/app_delegate.h"

#include "account/data_service.h"
#include "account/file_troubles.h"
#include "account/identity.h"
#include "account/unsaved_changes.h"
#include "books/book_service.h"
#include "books/thumbnail_service.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/redirect_receiver.h"
#include "reader/position_sync.h"
#include "reader/reader_module.h"
#include "reader/reading_time.h"
#include "shell/alert.h"
#include "shell/hand_over.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/quit_prompt.h"
#include "shell/quit_requests.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/side_menu.h"
#include "shell/text_format.h"

#include <glib-unix.h>
#include <ust/gobject_ptr.h>

#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr char quitKey[] = "<Control>q";
/// How long the window waits for a book handed over to be added and laid out, after which it shows what there is,
/// the progress of the book included.
constexpr auto windowWaitsForBook = 10s;
/// Longer than a program takes to end once it has let go of its name, and short beside the wait for the reader that
/// follows where the folder stays held.
constexpr auto folderFreedWithin = 5s;
constexpr auto folderPollInterval = 20ms;

void saveStores() {
    LQDataService::instance().saveContext();
    QIDHelper::saveDataSyncStore();
}

/// As the program ends: what waits for room is tried once more, and the writes that have begun are waited for.
void saveWhatCan() {
    saveStores();
    unsaved::retryAll();
    QIDHelper::finishSaving();
}

/// A setting, bookmark or note that is not safe on disk is said at once; so is its recovery.
void tellOfUnsavedChanges() {
    static std::vector<std::string> recoveries;
    unsaved::tellTo([](const std::string& key, bool failed) {
        // Not before the window is up, which a store read at start would be.
        if (failed)
            return Glib::signal_idle().connect_once([key] {
                // The texts of what was not saved say why: as the system told the work that failed, or else as the
                // folder of the reader's data tells it.
                const std::string cause = unsaved::causeOf(key);
                LQAlert::showLossNotice(
                    LocalizedString("storage-title"),
                    Glib::ustring::compose(LocalizedString(key),
                                           cause.empty() ? fileTroubles::whyNotSaved(documentsFolder()) : cause));
            });
        // Recoveries that come together are said together, as one announcement takes the place of another.
        const bool waiting = !recoveries.empty();
        if (std::ranges::count(recoveries, LocalizedString(key)) == 0)
            recoveries.push_back(LocalizedString(key));
        if (waiting)
            return;
        Glib::signal_idle().connect_once([] {
            std::string text;
            for (const std::string& recovery : std::exchange(recoveries, {}))
                text += (text.empty() ? "" : " ") + recovery;
            LQRouter::instance().hud().tell(text, 4s);
        });
    });
}

/// An action that takes the reader away from the screen in front, run once that screen has let go of the focus.
std::function<void()> leavingFront(std::function<void()> leave) {
    return [leave = std::move(leave)] { LQRouter::instance().leaveFront(leave); };
}

} // namespace

LQAppDelegate::LQAppDelegate() : Gtk::Application("org.lumenquill.Lumenquill", Gio::APPLICATION_HANDLES_OPEN) {
    Glib::set_application_name("Lumenquill");
    // So that the session manager says when the session is about to end.
    property_register_session() = true;
    // What a second start hands over is taken once its books are on the shelf or the reader knows why they are not,
    // so that a quit before that gives them back rather than losing them. Before the application takes its name on
    // the bus, so that every start that finds the name finds this too.
    GApplication* const application = G_APPLICATION(gobj());
    const ust::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    // A window alone, or a link, is taken at once; books once each of them has been tried, whatever came after.
    const auto importsBefore = std::make_shared<std::size_t>(0);
    handOvers_ = std::make_unique<HandOverReceiver>(
        bus.get(),
        [application, importsBefore](const std::vector<std::string>& uris, GVariant* platformData) {
            *importsBefore = LQBookService::instance().importsHanded();
            // As the application's own hand-over does, so that the window that comes takes the keyboard from the
            // start that asked for it, and that start's notice on the desktop ends.
            GApplicationClass* kind = G_APPLICATION_GET_CLASS(application);
            kind->before_emit(application, platformData);
            std::vector<GFile*> files;
            for (const std::string& uri : uris)
                files.push_back(g_file_new_for_uri(uri.c_str()));
            if (files.empty())
                g_application_activate(application);
            else
                g_application_open(application, files.data(), static_cast<int>(files.size()), "");
            for (GFile* file : files)
                g_object_unref(file);
            kind->after_emit(application, platformData);
        },
        [importsBefore](std::function<void()> taken) {
            LQBookService::instance().afterImportsSince(*importsBefore, std::move(taken));
        });
}

void LQAppDelegate::on_startup() {
    Gtk::Application::on_startup();
    // A second start in this session reaches the first through the application's own channel, and never comes here.
    // One in another session, or on another computer that shares the folder, would write over what the first saves.
    // A program that has just quit in this session holds the folder until it has ended, a moment after it let go of
    // its name: a start that takes its place, as one that it gave its books back to, waits for that.
    FolderOwnership ownership = ownFolder(documentsFolder());
    for (const auto given = std::chrono::steady_clock::now() + folderFreedWithin;
         ownership == FolderOwnership::HeldElsewhere && std::chrono::steady_clock::now() < given;
         ownership = ownFolder(documentsFolder()))
        std::this_thread::sleep_for(folderPollInterval);
    if (ownership == FolderOwnership::HeldElsewhere) {
        Gtk::MessageDialog dialog(LocalizedString("instance-elsewhere_title"), false, Gtk::MESSAGE_INFO,
                                  Gtk::BUTTONS_CLOSE, true);
        dialog.set_title("Lumenquill");
        dialog.set_secondary_text(LocalizedString("instance-elsewhere_message"));
        dialog.run();
        // Nothing has started that could write, and the books handed to this start are not for this folder.
        std::exit(EXIT_SUCCESS);
    }
    QIDHelper::loadDataSyncStores();
    LQBookShelfModule::instance().initLibraryWithLanugageCode(getLangCode());

    LQRouter& router = LQRouter::instance();
    router.setDefaultMenus(defaultMenus());
    router.sideMenuEntries = sideMenuEntries;
    showMyBooks();
    add_window(router.window());
    tellOfUnsavedChanges();

    router.window().signal_delete_event().connect([this](GdkEventAny*) {
        askToQuit();
        return true;
    });
    quitRequests::listen(router.window(), {quitKey}, [this] { askToQuit(); });
    // Focus that moves between the window and a dialog is away for a moment.
    const auto checkFocusSoon = [this] { focusCheck_.start(200ms, [this] { followFocus(); }); };
    router.window().property_is_active().signal_changed().connect(checkFocusSoon);
    // The end of the session asks nothing: it saves what it can, first when the session manager says that the end
    // is near and then at the signal that ends the program.
    using QueryEnd = void (*)(GtkApplication*, gpointer);
    const QueryEnd onQueryEnd = [](GtkApplication*, gpointer) { saveWhatCan(); };
    g_signal_connect(gobj(), "query-end", G_CALLBACK(onQueryEnd), nullptr);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const GSourceFunc onSignal = [](gpointer self) -> gboolean {
            static_cast<LQAppDelegate*>(self)->terminate();
            return G_SOURCE_REMOVE;
        };
        g_unix_signal_add(signal, onSignal, this);
    }
}

void LQAppDelegate::on_activate() {
    LQRouter::instance().bringForward();
}

void LQAppDelegate::on_open(const type_vec_files& files, const Glib::ustring&) {
    std::vector<std::filesystem::path> books;
    for (const Glib::RefPtr<Gio::File>& file : files) {
        if (std::string path = file->get_path(); !path.empty())
            books.emplace_back(std::move(path));
        else
            RedirectReceiver::deliver(file->get_uri());
    }
    // The window comes with the book in it, at the start and later alike.
    if (books.empty())
        return on_activate();
    LQRouter::instance().holdWindowBack(windowWaitsForBook);
    LQBookService::instance().importBooks(books, true);
}

MenuEntries LQAppDelegate::defaultMenus() {
    return {{.title = LocalizedString("menu-file"),
             .children =
                 {
                     {LocalizedString("menu-file-open"), leavingFront(chooseBookToOpen), {"<Control>o"}},
                     {},
                     {LocalizedString("menu-file-quit"), [this] { askToQuit(); }, {quitKey}},
                 }},
            {.title = LocalizedString("menu-go"),
             .children = {
                 {LocalizedString("menu-go-side_menu"),
                  leavingFront([] { LQRouter::instance().showMenu(); }),
                  {"<Control>m"}},
                 {LocalizedString("leftMenu-my_books"), leavingFront(showMyBooks), {"<Alt>Home"}},
             }}};
}

void LQAppDelegate::followFocus() {
    const bool active = std::ranges::any_of(Gtk::Window::list_toplevels(), &Gtk::Window::is_active);
    if (std::exchange(active_, active) == active)
        return;
    LQReadingTimeHelper& readingTime = LQReadingTimeHelper::instance();
    if (active) {
        readingTime.readingTimePassiveStart();
        notifications().applicationWillEnterForeground();
    } else {
        readingTime.readingTimePassiveEnd();
        readingTime.readingTimeClosedStart();
        saveStores();
    }
}

void LQAppDelegate::askToQuit() {
    if (terminating_)
        return;
    // What the end would write is written first, so that the question knows whether it holds. Each writes only what
    // changed, and a full disk that has nothing to take lets the program quit.
    if (PositionSync* position = LQReaderModule::instance().position())
        position->saveNow();
    LQDataService::instance().saveContext();
    quitPrompt::askBeforeQuitting([this] { terminate(); });
}

void LQAppDelegate::terminate() {
    if (std::exchange(terminating_, true))
        return;
    // Before the import of what was handed over is given up: the start that handed it over becomes the program.
    handOvers_->refuse();
    focusCheck_.stop();
    LQRouter::instance().closeAll();
    LQRouter::instance().window().hide();
    LQReaderModule::instance().shutDown();
    saveStores();
    LQBookService::instance().abortBookImporting();
    LQThumbnailService::instance().stop();
    LQBookShelfModule::instance().shutDown();
    // The reading position is on its way to the reader's other devices.
    finishHttpRequests(3s);
    saveWhatCan();
    quit();
}

} // namespace lq
