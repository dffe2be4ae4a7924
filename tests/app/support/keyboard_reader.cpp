#include "app/support/keyboard_reader.h"

#include <atspi/atspi.h>
#include <fcntl.h>
#include <glibmm/miscutils.h>
#include <glibmm/utility.h>
#include <gmock/gmock.h>

namespace test {

struct KeyboardReaderTest::Screen {
    void read(AtspiAccessible* node);
    bool shows(const std::string& wanted) const { return texts.find(wanted) != texts.npos; }
    bool hasFocusOn(const std::string& wanted) const { return focus.find(wanted) != focus.npos; }

    /// One to a line.
    std::string texts;
    /// The innermost focused thing.
    std::string focus;
    std::string unnamedRoles;
    bool hasMenu = false;
};

namespace {

template <typename T>
using Owned = std::unique_ptr<T, decltype([](T* object) { g_object_unref(object); })>;

std::string take(char* text) {
    return Glib::convert_return_gchar_ptr_to_stdstring(text);
}

std::vector<Owned<AtspiAccessible>> childrenOf(AtspiAccessible* parent) {
    atspi_accessible_clear_cache(parent);
    std::vector<Owned<AtspiAccessible>> children;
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

/// While it exists, programs that are started print into the file.
class OutputRedirection {
public:
    explicit OutputRedirection(const std::filesystem::path& file) {
        const int log = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, S_IRUSR | S_IWUSR);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    ~OutputRedirection() {
        for (const auto& [saved, stream] : {std::pair{output_, STDOUT_FILENO}, {errors_, STDERR_FILENO}}) {
            dup2(saved, stream);
            close(saved);
        }
    }

private:
    int output_ = dup(STDOUT_FILENO);
    int errors_ = dup(STDERR_FILENO);
};

} // namespace

void KeyboardReaderTest::Screen::read(AtspiAccessible* node) {
    const Owned<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    const auto is = [&](AtspiStateType state) { return atspi_state_set_contains(states.get(), state); };
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    if (!is(ATSPI_STATE_SHOWING) || role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_NOTIFICATION)
        return;
    std::string said = take(atspi_accessible_get_name(node, nullptr));
    const bool needsName = role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_TABLE ||
                           role == ATSPI_ROLE_PASSWORD_TEXT;
    if (needsName && said.empty() && is(ATSPI_STATE_FOCUSABLE))
        unnamedRoles += take(atspi_accessible_get_role_name(node, nullptr)) + ' ';
    if (const Owned<AtspiText> text{atspi_accessible_get_text_iface(node)})
        said += ' ' + take(atspi_text_get_text(text.get(), 0, -1, nullptr));
    texts += said.empty() ? "" : said + '\n';
    hasMenu |= role == ATSPI_ROLE_MENU;

    // A table's cursor is its selected row, and a menu's its selected item.
    const bool isCursor = is(ATSPI_STATE_SELECTED) && (role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_TABLE_CELL);
    if (is(ATSPI_STATE_FOCUSED) || (isCursor && role == ATSPI_ROLE_MENU_ITEM))
        focus = said;
    for (const auto& child : childrenOf(node)) {
        atspi_accessible_clear_cache(child.get());
        read(child.get());
    }
}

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
    EXPECT_THAT(log(), testing::Not(testing::ContainsRegex("CRITICAL|Sanitizer|runtime error")));
}

void KeyboardReaderTest::addLibrary(const Library& library) {
    providerList_ += std::string(providerList_.empty() ? "" : ",") + R"({"content_provider_info":{"cpid":")" +
                     library.name + R"(-id","name":")" + library.name + R"(","iid":")" + library.implementationId +
                     R"(","url":")" + library.url + R"(","type":")" + library.type + R"(","default_enabled":)" +
                     (library.defaultEnabled ? "true" : "false") + R"(},"categories":[)" + library.rootCategory + "]}";
    server.on("GET", "/14/contentprovider/list/*", HttpReply{'[' + providerList_ + ']'});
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
    Glib::unsetenv("G_MESSAGES_DEBUG");
    ASSERT_TRUE(eventually([&] { return app_->activeWindow().ends_with("Lumenquill"); }));
    if (!service.empty()) {
        chooseFromSideMenu("Manage Libraries");
        see("Manage Libraries");
        seeNo("No libraries to choose from");
    }
}

void KeyboardReaderTest::quit() {
    if (app_) {
        EXPECT_TRUE(app_->quit()) << log();
    }
    app_.reset();
}

KeyboardReaderTest::Screen KeyboardReaderTest::screen() const {
    Screen screen;
    const Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    for (const auto& program : childrenOf(desktop.get())) {
        if (static_cast<pid_t>(atspi_accessible_get_process_id(program.get(), nullptr)) != app_->pid())
            continue;
        for (const auto& window : childrenOf(program.get())) {
            atspi_accessible_clear_cache(window.get());
            screen.read(window.get());
        }
    }
    return screen;
}

void KeyboardReaderTest::await(const std::string& what, const std::function<bool(const Screen&)>& condition) {
    Screen last;
    if (!eventually([&] { return condition(last = screen()) && last.unnamedRoles.empty(); }))
        throw std::runtime_error("Waited in vain " + what + ". Focus: " + last.focus +
                                 "\nUnnamed: " + last.unnamedRoles + '\n' + last.texts);
}

void KeyboardReaderTest::see(const std::string& text) {
    await("for " + text, [&](const Screen& now) { return now.shows(text); });
}

void KeyboardReaderTest::seeNo(const std::string& text) {
    await("for the end of " + text, [&](const Screen& now) { return !now.texts.empty() && !now.shows(text); });
}

void KeyboardReaderTest::seeFocusOn(const std::string& text) {
    await("for the focus on " + text, [&](const Screen& now) { return now.hasFocusOn(text); });
}

bool KeyboardReaderTest::isShowing(const std::string& text) {
    return screen().shows(text);
}

void KeyboardReaderTest::moveTo(const std::string& text, const std::string& key) {
    await("to reach " + text, [&](const Screen& now) {
        if (now.hasFocusOn(text))
            return true;
        press(key);
        // At the end of a list, or between nameless things, a key changes nothing.
        eventually([&] { return screen().focus != now.focus; }, std::chrono::seconds(2));
        return false;
    });
}

void KeyboardReaderTest::pressButton(const std::string& name) {
    see(name);
    moveTo(name, "Tab");
    press("Return");
}

void KeyboardReaderTest::chooseRow(const std::string& text) {
    see(text);
    press("Home");
    moveTo(text, "Down");
    press("Return");
}

void KeyboardReaderTest::chooseFromSideMenu(const std::string& title) {
    press("ctrl+m");
    await("for the menu", [](const Screen& now) { return now.hasMenu; });
    moveTo(title, "Down");
    press("Return");
    await("for the menu to close", [](const Screen& now) { return !now.hasMenu; });
}

void KeyboardReaderTest::signIn(const std::string& user, const std::string& password) {
    seeFocusOn("User name");
    type(user + '\n' + password + '\n');
}

void KeyboardReaderTest::acknowledge(const std::string& text) {
    see(text);
    seeFocusOn("OK");
    press("Return");
    seeNo(text);
}

} // namespace test
