#include "platform/desktop.h"

#include <giomm/appinfo.h>
#include <gtkmm/application.h>

namespace lq {
namespace {

void inhibit(guint& request, bool on, GtkApplicationInhibitFlags what, const char* reason) {
    auto* application = GTK_APPLICATION(g_application_get_default());
    if (!application || on == (request != 0))
        return;
    if (on)
        request = gtk_application_inhibit(application, gtk_application_get_active_window(application), what, reason);
    else
        gtk_application_uninhibit(application, std::exchange(request, 0));
}

} // namespace

bool isWebAddress(const std::string& url) {
    const char* scheme = g_uri_peek_scheme(url.c_str());
    return g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
}

void openUrl(const std::string& url) {
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void keepDisplayOn(bool on) {
    static guint request = 0;
    inhibit(request, on, GTK_APPLICATION_INHIBIT_IDLE, "Reading");
}

void keepMachineAwake(bool on) {
    static guint request = 0;
    inhibit(request, on, GTK_APPLICATION_INHIBIT_SUSPEND, "Downloading");
}

} // namespace lq
