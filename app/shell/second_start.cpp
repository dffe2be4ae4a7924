#include "shell/second_start.h"

#include "shell/localization.h"

#include <gtkmm/messagedialog.h>
#include <ust/gobject_ptr.h>

#include <cstdio>
#include <memory>

namespace lq {
namespace {

/// On the standard error, and in a dialog where there is a desktop, which waits for the reader to close it.
void tellReader(const std::string& title, const std::string& message) {
    std::fprintf(stderr, "%s. %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (!gtk_init_check(nullptr, nullptr))
        return;
    Gtk::MessageDialog dialog(title, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_CLOSE, true);
    dialog.set_title("Lumenquill");
    dialog.set_secondary_text(message);
    dialog.run();
}

} // namespace

HandOverResult handedToRunningProgram(GApplication* application, int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] == '-')
            return HandOverResult::ThisIsTheProgram;
    }
    // The connection that the application registers on, and that the receiver of hand-overs holds for the life of the
    // program, so that a name taken here is the application's.
    const ust::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus)
        return HandOverResult::ThisIsTheProgram;

    // As the application hands them over itself: a file named relative to where this start runs, a link as it is.
    std::vector<std::string> uris;
    std::string named;
    for (int index = 1; index < argc; ++index) {
        const ust::GObjectPtr<GFile> file(g_file_new_for_commandline_arg(argv[index]));
        const ust::Owned<char, g_free> uri(g_file_get_uri(file.get()));
        uris.emplace_back(uri.get());
        // Shown as text, whatever bytes the name is in.
        const ust::Owned<char, g_free> shown(g_filename_display_name(argv[index]));
        named += std::string(named.empty() ? "" : ", ") + shown.get();
    }
    GVariantBuilder platform;
    g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
    const ust::Owned<char, g_free> folder(g_get_current_dir());
    g_variant_builder_add(&platform, "{sv}", "cwd", g_variant_new_bytestring(folder.get()));
    G_APPLICATION_GET_CLASS(application)->add_platform_data(application, &platform);

    const HandOverResult result = handOver(bus.get(), g_application_get_application_id(application), uris,
                                           g_variant_builder_end(&platform), handOverLimit);
    if (result == HandOverResult::Unanswered) {
        const std::string seconds = LocalizedNumber(handOverLimit.count());
        tellReader(LocalizedString("handover-unanswered_title"),
                   named.empty()
                       ? Glib::ustring::compose(LocalizedString("handover-unanswered_window"), seconds)
                       : Glib::ustring::compose(LocalizedString("handover-unanswered_books"), seconds, named));
    }
    return result;
}

} // namespace lq
