#include "app/settings/open_book.h"

#include "account/identity.h"
#include "app/support/running_app.h"
#include "reader/reader_module.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/sheet.h"
#include "support/book_builder.h"

#include <gtkmm.h>
#include <webkit2/webkit2.h>

namespace lq {
namespace {

GtkWidget* find(GtkWidget* widget, const std::function<bool(GtkWidget*)>& matches) {
    if (!gtk_widget_get_visible(widget))
        return nullptr;
    if (matches(widget))
        return widget;
    GtkWidget* found = nullptr;
    GList* children = GTK_IS_CONTAINER(widget) ? gtk_container_get_children(GTK_CONTAINER(widget)) : nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = find(GTK_WIDGET(child->data), matches);
    g_list_free(children);
    return found;
}

GtkWidget* findControl(const std::string& name) {
    const auto named = [&name](GtkWidget* widget) {
        const char* spoken = atk_object_get_name(gtk_widget_get_accessible(widget));
        return gtk_widget_get_can_focus(widget) && spoken && std::string_view(spoken).starts_with(name);
    };
    if (GtkWidget* found = find(GTK_WIDGET(LQRouter::instance().frontWindow().gobj()), named))
        return found;
    // A popover, as the strip of actions over the page, is the window's own but none of its children.
    std::vector<GtkWidget*> popovers;
    gtk_container_forall(
        GTK_CONTAINER(LQRouter::instance().window().gobj()),
        [](GtkWidget* widget, void* to) {
            if (GTK_IS_POPOVER(widget))
                static_cast<std::vector<GtkWidget*>*>(to)->push_back(widget);
        },
        &popovers);
    for (GtkWidget* popover : popovers) {
        if (GtkWidget* found = find(popover, named))
            return found;
    }
    return nullptr;
}

GtkWidget* webView() {
    return find(GTK_WIDGET(LQRouter::instance().window().gobj()),
                [](GtkWidget* widget) -> bool { return WEBKIT_IS_WEB_VIEW(widget); });
}

std::string evaluatePage(const std::string& script) {
    GtkWidget* page = webView();
    if (!page)
        return {};
    std::optional<std::string> answer;
    const GAsyncReadyCallback answered = [](GObject* view, GAsyncResult* result, void* to) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        *static_cast<decltype(answer)*>(to) =
            Glib::convert_return_gchar_ptr_to_stdstring(value ? jsc_value_to_string(value) : nullptr);
        g_clear_object(&value);
    };
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(page), script.c_str(), -1, nullptr, nullptr, nullptr, answered,
                                        &answer);
    while (!answer)
        g_main_context_iteration(nullptr, true);
    return *answer;
}

} // namespace

OpenBook::OpenBook() {
    QIDHelper::loadDataSyncStores();
    LQRouter::instance().window().show();
}

OpenBook::~OpenBook() {
    while (dynamic_cast<Sheet*>(&LQRouter::instance().frontWindow()))
        closeSheet();
    LQRouter::instance().closeAll();
    LQReaderModule::instance().shutDown();
}

void OpenBook::open(ReadingSource source) {
    LQRouter::instance().closeAll();
    showReader(std::move(source));
    ASSERT_TRUE(test::eventually([] { return LQReaderModule::instance().isBookLoaded(); }));
}

void OpenBook::openText() {
    open({.fileType = FileType::Text,
          .id = "text" + std::to_string(++textCount_),
          .title = "A text",

          .text = test::xhtmlOf("<h1>We were all alone.</h1><p>No one ran away.</p>")});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('away')", "true"));
}

testing::AssertionResult OpenBook::pageGives(const std::string& script, const std::string& expected) {
    std::string given;
    if (test::eventually([&] { return (given = evaluatePage(script)) == expected; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << script << " gives \"" << given << '"';
}

std::string OpenBook::evaluate(const std::string& script) {
    return evaluatePage(script);
}

std::string OpenBook::viewBackground() {
    GdkRGBA colour{};
    if (GtkWidget* view = webView())
        webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(view), &colour);
    const auto byte = [](double part) { return std::to_string(std::lround(part * 255)); };
    return "rgb(" + byte(colour.red) + ", " + byte(colour.green) + ", " + byte(colour.blue) + ')';
}

Cairo::RefPtr<Cairo::ImageSurface> OpenBook::pageShot() {
    return shotOfPage(false);
}

Cairo::RefPtr<Cairo::ImageSurface> OpenBook::pageShotWithSelection() {
    return shotOfPage(true);
}

Cairo::RefPtr<Cairo::ImageSurface> OpenBook::shotOfPage(bool withSelection) {
    GtkWidget* view = webView();
    if (!view)
        return {};
    std::optional<cairo_surface_t*> shot;
    const GAsyncReadyCallback taken = [](GObject* page, GAsyncResult* result, void* to) {
        *static_cast<decltype(shot)*>(to) = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(page), result, nullptr);
    };
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 withSelection ? WEBKIT_SNAPSHOT_OPTIONS_INCLUDE_SELECTION_HIGHLIGHTING
                                               : WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, taken, &shot);
    while (!shot)
        g_main_context_iteration(nullptr, true);
    if (!*shot)
        return {};
    // The view's picture, copied into one whose pixels can be read.
    auto pixels = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, cairo_image_surface_get_width(*shot),
                                              cairo_image_surface_get_height(*shot));
    const auto drawing = Cairo::Context::create(pixels);
    cairo_set_source_surface(drawing->cobj(), *shot, 0, 0);
    drawing->paint();
    cairo_surface_destroy(*shot);
    pixels->flush();
    return pixels;
}

Gtk::Widget& OpenBook::pageView() {
    GtkWidget* const view = webView();
    if (!view)
        throw std::runtime_error("No page is shown");
    return *Glib::wrap(view);
}

Gtk::Widget& OpenBook::control(const std::string& name) {
    if (!test::eventually([&] { return offers(name); }))
        throw std::runtime_error("No control is named " + name);
    return *Glib::wrap(findControl(name));
}

bool OpenBook::offers(const std::string& name) {
    return findControl(name) != nullptr;
}

void OpenBook::press(const std::string& name) {
    Gtk::Widget& widget = control(name);
    ASSERT_TRUE(widget.is_sensitive()) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget))
        button->clicked();
    else if (auto* toggle = dynamic_cast<Gtk::Switch*>(&widget))
        toggle->set_active(!toggle->get_active());
    else
        widget.activate();
}

void OpenBook::pick(const std::string& field, const std::string& row) {
    press(field);
    Gtk::Window& list = LQRouter::instance().frontWindow();
    press(row);
    if (&LQRouter::instance().frontWindow() == &list)
        closeSheet();
}

std::string OpenBook::announcement() {
    GtkWidget* told = find(GTK_WIDGET(LQRouter::instance().hud().gobj()), [](GtkWidget* widget) {
        return atk_object_get_role(gtk_widget_get_accessible(widget)) == ATK_ROLE_INFO_BAR;
    });
    GtkWidget* label = told ? find(told, [](GtkWidget* widget) { return GTK_IS_LABEL(widget); }) : nullptr;
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

std::string OpenBook::shownHint() {
    GtkWidget* hint = find(GTK_WIDGET(LQRouter::instance().hud().gobj()), [](GtkWidget* widget) {
        return GTK_IS_LABEL(widget) && gtk_style_context_has_class(gtk_widget_get_style_context(widget), "hud");
    });
    return hint ? gtk_label_get_text(GTK_LABEL(hint)) : "";
}

void OpenBook::type(const std::string& field, const std::string& text) {
    auto& entry = dynamic_cast<Gtk::Entry&>(control(field));
    entry.grab_focus();
    entry.set_text(text);
}

void OpenBook::slide(const std::string& slider, double value) {
    atk_value_set_value(ATK_VALUE(control(slider).get_accessible()->gobj()), value);
}

double OpenBook::valueOf(const std::string& slider) {
    double value = 0;
    char* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(control(slider).get_accessible()->gobj()), &value, &text);
    g_free(text);
    return value;
}

std::string OpenBook::spokenValueOf(const std::string& slider) {
    AtkAttributeSet* attributes = atk_object_get_attributes(control(slider).get_accessible()->gobj());
    std::string spoken;
    for (GSList* item = attributes; item; item = item->next) {
        const auto& attribute = *static_cast<AtkAttribute*>(item->data);
        if (std::string_view(attribute.name) == "valuetext")
            spoken = attribute.value;
    }
    atk_attribute_set_free(attributes);
    return spoken;
}

void OpenBook::closeSheet() {
    dynamic_cast<Sheet&>(LQRouter::instance().frontWindow()).response(Gtk::RESPONSE_DELETE_EVENT);
}

} // namespace lq
