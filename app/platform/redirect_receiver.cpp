#include "platform/redirect_receiver.h"

#include <gio/gio.h>
#include <glibmm/main.h>
#include <glibmm/shell.h>
#include <glibmm/utility.h>
#include <libsoup/soup.h>

#include <filesystem>

namespace lq {
namespace {

using Uri = std::unique_ptr<GUri, decltype(&g_uri_unref)>;
using AppInfo = std::unique_ptr<GAppInfo, decltype(&g_object_unref)>;

constexpr char applicationName[] = "Lumenquill";

sigc::signal<void(const std::string&)>& openedWithUri() {
    static sigc::signal<void(const std::string&)> signal;
    return signal;
}

/// A scheme that belongs to another application is left to it.
bool registerScheme(const std::string& scheme) {
    std::error_code error;
    const std::string command = Glib::shell_quote(std::filesystem::read_symlink("/proc/self/exe", error));
    if (const AppInfo owner(g_app_info_get_default_for_uri_scheme(scheme.c_str()), g_object_unref); owner)
        return g_strcmp0(g_app_info_get_name(owner.get()), applicationName) == 0;
    const AppInfo self(
        g_app_info_create_from_commandline(command.c_str(), applicationName, G_APP_INFO_CREATE_SUPPORTS_URIS, nullptr),
        g_object_unref);
    return self && g_app_info_set_as_default_for_type(self.get(), ("x-scheme-handler/" + scheme).c_str(), nullptr);
}

/// Frees the port at once, but leaves the last page time to reach the browser.
void closeServer(SoupServer* server) {
    soup_server_remove_handler(server, nullptr);
    GSList* listeners = soup_server_get_listeners(server);
    for (GSList* listener = listeners; listener; listener = listener->next)
        g_socket_shutdown(G_SOCKET(listener->data), true, true, nullptr);
    g_slist_free(listeners);
    Glib::signal_idle().connect_once([server] { g_object_unref(server); }, Glib::PRIORITY_LOW);
}

} // namespace

RedirectReceiver::RedirectReceiver(const std::string& redirectUri, std::string thanks, Handler handler)
    : thanks_(std::move(thanks)), handler_(std::move(handler)) {
    const std::string scheme = Glib::convert_const_gchar_ptr_to_stdstring(g_uri_peek_scheme(redirectUri.c_str()));
    if (scheme == "http") {
        listen(redirectUri);
    } else if (!scheme.empty() && scheme != "https" && scheme != "file" && registerScheme(scheme)) {
        uri_ = redirectUri;
        openedWithUri().connect(sigc::track_obj([this](const std::string& uri) { handler_(uri); }, *this));
    }
}

void RedirectReceiver::deliver(const std::string& uri) {
    openedWithUri()(uri);
}

void RedirectReceiver::listen(const std::string& redirectUri) {
    const Uri asked(g_uri_parse(redirectUri.c_str(), G_URI_FLAGS_ENCODED, nullptr), g_uri_unref);
    const std::string host = asked && g_uri_get_host(asked.get()) ? g_uri_get_host(asked.get()) : "";
    if (host != "127.0.0.1" && host != "localhost" && host != "::1")
        return;
    server_.reset(soup_server_new(nullptr, nullptr), closeServer);
    const int port = std::max(g_uri_get_port(asked.get()), 0);
    const auto family = host == "::1" ? SOUP_SERVER_LISTEN_IPV6_ONLY : SOUP_SERVER_LISTEN_IPV4_ONLY;
    if (!soup_server_listen_local(server_.get(), port, family, nullptr))
        return;
    const auto onRequest = [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* self) {
        static_cast<RedirectReceiver*>(self)->serve(message);
    };
    soup_server_add_handler(server_.get(), nullptr, onRequest, this, nullptr);

    GSList* bound = soup_server_get_uris(server_.get());
    const Uri actual(
        soup_uri_copy(asked.get(), SOUP_URI_PORT, g_uri_get_port(static_cast<GUri*>(bound->data)), SOUP_URI_NONE),
        g_uri_unref);
    g_slist_free_full(bound, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    uri_ = port > 0 ? redirectUri : Glib::convert_return_gchar_ptr_to_stdstring(g_uri_to_string(actual.get()));
}

void RedirectReceiver::serve(SoupServerMessage* message) {
    const bool accepted =
        handler_(Glib::convert_return_gchar_ptr_to_stdstring(g_uri_to_string(soup_server_message_get_uri(message))));
    soup_server_message_set_status(message, accepted ? SOUP_STATUS_OK : SOUP_STATUS_BAD_REQUEST, nullptr);
    if (accepted)
        soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, thanks_.data(),
                                         thanks_.size());
}

} // namespace lq
