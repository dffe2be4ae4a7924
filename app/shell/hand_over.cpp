#include "shell/hand_over.h"

#include <lq/percent_escape.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace lq {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char objectPath[] = "/org/lumenquill/Lumenquill";
constexpr char interfaceName[] = "org.lumenquill.Lumenquill.HandOver";
constexpr char quittingError[] = "org.lumenquill.Lumenquill.Error.Quitting";
constexpr char unknownError[] = "org.lumenquill.Lumenquill.Error.UnknownHandOver";
/// `Open` answers with the number of the hand-over once the program has it in hand; `Await` of that number answers
/// once the program has taken it, or with the error `Quitting` where it gave it back.
constexpr char interfaceXml[] = "<node><interface name='org.lumenquill.Lumenquill.HandOver'>"
                                "<method name='Open'>"
                                "<arg type='as' name='uris' direction='in'/>"
                                "<arg type='a{sv}' name='platform_data' direction='in'/>"
                                "<arg type='u' name='hand_over' direction='out'/>"
                                "</method>"
                                "<method name='Await'><arg type='u' name='hand_over' direction='in'/></method>"
                                "</interface></node>";
/// How often a second start asks a program that is quitting again, until it has ended.
constexpr auto retryInterval = 20ms;

/// Takes the invocation's reference, as every answer does.
void giveBack(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, quittingError, "Lumenquill is quitting");
}

bool remoteErrorIs(const GError* error, std::initializer_list<const char*> names) {
    if (!error || !g_dbus_error_is_remote_error(error))
        return false;
    const ust::Owned<char, g_free> remote(g_dbus_error_get_remote_error(error));
    return std::ranges::any_of(names, [&](const char* name) { return std::string_view(remote.get()) == name; });
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 1, G_MAXINT - 1));
}

/// Calls a method of the hand-over at `destination`. The answer, of the type given, and the name of who gave it.
struct Answer {
    ust::Owned<GVariant, g_variant_unref> value;
    std::string from;
    ust::Owned<GError, g_error_free> error;
};

Answer call(GDBusConnection* bus, const char* destination, const char* method, GVariant* parameters,
            const char* replyType, int timeout) {
    const ust::GObjectPtr<GDBusMessage> message(
        g_dbus_message_new_method_call(destination, objectPath, interfaceName, method));
    g_dbus_message_set_body(message.get(), parameters);
    g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
    GError* failure = nullptr;
    const ust::GObjectPtr<GDBusMessage> reply(g_dbus_connection_send_message_with_reply_sync(
        bus, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout, nullptr, nullptr, &failure));
    Answer answer;
    if (!reply || g_dbus_message_to_gerror(reply.get(), &failure)) {
        answer.error.reset(failure);
        return answer;
    }
    const char* from = g_dbus_message_get_sender(reply.get());
    answer.from = from ? from : "";
    GVariant* body = g_dbus_message_get_body(reply.get());
    answer.value.reset(body ? g_variant_ref(body) : g_variant_ref_sink(g_variant_new_tuple(nullptr, 0)));
    if (!g_variant_is_of_type(answer.value.get(), G_VARIANT_TYPE(replyType))) {
        answer.error.reset(g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "An answer of type %s to %s",
                                       g_variant_get_type_string(answer.value.get()), method));
        answer.value.reset();
    }
    return answer;
}

enum class Claim { Taken, HeldByAnother, Refused };

/// Takes the name where none holds it, in one step with the bus, so that of two starts that find it free only one
/// becomes the program. The application's own registration then finds it held by its own connection.
Claim claim(GDBusConnection* bus, const char* name) {
    constexpr guint32 primaryOwner = 1;
    constexpr guint32 exists = 3;
    constexpr guint32 alreadyOwner = 4;
    const ust::Owned<GVariant, g_variant_unref> reply(
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    guint32 answer = 0;
    if (reply)
        g_variant_get(reply.get(), "(u)", &answer);
    if (answer == primaryOwner || answer == alreadyOwner)
        return Claim::Taken;
    return answer == exists ? Claim::HeldByAnother : Claim::Refused;
}

enum class Awaited { Taken, GivenBack, Unanswered };

/// One `Await` on its way, and the wait that it belongs to.
struct Asking {
    struct Wait* wait;
    int number;
};

/// A second start's wait for the program to take what it handed over.
struct Wait {
    /// The number of the last asking, and how many are on their way.
    int asked = 0;
    int unanswered = 0;
    /// The program answered since this was last looked at.
    bool heard = false;
    std::optional<Awaited> result;

    static void answered(GObject* source, GAsyncResult* outcome, void* data) {
        const std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
        Wait& wait = *asking->wait;
        --wait.unanswered;
        GError* failure = nullptr;
        const ust::Owned<GVariant, g_variant_unref> value(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), outcome, &failure));
        const ust::Owned<GError, g_error_free> error(failure);
        if (wait.result || g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            return;
        if (value)
            wait.result = Awaited::Taken;
        else if (remoteErrorIs(failure, {quittingError, "org.freedesktop.DBus.Error.NoReply",
                                         "org.freedesktop.DBus.Error.ServiceUnknown"}))
            // Given back, or that program ended before it took them.
            wait.result = Awaited::GivenBack;
        else if (asking->number < wait.asked && remoteErrorIs(failure, {unknownError}))
            // Answered as a later asking came: the program lives.
            wait.heard = true;
        else
            wait.result = Awaited::Unanswered;
    }
};

/// Waits for `program` to take hand-over `number`, which may take as long as a book takes to be added, as long as the
/// program shows that it lives: it is asked again whenever a quarter of `limit` has passed, and a program that lives
/// answers the earlier asking as the later one comes. One that answers nothing for `limit` is held, or stopped.
Awaited awaitTaken(GDBusConnection* bus, const char* program, guint32 number, std::chrono::milliseconds limit) {
    GMainContext* const context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const ust::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Wait wait;
    const auto ask = [&] {
        ++wait.unanswered;
        g_dbus_connection_call(bus, program, objectPath, interfaceName, "Await", g_variant_new("(u)", number),
                               G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, cancellable.get(),
                               &Wait::answered, new Asking{&wait, ++wait.asked});
    };
    const auto again = std::max<std::chrono::milliseconds>(limit / 4, 1ms);
    Clock::time_point heardBy = Clock::now() + limit;
    Clock::time_point nextAsking = Clock::now();
    while (!wait.result) {
        if (std::exchange(wait.heard, false))
            heardBy = Clock::now() + limit;
        if (Clock::now() >= heardBy) {
            wait.result = Awaited::Unanswered;
            break;
        }
        if (Clock::now() >= nextAsking) {
            ask();
            nextAsking = Clock::now() + again;
        }
        GSource* const tick = g_timeout_source_new(
            static_cast<guint>(std::min(millisecondsUntil(nextAsking), millisecondsUntil(heardBy))));
        g_source_set_callback(
            tick, [](void*) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, context);
        g_main_context_iteration(context, true);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
    // The askings still on their way end here, each with its own answer.
    g_cancellable_cancel(cancellable.get());
    while (wait.unanswered > 0)
        g_main_context_iteration(context, true);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return *wait.result;
}

/// A D-Bus string is UTF-8; a link named in other bytes, as a file manager may give one, is handed over with those
/// bytes escaped, as a URI may carry them.
std::string asText(const std::string& uri) {
    if (g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr))
        return uri;
    return lq::percentEscaped(uri, [](unsigned char byte) { return byte < 0x80; });
}

} // namespace

struct HandOverReceiver::State : std::enable_shared_from_this<State> {
    HandedOver open;
    WhenTaken whenTaken;
    bool refusing = false;
    guint32 lastNumber = 0;
    struct HandedOverOnce {
        bool taken = false;
        /// The `Await` that its answer is for.
        GDBusMethodInvocation* awaiting = nullptr;
    };
    /// What is in hand, and what was taken and not yet asked after, by number.
    std::map<guint32, HandedOverOnce> handed;

    void receive(GVariant* parameters, GDBusMethodInvocation* invocation) {
        if (refusing)
            return giveBack(invocation);
        const char** uris = nullptr;
        GVariant* platformData = nullptr;
        g_variant_get(parameters, "(^a&s@a{sv})", &uris, &platformData);
        const ust::Owned<GVariant, g_variant_unref> platform(platformData);
        std::vector<std::string> links;
        for (const char** uri = uris; *uri; ++uri)
            links.emplace_back(*uri);
        g_free(uris);
        open(links, platform.get());
        const guint32 number = ++lastNumber;
        handed[number] = {};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", number));
        whenTaken([kept = weak_from_this(), number] {
            if (const std::shared_ptr<State> state = kept.lock())
                state->take(number);
        });
    }

    void take(guint32 number) {
        const auto found = handed.find(number);
        if (found == handed.end())
            return;
        if (!found->second.awaiting) {
            found->second.taken = true;
            return;
        }
        g_dbus_method_invocation_return_value(found->second.awaiting, nullptr);
        handed.erase(found);
    }

    void await(GVariant* parameters, GDBusMethodInvocation* invocation) {
        guint32 number = 0;
        g_variant_get(parameters, "(u)", &number);
        const auto found = handed.find(number);
        if (found != handed.end() && found->second.taken) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
            handed.erase(found);
        } else if (refusing) {
            giveBack(invocation);
        } else if (found == handed.end()) {
            g_dbus_method_invocation_return_dbus_error(invocation, unknownError, "No such hand-over");
        } else {
            // Asked again: the answer goes to the last asking.
            if (GDBusMethodInvocation* earlier = std::exchange(found->second.awaiting, invocation))
                g_dbus_method_invocation_return_dbus_error(earlier, unknownError, "Asked again");
        }
    }

    void refuse() {
        refusing = true;
        for (auto held = handed.begin(); held != handed.end();) {
            if (held->second.taken) {
                ++held;
                continue;
            }
            if (held->second.awaiting)
                giveBack(held->second.awaiting);
            held = handed.erase(held);
        }
    }
};

HandOverReceiver::HandOverReceiver(GDBusConnection* bus, HandedOver open, WhenTaken whenTaken)
    : state_(std::make_shared<State>()), bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr) {
    state_->open = std::move(open);
    state_->whenTaken = std::move(whenTaken);
    GDBusNodeInfo* node = bus_ ? g_dbus_node_info_new_for_xml(interfaceXml, nullptr) : nullptr;
    if (!node)
        return;
    static const GDBusInterfaceVTable calls{.method_call = [](GDBusConnection*, const char*, const char*, const char*,
                                                              const char* method, GVariant* parameters,
                                                              GDBusMethodInvocation* invocation, void* state) {
        if (std::string_view(method) == "Open")
            static_cast<State*>(state)->receive(parameters, invocation);
        else
            static_cast<State*>(state)->await(parameters, invocation);
    }};
    registration_ = g_dbus_connection_register_object(bus_, objectPath, node->interfaces[0], &calls, state_.get(),
                                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

HandOverReceiver::~HandOverReceiver() {
    refuse();
    if (registration_ != 0)
        g_dbus_connection_unregister_object(bus_, registration_);
    if (bus_)
        g_object_unref(bus_);
}

void HandOverReceiver::refuse() {
    state_->refuse();
}

HandOverResult handOver(GDBusConnection* bus, const char* name, const std::vector<std::string>& uris,
                        GVariant* platformData, std::chrono::milliseconds limit) {
    GVariantBuilder links;
    g_variant_builder_init(&links, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& uri : uris)
        g_variant_builder_add(&links, "s", asText(uri).c_str());
    const ust::Owned<GVariant, g_variant_unref> parameters(
        g_variant_ref_sink(g_variant_new("(as@a{sv})", &links, platformData)));

    Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        switch (claim(bus, name)) {
        case Claim::Taken:
            return HandOverResult::ThisIsTheProgram;
        case Claim::Refused:
            // The application registers by itself, and says what the bus would not let it do.
            return HandOverResult::ThisIsTheProgram;
        case Claim::HeldByAnother:
            break;
        }
        const Answer inHand = call(bus, name, "Open", parameters.get(), "(u)", millisecondsUntil(deadline));
        if (inHand.value) {
            guint32 number = 0;
            g_variant_get(inHand.value.get(), "(u)", &number);
            // Asked of that program alone.
            const char* program = inHand.from.empty() ? name : inHand.from.c_str();
            switch (awaitTaken(bus, program, number, limit)) {
            case Awaited::Taken:
                return HandOverResult::Taken;
            case Awaited::Unanswered:
                return HandOverResult::Unanswered;
            case Awaited::GivenBack:
                // The next one that holds the name takes them.
                deadline = Clock::now() + limit;
                continue;
            }
        }
        // The one that held the name has just ended: the next turn takes it.
        if (remoteErrorIs(inHand.error.get(),
                          {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
                           "org.freedesktop.DBus.Error.NoReply"}))
            continue;
        // A program that takes hand-overs only as the application does by itself: the application hands them over.
        if (remoteErrorIs(inHand.error.get(),
                          {"org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
                           "org.freedesktop.DBus.Error.UnknownInterface"}))
            return HandOverResult::ThisIsTheProgram;
        if (!remoteErrorIs(inHand.error.get(), {quittingError}))
            return HandOverResult::Unanswered;
        // Quitting: asked again until it has ended.
        std::this_thread::sleep_for(retryInterval);
    }
    return HandOverResult::Unanswered;
}

} // namespace lq
