#include "app/support/running_app.h"

#include "support/folders.h"

#include <atspi/atspi.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glibmm/shell.h>
#include <glibmm/spawn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

// Last, as its macros would clash with names above.
#include <X11/Xlib.h>

namespace test {
namespace {

bool anyChild(AtspiAccessible* parent, const std::function<bool(AtspiAccessible*)>& matches) {
    for (int index = 0, count = atspi_accessible_get_child_count(parent, nullptr); index < count; ++index) {
        const ust::GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(parent, index, nullptr));
        if (child && matches(child.get()))
            return true;
    }
    return false;
}

/// With `onScreen`, hidden nodes and all within them are passed over.
bool holds(AtspiAccessible* node, const std::string& wanted, bool names, bool onScreen = false) {
    atspi_accessible_clear_cache(node);
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    if (role == ATSPI_ROLE_MENU_BAR)
        return false;
    if (onScreen && role != ATSPI_ROLE_APPLICATION &&
        !atspi_state_set_contains(ust::GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(node)).get(),
                                  ATSPI_STATE_SHOWING))
        return false;
    std::string said = names ? ust::takeString(atspi_accessible_get_name(node, nullptr)) : "";
    if (const ust::GObjectPtr<AtspiText> text{atspi_accessible_get_text_iface(node)})
        said += ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
    return said.find(wanted) != std::string::npos ||
           anyChild(node, [&](AtspiAccessible* child) { return holds(child, wanted, names, onScreen); });
}

std::string onBackground(AtspiAccessible* node, const std::string& colour) {
    if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_MENU_BAR)
        return {};
    if (const ust::GObjectPtr<AtspiText> text{atspi_accessible_get_text_iface(node)}) {
        const int length = atspi_text_get_character_count(text.get(), nullptr);
        // Each character is asked, because a run that the page has since coloured in part may be reported whole.
        for (int offset = 0; offset < length; ++offset) {
            int start = offset;
            int end = offset;
            GHashTable* attributes = atspi_text_get_attribute_run(text.get(), offset, false, &start, &end, nullptr);
            const char* background =
                attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, "bg-color")) : nullptr;
            const bool matches = background && background == colour;
            if (attributes)
                g_hash_table_unref(attributes);
            if (matches)
                return ust::takeString(atspi_text_get_text(text.get(), start, end, nullptr));
        }
    }
    std::string found;
    anyChild(node, [&](AtspiAccessible* child) {
        found = onBackground(child, colour);
        return !found.empty();
    });
    return found;
}

/// With `mapped`, only one whose widget is mapped, as of two controls of the same name of which one is hidden.
AtspiAccessible* showing(AtspiAccessible* node, const std::string& wanted, bool mapped = false) {
    if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_MENU_BAR)
        return nullptr;
    if (const ust::GObjectPtr<AtspiText> text{atspi_accessible_get_text_iface(node)};
        text && ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr)) == wanted &&
        (!mapped || atspi_state_set_contains(ust::GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(node)).get(),
                                             ATSPI_STATE_SHOWING)))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    AtspiAccessible* found = nullptr;
    anyChild(node, [&](AtspiAccessible* child) { return (found = showing(child, wanted, mapped)) != nullptr; });
    return found;
}

/// The first button so named that shows.
AtspiAccessible* buttonNamed(AtspiAccessible* node, const std::string& wanted) {
    if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_PUSH_BUTTON &&
        ust::takeString(atspi_accessible_get_name(node, nullptr)) == wanted &&
        atspi_state_set_contains(ust::GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(node)).get(),
                                 ATSPI_STATE_SHOWING))
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    AtspiAccessible* found = nullptr;
    anyChild(node, [&](AtspiAccessible* child) { return (found = buttonNamed(child, wanted)) != nullptr; });
    return found;
}

bool hasFocus(AtspiAccessible* node) {
    return atspi_state_set_contains(ust::GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(node)).get(),
                                    ATSPI_STATE_FOCUSED);
}

/// The page of a web view, whose own nodes are not searched.
AtspiAccessible* pageWithin(AtspiAccessible* node) {
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    if (role == ATSPI_ROLE_DOCUMENT_WEB)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (role == ATSPI_ROLE_MENU_BAR)
        return nullptr;
    AtspiAccessible* found = nullptr;
    anyChild(node, [&](AtspiAccessible* child) { return (found = pageWithin(child)) != nullptr; });
    return found;
}

/// A table that has the focus holds the cell that has it.
AtspiAccessible* focused(AtspiAccessible* node) {
    AtspiAccessible* found = nullptr;
    if (hasFocus(node)) {
        anyChild(node, [&](AtspiAccessible* child) { return hasFocus(child) && (found = focused(child)); });
        return found ? found : static_cast<AtspiAccessible*>(g_object_ref(node));
    }
    anyChild(node, [&](AtspiAccessible* child) { return (found = focused(child)) != nullptr; });
    return found;
}

/// The words of a text or a button's title that shows, and of those within it, whose letters stand on more than one
/// line and take no more than `room` side by side: the toolkit tells a button's title as the button's own text. Within
/// a view that scrolls and shows, each text that is not hidden counts, in sight or scrolled out of it: the toolkit
/// tells the rows of a list box there as out of sight wherever they stand.
void findBrokenWords(AtspiAccessible* node, int room, std::vector<std::string>& broken, bool withinView = false) {
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    const ust::GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (role != ATSPI_ROLE_APPLICATION && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING) &&
        !(withinView && atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE)))
        return;
    withinView = withinView || role == ATSPI_ROLE_SCROLL_PANE;
    const bool hasWords = role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_PUSH_BUTTON;
    if (const ust::GObjectPtr<AtspiText> text{hasWords ? atspi_accessible_get_text_iface(node) : nullptr}) {
        const std::string letters = ust::takeString(atspi_text_get_text(text.get(), 0, -1, nullptr));
        std::string word;
        int top = 0;
        int lines = 1;
        int width = 0;
        const auto endWord = [&] {
            if (lines > 1 && width <= room)
                broken.push_back(word + " (in \"" + letters + "\")");
            word.clear();
            lines = 1;
            width = 0;
        };
        int offset = 0;
        for (const char* letter = letters.c_str(); *letter; letter = g_utf8_next_char(letter), ++offset) {
            const std::string one(letter, g_utf8_next_char(letter) - letter);
            if (g_unichar_isspace(g_utf8_get_char(letter))) {
                endWord();
                continue;
            }
            const ust::Owned<AtspiRect, g_free> place{
                atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, nullptr)};
            if (!place)
                continue;
            if (!word.empty() && std::abs(place->y - top) > place->height / 2)
                ++lines;
            top = place->y;
            width += place->width;
            word += one;
        }
        endWord();
    }
    anyChild(node, [&](AtspiAccessible* child) {
        findBrokenWords(child, room, broken, withinView);
        return false;
    });
}

std::optional<RunningApp::Area> extentsOf(AtspiAccessible* node) {
    const ust::GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(node));
    const ust::Owned<AtspiRect, g_free> rect(
        component ? atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr) : nullptr);
    return rect ? std::optional(RunningApp::Area{rect->x, rect->y, rect->width, rect->height}) : std::nullopt;
}

/// The share of the screen's pixels in the rectangle that have the colour "red,green,blue".
double shareOfColour(const AtspiRect& area, const std::string& colour) {
    static const bool opened = gdk_init_check(nullptr, nullptr);
    int red = -1;
    int green = -1;
    int blue = -1;
    if (!opened || std::sscanf(colour.c_str(), "%d,%d,%d", &red, &green, &blue) != 3 || area.width <= 0 ||
        area.height <= 0)
        return 0;
    const ust::GObjectPtr<GdkPixbuf> shot(
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height));
    if (!shot)
        return 0;
    const int channels = gdk_pixbuf_get_n_channels(shot.get());
    const int stride = gdk_pixbuf_get_rowstride(shot.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(shot.get());
    int matching = 0;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const guchar* pixel = pixels + y * stride + x * channels;
            matching += pixel[0] == red && pixel[1] == green && pixel[2] == blue;
        }
    }
    return static_cast<double>(matching) / (area.width * area.height);
}

/// The process whose program takes what a second start is given: the owner of the program's name on the session bus.
/// 0 where there is none.
pid_t receiverOfHandOvers() {
    const ust::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    GVariant* const answer =
        bus ? g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                          g_variant_new("(s)", "org.lumenquill.Lumenquill"), G_VARIANT_TYPE("(u)"),
                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)
            : nullptr;
    guint32 process = 0;
    if (answer) {
        g_variant_get(answer, "(u)", &process);
        g_variant_unref(answer);
    }
    return static_cast<pid_t>(process);
}

} // namespace

std::chrono::milliseconds slowed(std::chrono::milliseconds time) {
    static const int slowdown = [] {
        const char* factor = std::getenv("LQ_TEST_SLOWDOWN");
        return factor ? std::max(1, std::atoi(factor)) : 1;
    }();
    return time * slowdown;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + slowed(limit);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (g_main_context_iteration(nullptr, false)) {
        }
    }
    return true;
}

std::string outputOf(const std::vector<std::string>& command) {
    std::string output;
    Glib::spawn_sync("", command, Glib::SPAWN_SEARCH_PATH | Glib::SPAWN_STDERR_TO_DEV_NULL, Glib::SlotSpawnChildSetup(),
                     &output);
    if (output.ends_with('\n'))
        output.pop_back();
    return output;
}

OutputRedirection::OutputRedirection(const std::filesystem::path& file)
    : output_(dup(STDOUT_FILENO)), errors_(dup(STDERR_FILENO)) {
    const int log = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, S_IRUSR | S_IWUSR);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
}

OutputRedirection::~OutputRedirection() {
    for (const auto& [saved, stream] : {std::pair{output_, STDOUT_FILENO}, {errors_, STDERR_FILENO}}) {
        dup2(saved, stream);
        close(saved);
    }
}

RunningApp::RunningApp(const std::filesystem::path& book, const char* program,
                       const std::filesystem::path& workingFolder)
    : program_(buildFolder() / program) {
    std::vector<std::string> command{program_};
    if (!book.empty())
        command.push_back(book);
    Glib::spawn_async(workingFolder.string(), command, Glib::SPAWN_DO_NOT_REAP_CHILD, Glib::SlotSpawnChildSetup(),
                      &pid_);
    atspi_init();

    // The program is neither copied nor moved, and the listener ends with it.
    const auto noted = [](AtspiEvent* event, void* data) {
        const auto& app = *static_cast<const RunningApp*>(data);
        if (event->detail1 == 1 &&
            static_cast<pid_t>(atspi_accessible_get_process_id(event->source, nullptr)) == app.pid_)
            *app.selected_ = ust::takeString(atspi_accessible_get_name(event->source, nullptr));
    };
    selections_ = {atspi_event_listener_new(noted, this, nullptr), [](AtspiEventListener* listener) {
                       atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
                       atspi_event_listener_deregister(listener, "object:state-changed:selected", nullptr);
                       g_object_unref(listener);
                   }};
    atspi_event_listener_register(selections_.get(), "object:state-changed:focused", nullptr);
    atspi_event_listener_register(selections_.get(), "object:state-changed:selected", nullptr);
}

bool RunningApp::quit() {
    return end(SIGTERM);
}

void RunningApp::kill() {
    end(SIGKILL);
}

testing::AssertionResult RunningApp::handOver(const std::vector<std::filesystem::path>& files,
                                              const std::filesystem::path& workingFolder, std::string* printed) const {
    // Longer than the program itself waits for an answer, so that what it says of a wait that it gave up is seen.
    constexpr auto limit = std::chrono::seconds(30);
    if (pid_ == 0)
        return testing::AssertionFailure() << "no program runs to take a hand-over";
    if (!eventually([&] { return receiverOfHandOvers() == pid_; }, limit))
        return testing::AssertionFailure() << "the program " << pid_ << " was not the one that takes hand-overs within "
                                           << slowed(limit).count() << " ms, but " << receiverOfHandOvers();
    std::vector<std::string> command{program_};
    command.insert(command.end(), files.begin(), files.end());
    Glib::Pid started = 0;
    int output = -1;
    Glib::spawn_async_with_pipes(
        workingFolder.string(), command, Glib::SPAWN_DO_NOT_REAP_CHILD, [] { dup2(STDOUT_FILENO, STDERR_FILENO); },
        &started, nullptr, &output, nullptr);
    auto said = [&, text = std::string()]() mutable -> const std::string& {
        // Read as it comes, so that the second start is never held by a full pipe.
        for (char buffer[4096]; output >= 0;) {
            const ssize_t count = read(output, buffer, sizeof buffer);
            if (count > 0)
                text.append(buffer, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EAGAIN)
                output = (close(output), -1);
            else
                break;
        }
        return text;
    };
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    int status = 0;
    const bool ended = eventually([&] { return (said(), waitpid(started, &status, WNOHANG) == started); }, limit);
    if (!ended) {
        ::kill(started, SIGKILL);
        waitpid(started, &status, 0);
    }
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) & ~O_NONBLOCK);
    const std::string text = said();
    if (printed)
        *printed = text;
    if (!ended)
        return testing::AssertionFailure()
               << "the second start did not end within " << slowed(limit).count() << " ms; it printed: " << text;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure()
               << "the second start ended with status " << status << "; it printed: " << text;
    return testing::AssertionSuccess();
}

void RunningApp::closeMainWindow() const {
    const std::string windows =
        outputOf({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "Lumenquill$"});
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    std::istringstream ids(windows);
    for (Window window; ids >> window;) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display.get(), window, False, NoEventMask, &event);
    }
    XFlush(display.get());
}

bool RunningApp::endsWell() {
    const std::optional<int> status = endStatus();
    return status && *status == 0;
}

std::optional<int> RunningApp::endStatus() {
    int status = 0;
    if (pid_ == 0 || !eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(30)))
        return std::nullopt;
    pid_ = 0;
    return status;
}

bool RunningApp::end(int signal) {
    if (pid_ == 0)
        return false;
    int status = 0;
    ::kill(pid_, signal);
    waitpid(std::exchange(pid_, 0), &status, 0);
    return status == 0;
}

std::string RunningApp::player(const std::string& command) const {
    return outputOf(Glib::shell_parse_argv("playerctl -p lumenquill " + command));
}

bool RunningApp::inProgram(const std::function<bool(AtspiAccessible*)>& found) const {
    const ust::GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    atspi_accessible_clear_cache(desktop.get());
    return anyChild(desktop.get(), [&](AtspiAccessible* program) {
        return static_cast<pid_t>(atspi_accessible_get_process_id(program, nullptr)) == pid_ && found(program);
    });
}

std::vector<std::chrono::duration<double>> RunningApp::answerTimes(std::chrono::seconds during) const {
    ust::GObjectPtr<AtspiAccessible> program;
    inProgram([&](AtspiAccessible* found) {
        program.reset(static_cast<AtspiAccessible*>(g_object_ref(found)));
        return true;
    });
    if (!program)
        return {};
    using Clock = std::chrono::steady_clock;
    std::vector<std::chrono::duration<double>> times;
    for (const Clock::time_point end = Clock::now() + during; Clock::now() < end;) {
        // Nothing cached, so that the question goes to the program.
        atspi_accessible_clear_cache(program.get());
        const Clock::time_point asked = Clock::now();
        atspi_accessible_get_child_count(program.get(), nullptr);
        times.push_back(Clock::now() - asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return times;
}

bool RunningApp::shows(const std::string& text, bool names) const {
    return inProgram([&](AtspiAccessible* program) { return holds(program, text, names); });
}

bool RunningApp::showsNow(const std::string& text) const {
    return inProgram([&](AtspiAccessible* program) { return holds(program, text, true, true); });
}

std::string RunningApp::textOnBackground(const std::string& colour) const {
    std::string found;
    inProgram([&](AtspiAccessible* program) { return !(found = onBackground(program, colour)).empty(); });
    return found;
}

std::unique_ptr<AtspiRect, void (*)(void*)> RunningApp::placeOf(const std::string& text, bool ofLetters) const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) {
        return (found = showing(program, text, true)) != nullptr || (found = showing(program, text)) != nullptr;
    });
    const ust::GObjectPtr<AtspiAccessible> node(found);
    if (const ust::GObjectPtr<AtspiText> letters{node && ofLetters ? atspi_accessible_get_text_iface(node.get())
                                                                   : nullptr}) {
        const int count = atspi_text_get_character_count(letters.get(), nullptr);
        return {atspi_text_get_range_extents(letters.get(), 0, count, ATSPI_COORD_TYPE_SCREEN, nullptr), g_free};
    }
    const ust::GObjectPtr<AtspiComponent> component(node ? atspi_accessible_get_component_iface(node.get()) : nullptr);
    return {component ? atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr) : nullptr,
            g_free};
}

std::optional<RunningApp::Area> RunningApp::placeOfLetters(const std::string& text) const {
    const auto place = placeOf(text, true);
    if (!place)
        return std::nullopt;
    return Area{place->x, place->y, place->width, place->height};
}

std::optional<RunningApp::Area> RunningApp::placeOfText(const std::string& text) const {
    const auto place = placeOf(text, false);
    if (!place)
        return std::nullopt;
    return Area{place->x, place->y, place->width, place->height};
}

std::optional<RunningApp::Area> RunningApp::placeOfButton(const std::string& name) const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = buttonNamed(program, name)) != nullptr; });
    const ust::GObjectPtr<AtspiAccessible> node(found);
    const ust::GObjectPtr<AtspiComponent> component(node ? atspi_accessible_get_component_iface(node.get()) : nullptr);
    const ust::Owned<AtspiRect, g_free> place{
        component ? atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr) : nullptr};
    if (!place)
        return std::nullopt;
    return Area{place->x, place->y, place->width, place->height};
}

std::optional<RunningApp::Area> RunningApp::placeOfPage() const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = pageWithin(program)) != nullptr; });
    const ust::GObjectPtr<AtspiAccessible> page(found);
    // The page's own extents are those of all of it, most of which is scrolled out of sight.
    const ust::GObjectPtr<AtspiAccessible> view(page ? atspi_accessible_get_parent(page.get(), nullptr) : nullptr);
    return view ? extentsOf(view.get()) : std::nullopt;
}

std::optional<RunningApp::FocusInView> RunningApp::placeOfFocus() const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = focused(program)) != nullptr; });
    ust::GObjectPtr<AtspiAccessible> view(found ? static_cast<AtspiAccessible*>(g_object_ref(found)) : nullptr);
    const ust::GObjectPtr<AtspiAccessible> node(found);
    constexpr AtspiRole lists[] = {ATSPI_ROLE_TABLE,    ATSPI_ROLE_TREE_TABLE,   ATSPI_ROLE_LIST,
                                   ATSPI_ROLE_LIST_BOX, ATSPI_ROLE_LAYERED_PANE, ATSPI_ROLE_FRAME,
                                   ATSPI_ROLE_DIALOG,   ATSPI_ROLE_ALERT};
    while (view && (view.get() == node.get() ||
                    std::ranges::find(lists, atspi_accessible_get_role(view.get(), nullptr)) == std::end(lists)))
        view.reset(atspi_accessible_get_parent(view.get(), nullptr));
    const std::optional<Area> focus = node ? extentsOf(node.get()) : std::nullopt;
    const std::optional<Area> around = view ? extentsOf(view.get()) : std::nullopt;
    if (!focus || !around)
        return std::nullopt;
    return FocusInView{ust::takeString(atspi_accessible_get_name(node.get(), nullptr)), *focus, *around};
}

std::optional<RunningApp::Area> RunningApp::placeOfFocusedLetter(int offset) const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = focused(program)) != nullptr; });
    const ust::GObjectPtr<AtspiAccessible> node(found);
    const ust::GObjectPtr<AtspiText> letters(node ? atspi_accessible_get_text_iface(node.get()) : nullptr);
    if (!letters || offset >= atspi_text_get_character_count(letters.get(), nullptr))
        return std::nullopt;
    const ust::Owned<AtspiRect, g_free> place{
        atspi_text_get_character_extents(letters.get(), offset, ATSPI_COORD_TYPE_SCREEN, nullptr)};
    if (!place)
        return std::nullopt;
    return Area{place->x, place->y, place->width, place->height};
}

std::optional<RunningApp::Area> RunningApp::placeOfViewAroundFocus() const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = focused(program)) != nullptr; });
    if (!found)
        return std::nullopt;
    ust::GObjectPtr<AtspiAccessible> view(found);
    do
        view.reset(atspi_accessible_get_parent(view.get(), nullptr));
    while (view && atspi_accessible_get_role(view.get(), nullptr) != ATSPI_ROLE_SCROLL_PANE);
    return view ? extentsOf(view.get()) : std::nullopt;
}

std::vector<std::string> RunningApp::wordsBrokenWithin(int room) const {
    std::vector<std::string> broken;
    inProgram([&](AtspiAccessible* program) {
        findBrokenWords(program, room, broken);
        return true;
    });
    return broken;
}

std::string RunningApp::attributeOfFocus(const char* name) const {
    AtspiAccessible* found = nullptr;
    inProgram([&](AtspiAccessible* program) { return (found = focused(program)) != nullptr; });
    const ust::GObjectPtr<AtspiAccessible> node(found);
    GHashTable* attributes = node ? atspi_accessible_get_attributes(node.get(), nullptr) : nullptr;
    const auto* text = attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, name)) : nullptr;
    std::string value = text ? text : "";
    if (attributes)
        g_hash_table_unref(attributes);
    return value;
}

bool RunningApp::standsOn(const std::string& text, const std::string& colour) const {
    // Among its letters, which the page draws as much larger or smaller as the light around them, where the box of a
    // paragraph is as wide as the page whatever its letters' size.
    const auto area = placeOf(text, true);
    constexpr double lit = 0.25;
    return area && shareOfColour(*area, colour) >= lit;
}

int RunningApp::pixelsOnScreen(const std::string& colour) {
    static const bool opened = gdk_init_check(nullptr, nullptr);
    GdkWindow* screen = opened ? gdk_get_default_root_window() : nullptr;
    if (!screen)
        return 0;
    const AtspiRect whole{0, 0, gdk_window_get_width(screen), gdk_window_get_height(screen)};
    return static_cast<int>(std::lround(shareOfColour(whole, colour) * whole.width * whole.height));
}

bool RunningApp::drag(const std::string& from, const std::string& to) const {
    // A press beside the selected text of an entry would start a new selection.
    const auto start = placeOf(from, true);
    const auto end = placeOf(to, false);
    if (!start || !end)
        return false;
    const auto moveTo = [](double x, double y) {
        outputOf({"xdotool", "mousemove", std::to_string(std::lround(x)), std::to_string(std::lround(y))});
    };
    // Events from the program are taken in meanwhile.
    const auto pause = [](int milliseconds) {
        eventually([] { return false; }, std::chrono::milliseconds(milliseconds));
    };
    constexpr int whileHeld = 500;
    constexpr int betweenSteps = 50;
    const double x = start->x + start->width / 2.0;
    const double y = start->y + start->height / 2.0;
    moveTo(x, y);
    pause(whileHeld);
    outputOf({"xdotool", "mousedown", "1"});
    pause(whileHeld);
    // A toolkit starts a drag only once the pointer has gone some way with the button held.
    constexpr int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        pause(betweenSteps);
        moveTo(x + (end->x + end->width / 2.0 - x) * step / steps, y + (end->y + end->height / 2.0 - y) * step / steps);
    }
    pause(whileHeld);
    outputOf({"xdotool", "mouseup", "1"});
    return true;
}

} // namespace test
