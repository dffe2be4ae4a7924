#include "engine/support/web_page.h"

#include <ust/reader.h>
#include <ust/renderer.h>

#include <gmock/gmock.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace test {
namespace {

constexpr char reportErrors[] =
    "for (const type of ['error', 'unhandledrejection']) addEventListener(type, (event) => "
    "webkit.messageHandlers.engine.postMessage(['scriptError', String(event.message ?? event.reason)]));";

std::string textOf(JSCValue* value) {
    g_autofree char* text = jsc_value_to_string(value);
    return text;
}

Texts textsOf(JSCValue* array) {
    g_autoptr(JSCValue) length = jsc_value_object_get_property(array, "length");
    Texts texts;
    for (int index = 0; index < jsc_value_to_int32(length); ++index) {
        g_autoptr(JSCValue) element = jsc_value_object_get_property_at_index(array, index);
        texts.push_back(textOf(element));
    }
    return texts;
}

std::string jsonString(const std::string& text) {
    static JSCContext* const context = jsc_context_new();
    g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
    g_autofree char* json = jsc_value_to_json(value, 0);
    return json;
}

} // namespace

WebPage::WebPage() {
    gtk_init(nullptr, nullptr);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view_ = webkit_web_view_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), view_);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_));
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(reportErrors, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_content_manager_register_script_message_handler(content, "engine");
    const auto receive = +[](WebKitUserContentManager*, WebKitJavascriptResult* message, WebPage* page) {
        page->onMessage(textsOf(webkit_javascript_result_get_js_value(message)));
    };
    g_signal_connect(content, "script-message-received::engine", G_CALLBACK(receive), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(gtk_true), nullptr);

    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(view_);
    EXPECT_TRUE(waitFor([&] { return gtk_window_is_active(GTK_WINDOW(window_)); }));
}

WebPage::~WebPage() {
    ust_reader_free_document();
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view_)), this);
    gtk_widget_destroy(window_);
    EXPECT_THAT(scriptErrors, testing::IsEmpty());
}

void WebPage::show(int layout, bool screenReaderRunning) {
    turnPage([&] { layOut(layout, screenReaderRunning); });
}

void WebPage::turnPage(const std::function<void()>& action) {
    const int before = readyCount_;
    action();
    if (!waitFor([&] { return readyCount_ > before; }))
        throw std::runtime_error("the page did not get ready: " + testing::PrintToString(scriptErrors));
}

void WebPage::later(std::function<void()> task) {
    const std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void WebPage::onLoad(const std::string& guid) {
    later([this, page = fetchResource(guid)] {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), page.c_str(), nullptr);
    });
}

void WebPage::onCall(const Texts& call) {
    later([this, call] {
        // A page that is still loading has no functions yet, and asks for what it missed.
        std::string script = "try { window[" + jsonString(call.at(0)) + "]?.(";
        for (std::size_t index = 1; index < call.size(); ++index)
            script += jsonString(call[index]) + ",";
        script += ") } catch (error) { reportError(error) }";
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    });
}

void WebPage::onMessage(const Texts& texts) {
    if (texts.at(0) == "scriptError") {
        scriptErrors.push_back(texts.at(1));
        return;
    }
    commands.push_back(texts);
    EXPECT_TRUE(ust_reader_js_isPageCommand(texts[0].c_str())) << texts[0];
    if (runsCommands && ust_reader_js_isPageCommand(texts[0].c_str()))
        runCommand(texts);
    readyCount_ += texts[0] == "ust_documentReady";
}

bool WebPage::waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline) {
        while (g_main_context_iteration(nullptr, false)) {
        }
        std::unique_lock lock(tasksMutex_);
        const auto tasks = std::exchange(tasks_, {});
        lock.unlock();
        for (const auto& task : tasks)
            task();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string WebPage::evaluate(const std::string& script) {
    // The engine's calls so far come first.
    waitFor([] { return true; });
    using Answer = std::shared_ptr<std::optional<std::string>>;
    const Answer answer = std::make_shared<std::optional<std::string>>();
    const auto finish = [](GObject* view, GAsyncResult* result, void* data) {
        const std::unique_ptr<Answer> target(static_cast<Answer*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        **target = value ? textOf(value) : error->message;
    };
    const std::string call = "String((0, eval)(" + jsonString(script) + "))";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), call.c_str(), -1, nullptr, nullptr, nullptr, finish,
                                        new Answer(answer));
    waitFor([&] { return answer->has_value(); });
    return answer->value_or("no answer");
}

double WebPage::number(const std::string& script) {
    const std::string answer = evaluate(script);
    char* end = nullptr;
    const double value = std::strtod(answer.c_str(), &end);
    if (answer.empty() || *end != '\0' || !std::isfinite(value))
        throw std::runtime_error(script + " gave " + answer);
    return value;
}

bool WebPage::resize(int width) {
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), nullptr, &height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    if (!becomes("innerWidth === " + std::to_string(width)))
        return false;
    // The page hears of its new width as it draws the next frame.
    evaluate("window.drawnSinceResize = false;"
             "requestAnimationFrame(() => requestAnimationFrame(() => { window.drawnSinceResize = true; }))");
    return becomes("window.drawnSinceResize");
}

bool WebPage::becomes(const std::string& condition) {
    return waitFor([&] { return evaluate(condition) == "true"; });
}

bool WebPage::sends(const Texts& command) {
    return waitFor([&] { return std::ranges::count(commands, command) > 0; });
}

void WebPage::xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0);
}

std::string WebPage::pointerTo(double x, double y) const {
    int left = 0;
    int top = 0;
    gdk_window_get_origin(gtk_widget_get_window(view_), &left, &top);
    return " mousemove " + std::to_string(left + std::lround(x)) + " " + std::to_string(top + std::lround(y));
}

void WebPage::click(const std::string& element, int button) {
    const std::string box = "(" + element + ").getClientRects()[0]";
    clickAt(number(box + ".left + " + box + ".width / 2"), number(box + ".top + " + box + ".height / 2"), button);
}

void WebPage::clickAt(double x, double y, int button) {
    xdotool(pointerTo(x, y) + " click " + std::to_string(button));
}

void WebPage::drag(double x, double y, double dx, double dy) {
    xdotool(pointerTo(x, y) + " mousedown 1" + pointerTo(x + dx / 2, y + dy / 2) + pointerTo(x + dx, y + dy) +
            " mouseup 1");
}

void WebPage::press(const std::string& key) {
    xdotool("key " + key);
}

} // namespace test
