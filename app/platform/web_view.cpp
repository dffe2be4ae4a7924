#include "platform/web_view.h"

#include "platform/main_thread.h"

#include <giomm/simpleaction.h>
#include <ust/gobject_ptr.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr char scheme[] = "lumenquill";
constexpr char baseAddress[] = "lumenquill://resources/";
constexpr char handlerName[] = "engine";
constexpr char contentPolicy[] = "default-src 'none'; script-src 'unsafe-inline' lumenquill:; "
                                 "style-src 'unsafe-inline' lumenquill:; img-src data: lumenquill:; "
                                 "font-src data: lumenquill:; base-uri 'none'; form-action 'none'";

std::optional<std::string> textOf(JSCValue* value) {
    if (!jsc_value_is_string(value))
        return {};
    return Glib::convert_return_gchar_ptr_to_stdstring(jsc_value_to_string(value));
}

std::optional<std::vector<std::string>> textsOf(JSCValue* array) {
    constexpr int mostElements = 16;
    if (!jsc_value_is_array(array))
        return {};
    const int length =
        jsc_value_to_int32(ust::GObjectPtr<JSCValue>(jsc_value_object_get_property(array, "length")).get());
    if (length < 1 || length > mostElements)
        return {};
    std::vector<std::string> texts;
    for (int index = 0; index < length; ++index) {
        auto text = textOf(ust::GObjectPtr<JSCValue>(jsc_value_object_get_property_at_index(array, index)).get());
        if (!text)
            return {};
        texts.push_back(std::move(*text));
    }
    return texts;
}

void serveResource(WebKitURISchemeRequest* request, gpointer folder) {
    const std::filesystem::path name =
        std::filesystem::path(Glib::uri_unescape_string(webkit_uri_scheme_request_get_path(request))).relative_path();
    const bool confined = std::ranges::find(name, "..") == name.end();
    const std::filesystem::path path = *static_cast<std::filesystem::path*>(folder) / name;
    const ust::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    if (const ust::GObjectPtr<GFileInputStream> stream{confined ? g_file_read(file.get(), nullptr, nullptr)
                                                                : nullptr}) {
        webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream.get()), -1, nullptr);
    } else {
        Glib::Error error(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such resource");
        webkit_uri_scheme_request_finish_error(request, error.gobj());
    }
}

/// The view's accessible, which stands for the page, knows none of the widget's states. A screen reader would call the
/// page "grayed" each time the focus enters it.
void lendWidgetStates(GtkWidget* view) {
    AtkObject* accessible = gtk_widget_get_accessible(view);
    g_object_set_data(G_OBJECT(accessible), "lq-widget", view);
    static AtkStateSet* (*const own)(AtkObject*) = ATK_OBJECT_GET_CLASS(accessible)->ref_state_set;
    ATK_OBJECT_GET_CLASS(accessible)->ref_state_set = [](AtkObject* object) {
        AtkStateSet* states = own(object);
        auto* widget = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(object), "lq-widget"));
        if (!widget || atk_state_set_contains_state(states, ATK_STATE_DEFUNCT))
            return states;
        const std::pair<AtkStateType, bool> lent[] = {
            {ATK_STATE_ENABLED, gtk_widget_is_sensitive(widget)},
            {ATK_STATE_SENSITIVE, gtk_widget_is_sensitive(widget)},
            {ATK_STATE_VISIBLE, gtk_widget_get_visible(widget)},
            {ATK_STATE_SHOWING, gtk_widget_get_mapped(widget)},
            {ATK_STATE_FOCUSABLE, gtk_widget_get_can_focus(widget)},
        };
        for (const auto& [state, holds] : lent) {
            if (holds)
                atk_state_set_add_state(states, state);
        }
        return states;
    };
}

/// One for the process: each context brings helper processes of its own. It stores nothing on disk.
WebKitWebContext* sharedContext(const std::filesystem::path& resources) {
    static std::filesystem::path folder;
    static WebKitWebContext* const context = [] {
        WebKitWebContext* created = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(created, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        webkit_web_context_register_uri_scheme(created, scheme, serveResource, &folder, nullptr);
        return created;
    }();
    folder = resources;
    return context;
}

} // namespace

class WebView::Impl {
public:
    Impl(WebView& owner, const std::filesystem::path& resources)
        : owner(owner), view(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedContext(resources),
                                                          "default-content-security-policy", contentPolicy, nullptr))) {
        g_object_ref_sink(view);
        lendWidgetStates(GTK_WIDGET(view));
        webkit_settings_set_hardware_acceleration_policy(settings(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_enable_page_cache(settings(), false);
        webkit_settings_set_enable_media(settings(), false);
        webkit_settings_set_enable_webgl(settings(), false);

        webkit_user_content_manager_register_script_message_handler(content(), handlerName);
        g_signal_connect_swapped(content(), "script-message-received::engine", G_CALLBACK(onMessage), this);
        g_signal_connect_swapped(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect_swapped(view, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect_swapped(view, "context-menu", G_CALLBACK(onContextMenu), this);
        g_signal_connect_swapped(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
        // Before every other handler, and after the view's own.
        for (const char* signal : {"key-press-event", "key-release-event"}) {
            g_signal_connect_swapped(view, signal, G_CALLBACK(passModifier), this);
            g_signal_connect_swapped(view, signal, G_CALLBACK(holdKey), this);
            g_signal_connect_swapped(view, signal, G_CALLBACK(noteKey), this);
            g_signal_connect_data(view, signal, G_CALLBACK(recoverKey), this, nullptr,
                                  GConnectFlags(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
        }
        g_signal_connect_swapped(view, "focus-in-event", G_CALLBACK(onFocusIn), this);
        g_signal_connect_swapped(view, "focus-out-event", G_CALLBACK(onFocusOut), this);
        g_signal_connect_swapped(view, "size-allocate", G_CALLBACK(fitZoom), this);
        if (GdkScreen* const screen = gdk_screen_get_default())
            g_signal_connect_swapped(screen, "notify::resolution", G_CALLBACK(fitZoom), this);
        selectionAction->signal_activate().connect([this](const Glib::VariantBase&) { onSelectionAction(); });
    }

    ~Impl() {
        keysWait.stop();
        for (GdkEvent* key : std::exchange(heldKeys, {}))
            gdk_event_free(key);
        for (GdkEvent* key : std::exchange(givenKeys, {}))
            gdk_event_free(key);
        g_cancellable_cancel(cancellable.get());
        g_signal_handlers_disconnect_by_data(content(), this);
        g_signal_handlers_disconnect_by_data(view, this);
        if (GdkScreen* const screen = gdk_screen_get_default())
            g_signal_handlers_disconnect_by_data(screen, this);
        gtk_widget_destroy(GTK_WIDGET(view));
        g_object_unref(view);
    }

    WebKitSettings* settings() { return webkit_web_view_get_settings(view); }
    WebKitUserContentManager* content() { return webkit_web_view_get_user_content_manager(view); }

    /// One load runs at a time, so that the end of a load always belongs to the page that was asked for.
    void startLoad() {
        pageWaiting = loading;
        if (loading)
            return;
        // A page replaced in its own process tells a screen reader of each of its objects as it goes, thousands of
        // them in a chapter, and the screen reader hears of the new page only once it has taken them all in: it says
        // nothing meanwhile, not even the keys. A process that ends takes its objects with it at once.
        if (freshProcessPerPage && pageShown)
            webkit_web_view_terminate_web_process(view);
        loading = navigationExpected = true;
        // Without a page, an empty one starts the process that pages are shown in: it takes some 0.1 s to start, as
        // long as a novel takes to load, and the first page would wait for it after the load.
        preparing = page.empty();
        constexpr std::string_view emptyPage = "<!DOCTYPE html>";
        const std::string_view shown = preparing ? emptyPage : page;
        const Glib::RefPtr<Glib::Bytes> bytes = Glib::Bytes::create(shown.data(), shown.size());
        webkit_web_view_load_bytes(view, bytes->gobj(), "text/html", "UTF-8", baseAddress);
    }

    using Completion = std::function<void(const std::string&)>;

    void run(const std::string& script, Completion done) {
        const GAsyncReadyCallback finish = [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Completion> done(static_cast<Completion*>(data));
            const ust::GObjectPtr<JSCValue> value(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
            if (const auto text = value ? textOf(value.get()) : std::nullopt; text && *done)
                (*done)(*text);
        };
        webkit_web_view_evaluate_javascript(view, script.data(), std::ssize(script), nullptr, nullptr,
                                            cancellable.get(), finish, new Completion(std::move(done)));
    }

    void holdKeys() {
        holdingKeys = true;
        awaitKeys();
    }

    /// Keys held for a page that is loading wait for it to load, and then as long as they were to wait for it.
    void awaitKeys() {
        constexpr auto pageLoadsWithin = 10s;
        keysWait.start(loading || page.empty() ? pageLoadsWithin + keysPatience : keysPatience,
                       [this] { releaseKeys(); });
    }

    void releaseKeys() {
        pageWantsKeysHeld = false;
        giveHeldKeys();
    }

    /// In the order they came, as if they came now.
    void giveHeldKeys() {
        keysWait.stop();
        holdingKeys = false;
        for (GdkEvent* key : std::exchange(heldKeys, {})) {
            gtk_widget_event(GTK_WIDGET(view), key);
            gdk_event_free(key);
        }
    }

    void giveKeysAgain(unsigned presses) {
        auto from = givenKeys.end();
        for (; presses > 0 && from != givenKeys.begin(); --from)
            presses -= (*std::prev(from))->type == GDK_KEY_PRESS ? 1 : 0;
        std::vector<GdkEvent*> again;
        for (auto key = from; key != givenKeys.end(); ++key)
            again.push_back(gdk_event_copy(*key));
        if (holdingKeys) {
            heldKeys.insert(heldKeys.begin(), again.begin(), again.end());
            return;
        }
        for (GdkEvent* key : again) {
            gtk_widget_event(GTK_WIDGET(view), key);
            gdk_event_free(key);
        }
    }

    void applyScrolling() {
        run(scrolling ? "document.documentElement.style.removeProperty('overflow');"
                      : "document.documentElement.style.setProperty('overflow', 'hidden');",
            {});
    }

    WebView& owner;
    WebKitWebView* const view;
    const ust::GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    std::string page;
    bool loading = false;
    /// The load is that of the empty page, which is never the reader's and leaves nothing to be taken away.
    bool preparing = false;
    bool pageShown = false;
    bool freshProcessPerPage = false;
    bool pageWaiting = false;
    bool navigationExpected = false;
    bool scrolling = true;
    std::vector<std::pair<std::string, Completion>> waitingScripts;
    bool holdingKeys = false;
    /// Until the page has said that its place is in order.
    bool pageWantsKeysHeld = false;
    std::chrono::milliseconds keysPatience{};
    std::vector<GdkEvent*> heldKeys;
    /// The last keys that were let through to the page, which it may refuse.
    std::deque<GdkEvent*> givenKeys;
    Timer keysWait;
    std::string selectionTitle;
    std::function<void()> onSelectionAction;
    const Glib::RefPtr<Gio::SimpleAction> selectionAction = Gio::SimpleAction::create("selection");

private:
    /// A key that the page leaves is handed back to the window, and the view lets the next key it sees pass by. When a
    /// modal window opened meanwhile, as a shortcut's does while the page still holds the Alt that came first, that
    /// window takes the key handed back, and the view would let the reader's next key pass the page unseen.
    struct SeenKey {
        GdkEventType type;
        guint32 time;
        guint16 keycode;
        int times;
    };
    static constexpr std::size_t keysRemembered = 32;
    std::deque<SeenKey> seenKeys;

    SeenKey& seen(const GdkEventKey& event) {
        const auto same = [&](const SeenKey& key) {
            return key.type == event.type && key.time == event.time && key.keycode == event.hardware_keycode;
        };
        if (const auto found = std::ranges::find_if(seenKeys, same); found != seenKeys.end())
            return *found;
        if (seenKeys.size() == keysRemembered)
            seenKeys.pop_front();
        return seenKeys.emplace_back(event.type, event.time, event.hardware_keycode, 0);
    }

    /// A lone modifier means nothing to the page, which would hand it back to the window by sending it through the
    /// whole event path again, where a screen reader hears it, and echoes it, a second time. It goes on to the view's
    /// containers at once, as a key handed back would; the keys pressed with it still carry it in their state.
    static gboolean passModifier(Impl* self, GdkEventKey* event) {
        if (event->is_modifier)
            g_signal_stop_emission_by_name(self->view,
                                           event->type == GDK_KEY_PRESS ? "key-press-event" : "key-release-event");
        return false;
    }

    static gboolean holdKey(Impl* self, GdkEventKey* event) {
        // A reader who types on and on is not kept waiting for more than the view can hold.
        constexpr std::size_t mostHeld = 64;
        constexpr std::size_t mostRemembered = 16;
        if (!self->holdingKeys) {
            if (self->givenKeys.size() == mostRemembered) {
                gdk_event_free(self->givenKeys.front());
                self->givenKeys.pop_front();
            }
            self->givenKeys.push_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
            return false;
        }
        if (self->heldKeys.size() == mostHeld)
            self->releaseKeys();
        else
            self->heldKeys.push_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
        return self->holdingKeys;
    }

    /// Keys that were held for the page were meant for it, before whatever took the focus away.
    static gboolean onFocusOut(Impl* self, GdkEventFocus*) {
        if (self->holdingKeys)
            self->giveHeldKeys();
        return false;
    }

    static gboolean onFocusIn(Impl* self, GdkEventFocus*) {
        if (self->pageWantsKeysHeld)
            self->holdKeys();
        return false;
    }

    static gboolean noteKey(Impl* self, GdkEventKey* event) {
        ++self->seen(*event).times;
        return false;
    }

    /// A key that leaves the view the first time the view sees it never reached the page, and is given once more.
    static gboolean recoverKey(Impl* self, GdkEventKey* event) {
        if (self->seen(*event).times != 1)
            return false;
        return gtk_widget_event(GTK_WIDGET(self->view), reinterpret_cast<GdkEvent*>(event));
    }

    /// The view draws the page as many times larger as the desktop's text is, as if zoomed, and in the largest text on
    /// a small screen the page would be a few of its pixels wide, too narrow for a word or a letter, and show nothing.
    /// It is drawn no larger than leaves it the least width that pages are laid out for, and never smaller than usual.
    static void fitZoom(Impl* self) {
        constexpr double usualResolution = 96;
        constexpr double leastPageWidth = 320;
        GtkWidget* const widget = GTK_WIDGET(self->view);
        const double resolution = gdk_screen_get_resolution(gtk_widget_get_screen(widget));
        const double desktopLarger = resolution > usualResolution ? resolution / usualResolution : 1;
        const int width = gtk_widget_get_allocated_width(widget);
        const double largest = width > 1 ? std::max(1.0, width / leastPageWidth) : desktopLarger;
        const double zoom = std::min(desktopLarger, largest) / desktopLarger;
        constexpr double unseen = 1e-3;
        if (std::abs(webkit_web_view_get_zoom_level(self->view) - zoom) > unseen)
            webkit_web_view_set_zoom_level(self->view, zoom);
    }

    static void onMessage(Impl* self, WebKitJavascriptResult* result) {
        if (const auto texts = textsOf(webkit_javascript_result_get_js_value(result)))
            self->owner.messageReceived(*texts);
    }

    static gboolean onDecidePolicy(Impl* self, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return false;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string_view address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address == baseAddress &&
            std::exchange(self->navigationExpected, false))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return true;
    }

    static void onLoadChanged(Impl* self, WebKitLoadEvent event) {
        if (event != WEBKIT_LOAD_FINISHED)
            return;
        self->loading = false;
        if (std::exchange(self->preparing, false)) {
            if (self->pageWaiting)
                self->startLoad();
            return;
        }
        self->pageShown = true;
        if (self->pageWaiting)
            return self->startLoad();
        if (!self->scrolling)
            self->applyScrolling();
        for (auto& [script, done] : std::exchange(self->waitingScripts, {}))
            self->run(script, std::move(done));
        if (self->holdingKeys)
            self->awaitKeys();
        self->owner.pageLoaded();
    }

    /// A browser's entries (back, reload, open link) mean nothing in a book.
    static gboolean onContextMenu(Impl* self, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit) {
        webkit_context_menu_remove_all(menu);
        if (!webkit_hit_test_result_context_is_selection(hit))
            return true;
        self->owner.contextMenuWillShow();
        webkit_context_menu_append(menu,
                                   webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_COPY));
        if (!self->selectionTitle.empty()) {
            webkit_context_menu_append(
                menu, webkit_context_menu_item_new_from_gaction(G_ACTION(self->selectionAction->gobj()),
                                                                self->selectionTitle.c_str(), nullptr));
        }
        return false;
    }

    /// A page that kills the renderer while loading would do so again.
    static void onProcessTerminated(Impl* self, WebKitWebProcessTerminationReason reason) {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        self->preparing = false;
        if (!std::exchange(self->loading, false) || self->pageWaiting)
            self->startLoad();
    }
};

WebView::WebView(const std::filesystem::path& resources) : impl_(std::make_unique<Impl>(*this, resources)) {}

WebView::~WebView() = default;

Gtk::Widget& WebView::widget() {
    return *Glib::wrap(GTK_WIDGET(impl_->view));
}

void WebView::load(std::string html) {
    impl_->page = std::move(html);
    impl_->waitingScripts.clear();
    impl_->startLoad();
}

void WebView::prepare() {
    if (!impl_->loading && !impl_->pageShown && impl_->page.empty())
        impl_->startLoad();
}

void WebView::holdKeys(std::chrono::milliseconds patience) {
    impl_->pageWantsKeysHeld = true;
    impl_->keysPatience = patience;
    // Keys that cannot come now wait from when the focus is back.
    if (impl_->loading || impl_->page.empty() || widget().has_focus())
        impl_->holdKeys();
}

void WebView::releaseKeys() {
    impl_->releaseKeys();
}

void WebView::giveKeysAgain(unsigned presses) {
    impl_->giveKeysAgain(presses);
}

void WebView::evaluate(std::string script, std::function<void(const std::string&)> done) {
    if (impl_->loading)
        impl_->waitingScripts.emplace_back(std::move(script), std::move(done));
    else if (!impl_->page.empty())
        impl_->run(script, std::move(done));
}

void WebView::addUserScript(const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(impl_->content(), script);
    webkit_user_script_unref(script);
}

void WebView::setCaretBrowsing(bool on) {
    webkit_settings_set_enable_caret_browsing(impl_->settings(), on);
}

void WebView::setFreshProcessPerPage(bool on) {
    impl_->freshProcessPerPage = on;
}

void WebView::setScrollingEnabled(bool on) {
    if (std::exchange(impl_->scrolling, on) != on && !impl_->loading && !impl_->page.empty())
        impl_->applyScrolling();
}

void WebView::setBackground(const Gdk::RGBA& colour) {
    webkit_web_view_set_background_color(impl_->view, colour.gobj());
}

void WebView::setSelectionAction(std::string title, std::function<void()> action) {
    impl_->selectionTitle = std::move(title);
    impl_->onSelectionAction = std::move(action);
}

std::string scriptString(std::string_view text) {
    constexpr char digits[] = "0123456789abcdef";
    std::string literal = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\')
            literal += {'\\', static_cast<char>(c)};
        else if (c < ' ')
            literal += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        else
            literal += static_cast<char>(c);
    }
    // A script with one broken byte would not run at all.
    return Glib::convert_return_gchar_ptr_to_stdstring(g_utf8_make_valid(literal.c_str(), -1)) + '"';
}

} // namespace lq
