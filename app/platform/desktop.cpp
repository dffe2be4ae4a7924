#include "platform/desktop.h"

#include "platform/main_thread.h"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gtkmm/application.h>
#include <ust/gobject_ptr.h>

#include <memory>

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

/// The name of this program's own desktop entry.
constexpr char ownEntry[] = "org.lumenquill.Lumenquill.desktop";

bool isOwn(GAppInfo* info) {
    return g_strcmp0(g_app_info_get_id(info), ownEntry) == 0;
}

/// The program that the desktop gives addresses of this kind to; none when there is none, or when it is this one.
ust::GObjectPtr<GAppInfo> handlerOf(const std::string& url) {
    ust::GObjectPtr<GAppInfo> handler;
    if (g_strcmp0(g_uri_peek_scheme(url.c_str()), "file") == 0) {
        // Guessed from the name alone, so that the main thread never waits for the disk. A file's address may not
        // hold the fragment that names a place in it.
        const std::string file = url.substr(0, url.find('#'));
        const ust::Owned<char, g_free> path(g_filename_from_uri(file.c_str(), nullptr, nullptr));
        if (const std::string type = path ? guessedType(path.get()) : ""; !type.empty())
            handler.reset(g_app_info_get_default_for_type(type.c_str(), false));
    } else if (const ust::Owned<char, g_free> scheme(g_uri_parse_scheme(url.c_str())); scheme) {
        handler.reset(g_app_info_get_default_for_uri_scheme(scheme.get()));
    }
    if (handler && isOwn(handler.get()))
        handler.reset();
    return handler;
}

void launch(GAppInfo* application, const std::string& uri, std::function<void()> failed) {
    GList uris{.data = const_cast<char*>(uri.c_str())};
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
    const GAsyncReadyCallback launched = [](GObject* source, GAsyncResult* result, void* data) {
        const std::unique_ptr<std::function<void()>> failed(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        if (!g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error)) {
            g_warning("%s could not be started: %s", g_app_info_get_id(G_APP_INFO(source)), error->message);
            g_error_free(error);
            if (*failed)
                (*failed)();
        }
    };
    g_app_info_launch_uris_async(application, &uris, G_APP_LAUNCH_CONTEXT(context), nullptr, launched,
                                 new std::function<void()>(std::move(failed)));
    g_object_unref(context);
}

void fail(std::function<void()> failed) {
    if (failed)
        postToMainThread(std::move(failed));
}

} // namespace

bool isWebAddress(const std::string& url) {
    const char* scheme = g_uri_peek_scheme(url.c_str());
    return g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
}

std::string guessedType(const std::string& path) {
    const ust::Owned<char, g_free> type(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    const ust::Owned<char, g_free> mimeType(g_content_type_get_mime_type(type.get()));
    return mimeType ? mimeType.get() : "";
}

std::vector<OtherApplication> applicationsFor(const std::string& mimeType) {
    std::vector<OtherApplication> applications;
    const ust::GObjectPtr<GAppInfo> chosen(g_app_info_get_default_for_type(mimeType.c_str(), false));
    GList* all = g_app_info_get_all_for_type(mimeType.c_str());
    for (GList* each = all; each; each = each->next) {
        auto* info = static_cast<GAppInfo*>(each->data);
        if (isOwn(info) || !g_app_info_should_show(info))
            continue;
        OtherApplication application{g_app_info_get_id(info), g_app_info_get_display_name(info)};
        if (chosen && g_app_info_equal(info, chosen.get()))
            applications.insert(applications.begin(), std::move(application));
        else
            applications.push_back(std::move(application));
    }
    g_list_free_full(all, g_object_unref);
    return applications;
}

void openWith(const std::string& applicationId, const std::string& path, std::function<void()> failed) {
    GDesktopAppInfo* application = g_desktop_app_info_new(applicationId.c_str());
    if (!application)
        return fail(std::move(failed));
    const ust::Owned<char, g_free> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (uri)
        launch(G_APP_INFO(application), uri.get(), std::move(failed));
    else
        fail(std::move(failed));
    g_object_unref(application);
}

void openUrl(const std::string& url, std::function<void()> failed) {
    if (const ust::GObjectPtr<GAppInfo> handler = handlerOf(url))
        launch(handler.get(), url, std::move(failed));
    else
        fail(std::move(failed));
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
