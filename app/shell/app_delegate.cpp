#include "shell/app_delegate.h"

#include "account/data_service.h"
#include "account/identity.h"
#include "reader/reading_time.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/start_screen.h"

#include <glib-unix.h>
#include <gtkmm/filechoosernative.h>

#include <iostream>

namespace lq {
namespace {

using namespace std::chrono_literals;

void saveStores() {
    LQDataService::instance().saveContext();
    QIDHelper::saveDataSyncStore();
}

} // namespace

LQAppDelegate::LQAppDelegate() : Gtk::Application("org.lumenquill.Lumenquill", Gio::APPLICATION_HANDLES_OPEN) {
    Glib::set_application_name("Lumenquill");
    add_main_option_entry(OPTION_TYPE_BOOL, "version", '\0', "Show the version and exit");
    set_option_context_parameter_string("[BOOK]");
    signal_handle_local_options().connect(
        [](const Glib::RefPtr<Glib::VariantDict>& options) {
            constexpr int goOn = -1;
            if (!options->contains("version"))
                return goOn;
            std::cout << "Lumenquill " LQ_VERSION "\n";
            return EXIT_SUCCESS;
        },
        false);
}

void LQAppDelegate::on_startup() {
    Gtk::Application::on_startup();
    QIDHelper::loadDataSyncStores();

    LQRouter& router = LQRouter::instance();
    router.setDefaultMenus(defaultMenus());
    router.sideMenuEntries = [this]() -> MenuEntries {
        return {{LocalizedString("menu-file-open"), [this] { chooseFile(); }}};
    };
    router.showFirstLevel(std::make_unique<StartScreen>([this] { chooseFile(); }));
    add_window(router.window());

    router.window().signal_delete_event().connect([this](GdkEventAny*) {
        terminate();
        return true;
    });
    // Focus that moves between the window and a dialog is away for a moment.
    const auto checkFocusSoon = [this] { focusCheck_.start(200ms, [this] { followFocus(); }); };
    router.window().property_is_active().signal_changed().connect(checkFocusSoon);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const GSourceFunc onSignal = [](gpointer self) -> gboolean {
            static_cast<LQAppDelegate*>(self)->terminate();
            return G_SOURCE_REMOVE;
        };
        g_unix_signal_add(signal, onSignal, this);
    }
}

void LQAppDelegate::on_activate() {
    LQRouter::instance().window().present();
}

void LQAppDelegate::on_open(const type_vec_files& files, const Glib::ustring&) {
    openFile(files.front()->get_path());
    on_activate();
}

MenuEntries LQAppDelegate::defaultMenus() {
    return {{.title = LocalizedString("menu-file"),
             .children = {
                 {LocalizedString("menu-file-open"), [this] { chooseFile(); }, {"<Control>o"}},
                 {},
                 {LocalizedString("menu-file-quit"), [this] { terminate(); }, {"<Control>q"}},
             }}};
}

void LQAppDelegate::chooseFile() {
    const auto chooser = Gtk::FileChooserNative::create(LocalizedString("general-open_book"),
                                                        LQRouter::instance().window(), Gtk::FILE_CHOOSER_ACTION_OPEN);
    if (chooser->run() == Gtk::RESPONSE_ACCEPT)
        openFile(chooser->get_filename());
}

void LQAppDelegate::openFile(const std::filesystem::path&) {}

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

void LQAppDelegate::terminate() {
    focusCheck_.stop();
    LQRouter::instance().closeAll();
    saveStores();
    quit();
}

} // namespace lq
