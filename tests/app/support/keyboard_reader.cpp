#include "app/support/keyboard_reader.h"

#include <atspi/atspi.h>
#include <fcntl.h>
#include <glibmm/miscutils.h>
#include <gmock/gmock.h>
#include <ust/gobject_ptr.h>

namespace test {

namespace {

constexpr std::chrono::seconds patience{45};

std::vector<ust::GObjectPtr<AtspiAccessible>> childrenOf(AtspiAccessible* parent) {
    atspi_accessible_clear_cache(parent);
    std::vector<ust::GObjectPtr<AtspiAccessible>> children;
    for (int index = 0, count = atspi_accessible_get_child_count(parent, nullptr); index < count; ++index) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, index, nullptr))
            children.emplace_back(child);
    }
    return children;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

/// What the latest focus event named. A pop-up menu is in no window's tree, and can only be followed so.
ust::GObjectPtr<AtspiAccessible>& focusedNode() {
    static ust::GObjectPtr<AtspiAccessible> node;
    const AtspiEventListenerCB follow = [](AtspiEvent* event, void*) {
        if (G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE))
            node.reset(ATSPI_ACCESSIBLE(g_value_dup_object(&event->any_data)));
        else if (event->detail1 > 0)
            node.reset(g_object_ref(event->source));
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    };
    static const bool listening = std::ranges::all_of(
        std::array{"object:state-changed:focused", "object:active-descendant-changed"}, [&](const char* kind) {
            return atspi_event_listener_register_from_callback(follow, nullptr, nullptr, kind, nullptr);
        });
    EXPECT_TRUE(listening);
    return node;
}

std::string nameOf(AtspiAccessible* node) {
    atspi_accessible_clear_cache(node);
    return ust::takeString(atspi_accessible_get_name(node, nullptr));
}

/// What a screen reader says as the focus comes: the name, then the description, which it leaves out for a label.
std::string focusSpeech() {
    if (!focusedNode())
        return {};
    const ust::GObjectPtr<AtspiAccessible> node(g_object_ref(focusedNode().get()));
    atspi_accessible_clear_cache(node.get());
    std::string speech = nameOf(node.get());
    if (atspi_accessible_get_role(node.get(), nullptr) != ATSPI_ROLE_LABEL)
        speech += ' ' + ust::takeString(atspi_accessible_get_description(node.get(), nullptr));
    return speech;
}

std::string focusText() {
    if (!focusedNode())
        return {};
    // An event may replace the focus while the program is being asked.
    const ust::GObjectPtr<AtspiAccessible> node(g_object_ref(focusedNode().get()));
    std::string text = nameOf(node.get());
    if (const ust::GObjectPtr<AtspiTable> table{atspi_accessible_get_table_iface(node.get())}) {
        // A screen reader goes on to say the row under the cursor.
        const ust::GObjectPtr<AtspiSelection> rows(atspi_accessible_get_selection_iface(node.get()));
        if (const ust::GObjectPtr<AtspiAccessible> cell{atspi_selection_get_selected_child(rows.get(), 0, nullptr)})
            text = nameOf(cell.get());
    } else if (text.empty()) {
        for (const auto& child : childrenOf(node.get()))
            text += nameOf(child.get());
    }
    return text;
}

/// One name to a line. The program searches its own tree, which is far quicker than walking it from here.
std::string namesShowing(pid_t pid, std::vector<AtspiRole> roles) {
    const ust::GObjectPtr<AtspiStateSet> states(atspi_state_set_new(nullptr));
    atspi_state_set_add(states.get(), ATSPI_STATE_SHOWING);
    GArray* wanted = g_array_append_vals(g_array_new(false, false, sizeof(AtspiRole)), roles.data(), roles.size());
    constexpr auto all = ATSPI_Collection_MATCH_ALL;
    const ust::GObjectPtr<AtspiMatchRule> rule(
        atspi_match_rule_new(states.get(), all, nullptr, all, wanted, ATSPI_Collection_MATCH_ANY, nullptr, all, false));
    g_array_unref(wanted);

    std::string names;
    const ust::GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    for (const auto& program : childrenOf(desktop.get())) {
        if (static_cast<pid_t>(atspi_accessible_get_process_id(program.get(), nullptr)) != pid)
            continue;
        GArray* found = atspi_collection_get_matches(ATSPI_COLLECTION(program.get()), rule.get(),
                                                     ATSPI_Collection_SORT_ORDER_CANONICAL, 0, true, nullptr);
        for (guint index = 0; found && index < found->len; ++index)
            names +=
                nameOf(ust::GObjectPtr<AtspiAccessible>(g_array_index(found, AtspiAccessible*, index)).get()) + '\n';
        if (found)
            g_array_unref(found);
    }
    return names;
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != text.npos;
}

} // namespace

std::string categoryJson(const std::string& name, const std::string& filter,
                         const std::vector<std::pair<std::string, std::string>>& renderInfo,
                         const std::vector<std::string>& children) {
    std::vector<std::string> pairs;
    for (const auto& [key, value] : renderInfo)
        pairs.push_back("[\"" + key + "\",\"" + value + "\"]");
    return R"({"def_name":")" + name + R"(","filter":")" + filter + R"(","ri":[)" + joined(pairs) +
           R"(],"categories":[)" + joined(children) + "]}";
}

void KeyboardReaderTest::TearDown() {
    quit();
    // A test that ran again on a screen of its own started no program here.
    if (std::filesystem::exists(folder / "log")) {
        EXPECT_THAT(log(), testing::Not(testing::ContainsRegex("CRITICAL|Sanitizer|runtime error")));
    }
}

void KeyboardReaderTest::addLibrary(const Library& library) {
    const std::string id = library.id.empty() ? library.name + "-id" : library.id;
    providerList_ += std::string(providerList_.empty() ? "" : ",") + R"({"content_provider_info":{"cpid":")" + id +
                     R"(","name":")" + library.name + R"(","iid":")" + library.implementationId + R"(","url":")" +
                     library.url + R"(","type":")" + library.type + R"(","default_enabled":)" +
                     (library.defaultEnabled ? "true" : "false") + R"(},"categories":[)" + library.rootCategory + "]}";
    server.on("GET", "/14/contentprovider/list/*", HttpReply{'[' + providerList_ + ']'});
}

void KeyboardReaderTest::signInToAccount(const std::string& token) {
    constexpr char accountService[] = "89fc744a-4484-32a4-428f-188883cf7c6e";
    const auto file = std::filesystem::path(Glib::getenv("HOME")) / ".local/share/lumenquill/secrets" /
                      (std::string("token-for-service-") + accountService);
    writeFile(file, token);
    permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    configuration += "[account]\nuser=ann\n";
}

void KeyboardReaderTest::start() {
    quit();
    const std::string service = providerList_.empty() ? "" : server.url();
    writeFile(std::filesystem::path(Glib::getenv("HOME")) / ".config/lumenquill/lumenquill.conf",
              "[bookshelf]\nallow_plain_http=true\nservice_url=" + service + '\n' + configuration);
    Glib::setenv("G_MESSAGES_DEBUG", "all");
    {
        const OutputRedirection redirection(folder / "log");
        app_.emplace();
    }
    focusedNode().reset();
    Glib::unsetenv("G_MESSAGES_DEBUG");
    ASSERT_TRUE(eventually([&] { return app_->activeWindow().ends_with("Lumenquill"); }));
    if (!service.empty()) {
        chooseFromSideMenu("Manage Libraries");
        see("Manage Libraries");
        seeNo("No libraries to choose from");
    }
}

void KeyboardReaderTest::openInTextOfSize(const std::filesystem::path& book, int textScale, const std::string& words) {
    // GTK reads the scale of the text as the program starts.
    Glib::setenv("GDK_DPI_SCALE", std::to_string(textScale));
    start();
    Glib::unsetenv("GDK_DPI_SCALE");
    handOver(book);
    seeContent(words);
}

void KeyboardReaderTest::handOver(const std::filesystem::path& file) const {
    ASSERT_TRUE(app_ && app_->handOver({file}));
}

void KeyboardReaderTest::quit() {
    if (app_) {
        EXPECT_TRUE(app_->quit()) << log();
    }
    app_.reset();
}

std::string KeyboardReaderTest::controls() const {
    return namesShowing(app_->pid(),
                        {ATSPI_ROLE_PUSH_BUTTON, ATSPI_ROLE_TEXT, ATSPI_ROLE_PASSWORD_TEXT, ATSPI_ROLE_TABLE});
}

std::string KeyboardReaderTest::texts() const {
    return namesShowing(app_->pid(), {ATSPI_ROLE_LABEL, ATSPI_ROLE_HEADING, ATSPI_ROLE_TABLE_CELL,
                                      ATSPI_ROLE_PUSH_BUTTON, ATSPI_ROLE_TEXT});
}

void KeyboardReaderTest::await(const std::string& what, const std::function<bool()>& condition) {
    if (!eventually(condition, patience))
        throw std::runtime_error("Waited in vain " + what + ". Focus: " + focusText() + '\n' + texts());
}

void KeyboardReaderTest::enter(const std::string& text) {
    app_->type(text);
    press("Return");
}

void KeyboardReaderTest::see(const std::string& text) {
    await("for " + text, [&] { return isShowing(text); });
    await("for every control to have a name", [&] { return !holds('\n' + controls(), "\n\n"); });
}

void KeyboardReaderTest::seeNo(const std::string& text) {
    await("for the end of " + text, [&] { return !isShowing(text); });
}

void KeyboardReaderTest::seeFocusOn(const std::string& text) {
    await("for the focus on " + text, [&] { return holds(focusText(), text); });
}

void KeyboardReaderTest::hearWithFocus(const std::string& text) {
    await("to hear " + text + " with the focus", [&] { return holds(focusSpeech(), text); });
}

void KeyboardReaderTest::seeContent(const std::string& text) {
    await("for the content " + text, [&] { return app_->shows(text); });
}

std::string KeyboardReaderTest::seeContentOf(const std::vector<std::string>& texts) {
    std::string found;
    await("for one of the contents " + joined(texts), [&] {
        const auto shown = std::ranges::find_if(texts, [&](const std::string& text) { return app_->shows(text); });
        found = shown == texts.end() ? "" : *shown;
        return shown != texts.end();
    });
    return found;
}

bool KeyboardReaderTest::isShowing(const std::string& text) {
    return holds(texts(), text);
}

void KeyboardReaderTest::moveTo(const std::string& text, const std::string& key) {
    constexpr int mostSteps = 40;
    for (int step = 0; !holds(focusText(), text); ++step) {
        if (step == mostSteps)
            throw std::runtime_error("The focus never reached " + text + '\n' + texts());
        const std::string before = focusText();
        press(key);
        // At the end of a list a key changes nothing.
        eventually([&] { return focusText() != before; }, std::chrono::seconds(1));
    }
}

void KeyboardReaderTest::pressButton(const std::string& name) {
    await("for the button " + name, [&] { return holds('\n' + controls(), '\n' + name + '\n'); });
    moveTo(name, "Tab");
    press("Return");
}

void KeyboardReaderTest::chooseRow(const std::string& text) {
    see(text);
    moveTo(text, "Down");
    press("Return");
}

void KeyboardReaderTest::chooseFromSideMenu(const std::string& title) {
    const auto isInMenu = [] {
        return focusedNode() && atspi_accessible_get_role(focusedNode().get(), nullptr) == ATSPI_ROLE_MENU_ITEM;
    };
    controls(); // Once the program has answered this, it has heard of the listener too.
    focusedNode().reset();
    // A window that has only just been shown may miss a key; no menu and no focus in one means it was missed.
    for (int tries = 1; tries < 4; ++tries) {
        press("ctrl+m");
        if (eventually(isInMenu, std::chrono::seconds(5)))
            break;
    }
    await("for the menu", isInMenu);
    moveTo(title, "Down");
    focusedNode().reset();
    press("Return");
}

RunningApp::FocusInView KeyboardReaderTest::settledFocus() {
    std::optional<RunningApp::FocusInView> focus;
    EXPECT_TRUE(eventually([&] { return (focus = placeOfFocus()).has_value(); }));
    eventually([] { return false; }, std::chrono::milliseconds(300));
    if (const auto settled = placeOfFocus())
        return *settled;
    return focus.value_or(RunningApp::FocusInView{});
}

RunningApp::FocusInView KeyboardReaderTest::settledFocusWithin(const RunningApp::Area& screen) {
    const RunningApp::FocusInView focus = settledFocus();
    // A control taller than the screen, as a voice's long name in very large text, shows its start.
    RunningApp::Area shown = focus.focus;
    shown.height = std::min(shown.height, screen.height - std::max(0, shown.y));
    EXPECT_TRUE(screen.contains(shown)) << focus.name << " at " << focus.focus.x << ',' << focus.focus.y << ' '
                                        << focus.focus.width << 'x' << focus.focus.height;
    EXPECT_TRUE(screen.contains(focus.view)) << focus.name << ": the window or list at " << focus.view.x << ','
                                             << focus.view.y << ' ' << focus.view.width << 'x' << focus.view.height;
    return focus;
}

std::vector<std::string> KeyboardReaderTest::tabRoundWithin(const RunningApp::Area& screen, const std::string& last,
                                                            int most) {
    std::vector<std::string> met;
    for (int control = 0; control < most; ++control) {
        met.push_back(settledFocusWithin(screen).name);
        if (met.back() == last)
            break;
        press("Tab");
    }
    return met;
}

void KeyboardReaderTest::signIn(const std::string& user, const std::string& password) {
    seeFocusOn("User name");
    enter(user);
    enter(password);
}

void KeyboardReaderTest::signInWithToken(const std::string& token) {
    seeFocusOn("Token");
    enter(token);
}

void KeyboardReaderTest::openStreamedLoan(const std::string& library, const std::string& password,
                                          const std::string& title) {
    chooseFromSideMenu(library);
    signIn("ann", password);
    chooseRow("My loans");
    chooseRow(title);
    pressButton("Add to Bookshelf");
    pressButton("Open Book, streamed");
}

void KeyboardReaderTest::acknowledge(const std::string& text) {
    see(text);
    pressButton("OK");
    seeNo(text);
}

EventNames::EventNames(std::string kind) : kind_(std::move(kind)) {
    EXPECT_TRUE(atspi_event_listener_register_from_callback(follow, this, nullptr, kind_.c_str(), nullptr));
}

EventNames::~EventNames() {
    atspi_event_listener_deregister_from_callback(follow, this, kind_.c_str(), nullptr);
}

long EventNames::count(const std::string& name) const {
    return std::ranges::count(names_, name);
}

void EventNames::follow(AtspiEvent* event, void* self) {
    // A focus that leaves is no focus that comes.
    if (!std::string_view(event->type).starts_with("object:state-changed:") || event->detail1 > 0)
        static_cast<EventNames*>(self)->names_.push_back(nameOf(event->source));
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace test
