#include "shell/hand_over.h"

#include <gmock/gmock.h>
#include <ust/gobject_ptr.h>

#include <future>
#include <optional>
#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using Clock = std::chrono::steady_clock;

constexpr char programName[] = "org.lumenquill.Lumenquill";
constexpr char objectPath[] = "/org/lumenquill/Lumenquill";
constexpr char interfaceName[] = "org.lumenquill.Lumenquill.HandOver";
constexpr char quitting[] = "org.lumenquill.Lumenquill.Error.Quitting";
/// Short, as a test is, beside the program's own.
constexpr auto limit = 300ms;

using Connection = ust::GObjectPtr<GDBusConnection>;

/// An answer on the bus, as a peer sees it: its value, or the name of its error.
struct Reply {
    std::string value;
    std::string error;
};

/// The program's side, as the application has it: what it was handed, and what waits to be taken.
struct Program {
    explicit Program(GDBusConnection* bus, GMainContext* context = nullptr)
        : receiver([&] {
              // Calls come to the main context that is the thread's default as the receiver is made.
              if (context)
                  g_main_context_push_thread_default(context);
              auto made = std::make_unique<HandOverReceiver>(
                  bus,
                  [this](const std::vector<std::string>& uris, GVariant* platformData) {
                      handed.push_back(uris);
                      const char* folder = nullptr;
                      if (g_variant_lookup(platformData, "cwd", "^&ay", &folder))
                          folders.emplace_back(folder);
                  },
                  [this](std::function<void()> taken) {
                      if (takesAtOnce)
                          taken();
                      else
                          untaken.push_back(std::move(taken));
                  });
              if (context)
                  g_main_context_pop_thread_default(context);
              return made;
          }()) {}

    std::vector<std::vector<std::string>> handed;
    std::vector<std::string> folders;
    std::vector<std::function<void()>> untaken;
    bool takesAtOnce = false;
    std::unique_ptr<HandOverReceiver> receiver;
};

/// Runs the main context until `done`, or a while longer than any wait of these tests.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds most = 10s) {
    for (const auto deadline = Clock::now() + most; !done();) {
        if (Clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, false);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Each test has a bus of its own, on which the program and the starts have connections of their own.
class HandOver : public testing::Test {
protected:
    void SetUp() override {
        testBus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(testBus_);
    }

    void TearDown() override {
        connections_.clear();
        g_test_dbus_down(testBus_);
        g_object_unref(testBus_);
    }

    GDBusConnection* connect() {
        GError* error = nullptr;
        GDBusConnection* made = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(testBus_),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        EXPECT_TRUE(made) << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return connections_.emplace_back(made).get();
    }

    static std::string ownerOfTheName(GDBusConnection* asking) {
        GVariant* answer = g_dbus_connection_call_sync(
            asking, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
            g_variant_new("(s)", programName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        std::string owner;
        if (answer) {
            const char* name = nullptr;
            g_variant_get(answer, "(&s)", &name);
            owner = name;
            g_variant_unref(answer);
        }
        return owner;
    }

    /// As a program that runs: it holds the name.
    GDBusConnection* running() {
        GDBusConnection* bus = connect();
        GVariant* answer = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", programName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        EXPECT_TRUE(answer);
        if (answer)
            g_variant_unref(answer);
        return bus;
    }

    /// A second start of its own, on a thread of its own, as a process would be.
    std::future<HandOverResult> start(GDBusConnection* bus, std::vector<std::string> uris,
                                      std::chrono::milliseconds bound = limit) {
        return std::async(std::launch::async, [bus, uris = std::move(uris), bound] {
            GVariantBuilder platform;
            g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&platform, "{sv}", "cwd", g_variant_new_bytestring("/home/reader/Books"));
            return handOver(bus, programName, uris, g_variant_builder_end(&platform), bound);
        });
    }

    /// Calls the program's hand-over as any peer may, and runs the main context for its answer.
    static Reply ask(GDBusConnection* peer, const char* method, GVariant* parameters) {
        std::optional<Reply> reply;
        g_dbus_connection_call(
            peer, programName, objectPath, interfaceName, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr,
            [](GObject* source, GAsyncResult* result, void* data) {
                GError* error = nullptr;
                GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                auto& kept = *static_cast<std::optional<Reply>*>(data);
                kept.emplace();
                if (value) {
                    kept->value = ust::takeString(g_variant_print(value, true));
                    g_variant_unref(value);
                } else {
                    const ust::Owned<char, g_free> name(g_dbus_error_get_remote_error(error));
                    kept->error = name ? name.get() : error->message;
                    g_error_free(error);
                }
            },
            &reply);
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }));
        return reply.value_or(Reply{.error = "no answer"});
    }

    static HandOverResult resultOf(std::future<HandOverResult>& started) {
        EXPECT_TRUE(runUntil([&] { return started.wait_for(0s) == std::future_status::ready; }));
        return started.get();
    }

    static GVariant* opening(std::initializer_list<const char*> uris) {
        GVariantBuilder platform;
        g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
        return g_variant_new("(^as@a{sv})", std::vector<const char*>(uris).data(), g_variant_builder_end(&platform));
    }

private:
    GTestDBus* testBus_ = nullptr;
    std::vector<Connection> connections_;
};

TEST_F(HandOver, APeerHearsThatItsBooksAreInHandAtOnceAndTakenOnceTheReaderHasThem) {
    Program program(running());
    GDBusConnection* peer = connect();
    // The array ends with its null.
    EXPECT_EQ(ask(peer, "Open", opening({"file:///home/reader/a%20b.epub", "https://example.org/x", nullptr})).value,
              "(uint32 1,)");
    EXPECT_THAT(program.handed, ElementsAre(ElementsAre("file:///home/reader/a%20b.epub", "https://example.org/x")));
    ASSERT_EQ(program.untaken.size(), 1u);

    // Taken later: its answer waits until then.
    auto awaited = std::async(std::launch::async, [peer] {
        GError* error = nullptr;
        GVariant* value =
            g_dbus_connection_call_sync(peer, programName, objectPath, interfaceName, "Await", g_variant_new("(u)", 1),
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        const Reply reply{.value = value ? "()" : "", .error = error ? error->message : ""};
        if (value)
            g_variant_unref(value);
        if (error)
            g_error_free(error);
        return reply;
    });
    runUntil([] { return false; }, 3 * limit);
    EXPECT_EQ(awaited.wait_for(0s), std::future_status::timeout);
    program.untaken.front()();
    ASSERT_TRUE(runUntil([&] { return awaited.wait_for(0s) == std::future_status::ready; }));
    const Reply taken = awaited.get();
    EXPECT_EQ(taken.value, "()") << taken.error;

    // Taken before it was asked after, as a window alone is; asked once.
    program.takesAtOnce = true;
    EXPECT_EQ(ask(peer, "Open", opening({nullptr})).value, "(uint32 2,)");
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 2)).value, "()");
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 2)).error, "org.lumenquill.Lumenquill.Error.UnknownHandOver");
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 7)).error, "org.lumenquill.Lumenquill.Error.UnknownHandOver");
    // Arguments of another kind never reach the program.
    EXPECT_EQ(ask(peer, "Open", g_variant_new("(s)", "file:///x")).error, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(program.handed.size(), 2u);
}

TEST_F(HandOver, AQuittingProgramGivesBackWhatItHasNotTakenAndRefusesWhatComes) {
    Program program(running());
    GDBusConnection* peer = connect();
    program.takesAtOnce = true;
    ASSERT_EQ(ask(peer, "Open", opening({"file:///taken.epub", nullptr})).value, "(uint32 1,)");
    program.takesAtOnce = false;
    ASSERT_EQ(ask(peer, "Open", opening({"file:///asked-after.epub", nullptr})).value, "(uint32 2,)");
    ASSERT_EQ(ask(peer, "Open", opening({"file:///in-hand.epub", nullptr})).value, "(uint32 3,)");

    std::optional<Reply> awaited;
    g_dbus_connection_call(
        peer, programName, objectPath, interfaceName, "Await", g_variant_new("(u)", 2), nullptr, G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr,
        [](GObject* source, GAsyncResult* result, void* data) {
            GError* error = nullptr;
            if (GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error))
                g_variant_unref(value);
            const ust::Owned<char, g_free> name(error ? g_dbus_error_get_remote_error(error) : nullptr);
            static_cast<std::optional<Reply>*>(data)->emplace(Reply{.error = name ? name.get() : ""});
            if (error)
                g_error_free(error);
        },
        &awaited);
    runUntil([] { return false; }, limit);
    ASSERT_FALSE(awaited);

    program.receiver->refuse();
    // The one asked after hears at once, and so does every other that it had not taken.
    ASSERT_TRUE(runUntil([&] { return awaited.has_value(); }));
    EXPECT_EQ(awaited->error, quitting);
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 3)).error, quitting);
    // What it took before stays taken; what comes is refused, and never reaches the program.
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 1)).value, "()");
    EXPECT_EQ(ask(peer, "Open", opening({"file:///late.epub", nullptr})).error, quitting);
    EXPECT_EQ(program.handed.size(), 3u);
    // Taken after the quit began, as an import that ends as it is given up: it was given back already.
    for (const auto& taken : program.untaken)
        taken();
    EXPECT_EQ(ask(peer, "Await", g_variant_new("(u)", 3)).error, quitting);
}

TEST_F(HandOver, ABookThatTakesLongerThanTheBoundToBeAddedIsTakenNotReportedAsUnanswered) {
    Program program(running());
    auto started = start(connect(), {"file:///home/reader/large.pdf"});
    ASSERT_TRUE(runUntil([&] { return !program.untaken.empty(); }));
    EXPECT_THAT(program.handed, ElementsAre(ElementsAre("file:///home/reader/large.pdf")));
    EXPECT_THAT(program.folders, ElementsAre("/home/reader/Books"));
    runUntil([] { return false; }, 4 * limit);
    EXPECT_EQ(started.wait_for(0s), std::future_status::timeout);
    program.untaken.front()();
    EXPECT_EQ(resultOf(started), HandOverResult::Taken);
}

TEST_F(HandOver, AStartThatTheProgramNeverAnswersGivesUpAtTheBound) {
    // A program whose main loop is held: the bus reaches it, and it never answers.
    GMainContext* held = g_main_context_new();
    {
        Program program(running(), held);
        const auto began = Clock::now();
        auto started = start(connect(), {"file:///home/reader/patient.txt"});
        EXPECT_EQ(resultOf(started), HandOverResult::Unanswered);
        EXPECT_GE(Clock::now() - began, limit);
        EXPECT_LT(Clock::now() - began, 10 * limit);
        EXPECT_TRUE(program.handed.empty());
    }
    g_main_context_unref(held);
}

TEST_F(HandOver, StartsWhoseProgramStopsAnsweringOnceItHasTheirBooksInHandGiveUpAtTheBound) {
    Program program(running());
    // Two at once; a link named in bytes that are not UTF-8 comes too, escaped, as a D-Bus string must be text.
    std::future<HandOverResult> started[] = {
        start(connect(), {"file:///home/reader/held.txt", "https://example.org/caf\xe9"}),
        start(connect(), {"file:///home/reader/other.txt"})};
    ASSERT_TRUE(runUntil([&] { return program.untaken.size() == 2; }));
    EXPECT_THAT(program.handed,
                testing::UnorderedElementsAre(ElementsAre("file:///home/reader/held.txt", "https://example.org/caf%E9"),
                                              ElementsAre("file:///home/reader/other.txt")));
    // From here the program's main loop runs no more, as one that hangs or is stopped.
    const auto held = Clock::now();
    for (auto& each : started) {
        const bool ended = each.wait_until(held + 10 * limit) == std::future_status::ready;
        EXPECT_GE(Clock::now() - held, limit * 3 / 4);
        EXPECT_TRUE(ended);
    }
    // Where a start still waits, the program takes the books, so that it ends.
    for (const auto& taken : program.untaken)
        taken();
    for (auto& each : started)
        EXPECT_EQ(resultOf(each), HandOverResult::Unanswered);
}

TEST_F(HandOver, AStartWhoseProgramQuitsOrEndsBeforeTakingItsBooksBecomesTheProgram) {
    const struct {
        const char* what;
        /// What the program does once the start has come to it, before it ends.
        std::function<void(Program&)> then;
        std::size_t handed;
    } cases[] = {
        {"refused as the quit began", [](Program& program) { program.receiver->refuse(); }, 0},
        {"given back from its hand",
         [](Program& program) {
             ASSERT_TRUE(runUntil([&] { return !program.untaken.empty(); }));
             program.receiver->refuse();
         },
         1},
        {"ended with it in hand",
         [](Program& program) { ASSERT_TRUE(runUntil([&] { return !program.untaken.empty(); })); }, 1},
    };
    for (const auto& [what, then, handed] : cases) {
        SCOPED_TRACE(what);
        GDBusConnection* programBus = running();
        auto program = std::make_unique<Program>(programBus);
        if (handed == 0)
            then(*program);
        GDBusConnection* startBus = connect();
        // Longer than the program takes to end below.
        auto started = start(startBus, {"file:///home/reader/late.txt"}, 3s);
        if (handed != 0)
            then(*program);
        // Asked again while it quits.
        runUntil([] { return false; }, limit);
        EXPECT_EQ(program->handed.size(), handed);
        // Ended as a process does, without a word more.
        g_dbus_connection_close_sync(programBus, nullptr, nullptr);
        program.reset();
        EXPECT_EQ(resultOf(started), HandOverResult::ThisIsTheProgram);
        EXPECT_EQ(ownerOfTheName(startBus), g_dbus_connection_get_unique_name(startBus));
        g_dbus_connection_close_sync(startBus, nullptr, nullptr);
    }
}

TEST_F(HandOver, OfStartsThatFindNoProgramOneBecomesItAndTheOthersHandTheirBooksToIt) {
    // Each start takes hand-overs once it is the program, as the application does.
    std::vector<GDBusConnection*> buses;
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<std::future<HandOverResult>> started;
    for (const char* book : {"file:///a.epub", "file:///b.epub", "file:///c.epub"}) {
        buses.push_back(connect());
        programs.push_back(std::make_unique<Program>(buses.back()));
        programs.back()->takesAtOnce = true;
        started.push_back(start(buses.back(), {book}));
    }
    std::vector<HandOverResult> results;
    for (auto& result : started)
        results.push_back(resultOf(result));
    ASSERT_EQ(std::ranges::count(results, HandOverResult::ThisIsTheProgram), 1);
    EXPECT_EQ(std::ranges::count(results, HandOverResult::Taken), 2);
    const auto program = std::ranges::find(results, HandOverResult::ThisIsTheProgram) - results.begin();
    EXPECT_EQ(ownerOfTheName(buses[program]), g_dbus_connection_get_unique_name(buses[program]));
    EXPECT_EQ(programs[program]->handed.size(), 2u);
}

} // namespace
} // namespace lq
