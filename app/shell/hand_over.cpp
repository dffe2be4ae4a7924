#include "shell/hand_over.h"

#include <ust/gobject_ptr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lq {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char objectPath[] = "/org/lumenquill/Lumenquill";
constexpr char interfaceName[] = "org.lumenquill.Lumenquill.HandOver";
constexpr char quittingError[] = "org.lumenquill.Lumenquill.Error.Quitting";
constexpr char interfaceXml[] = "<node><interface name='org.lumenquill.Lumenquill.HandOver'><method name='Open'>"
                                "<arg type='as' name='uris' direction='in'/>"
                                "<arg type='a{sv}' name='platform_data' direction='in'/>"
                                "</method></interface></node>";
/// Longer than a book takes to be added in the common case, and than a quitting program takes to end.
constexpr auto handOverLimit = 20s;
constexpr auto ownerPollInterval = 20ms;

struct Receiver {
    GApplication* application = nullptr;
    WhenTaken whenTaken;
    bool refusing = false;
    /// The hand-overs that are answered once their books are taken, each by a number of its own.
    std::list<std::pair<unsigned, GDBusMethodInvocation*>> waiting;
    unsigned lastNumber = 0;
};

Receiver& receiver() {
    static Receiver state;
    return state;
}

/// Takes the invocation's reference, as every answer does.
void giveBack(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, quittingError, "Lumenquill is quitting");
}

void take(GDBusMethodInvocation* invocation, GVariant* parameters) {
    Receiver& state = receiver();
    if (state.refusing)
        return giveBack(invocation);
    GVariantIter* uris = nullptr;
    GVariant* platformData = nullptr;
    g_variant_get(parameters, "(as@a{sv})", &uris, &platformData);
    const ust::Owned<GVariant, g_variant_unref> platform(platformData);
    std::vector<ust::GObjectPtr<GFile>> files;
    for (const char* uri = nullptr; g_variant_iter_next(uris, "&s", &uri);)
        files.emplace_back(g_file_new_for_uri(uri));
    g_variant_iter_free(uris);
    // As the application's own hand-over does, so that the window that comes takes the keyboard from the start that
    // asked for it, and that start's notice on the desktop ends.
    GApplicationClass* kind = G_APPLICATION_GET_CLASS(state.application);
    kind->before_emit(state.application, platform.get());
    if (files.empty()) {
        g_application_activate(state.application);
    } else {
        std::vector<GFile*> opened;
        for (const ust::GObjectPtr<GFile>& file : files)
            opened.push_back(file.get());
        g_application_open(state.application, opened.data(), static_cast<int>(opened.size()), "");
    }
    kind->after_emit(state.application, platform.get());
    const unsigned number = ++state.lastNumber;
    state.waiting.emplace_back(number, invocation);
    state.whenTaken([number] {
        auto& waiting = receiver().waiting;
        const auto found = std::ranges::find(waiting, number, &std::pair<unsigned, GDBusMethodInvocation*>::first);
        if (found == waiting.end())
            return;
        g_dbus_method_invocation_return_value(found->second, nullptr);
        waiting.erase(found);
    });
}

bool remoteErrorIs(const GError* error, std::initializer_list<const char*> names) {
    if (!g_dbus_error_is_remote_error(error))
        return false;
    const ust::Owned<char, g_free> remote(g_dbus_error_get_remote_error(error));
    return std::ranges::any_of(names, [&](const char* name) { return std::string_view(remote.get()) == name; });
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 1));
}

/// Whether the name has no owner on the bus before the deadline.
bool comesFree(GDBusConnection* bus, const char* name, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        const ust::Owned<GVariant, g_variant_unref> owned(
            g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
                                        G_DBUS_CALL_FLAGS_NONE, millisecondsUntil(deadline), nullptr, nullptr));
        gboolean hasOwner = true;
        if (owned)
            g_variant_get(owned.get(), "(b)", &hasOwner);
        if (!hasOwner)
            return true;
        std::this_thread::sleep_for(ownerPollInterval);
    }
    return false;
}

} // namespace

void receiveHandOvers(GApplication* application, WhenTaken whenTaken) {
    Receiver& state = receiver();
    state.application = application;
    state.whenTaken = std::move(whenTaken);
    // Held for the life of the program: the last reference would close the connection, and this with it.
    static GDBusConnection* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(interfaceXml, nullptr) : nullptr;
    if (!node)
        return;
    static const GDBusInterfaceVTable calls{
        .method_call = [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                          GDBusMethodInvocation* invocation, void*) { take(invocation, parameters); }};
    g_dbus_connection_register_object(bus, objectPath, node->interfaces[0], &calls, nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

void refuseHandOvers() {
    Receiver& state = receiver();
    state.refusing = true;
    for (const auto& [number, invocation] : std::exchange(state.waiting, {}))
        giveBack(invocation);
}

HandOverResult handedToRunningProgram(GApplication* application, int argc, char** argv) {
    // Options are the application's own to read, as `--help`.
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] == '-')
            return HandOverResult::ThisIsTheProgram;
    }
    const ust::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus)
        return HandOverResult::ThisIsTheProgram;
    const char* const name = g_application_get_application_id(application);

    // As the application hands them over itself: a file named relative to where this start runs, a link as it is.
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
    std::string named;
    for (int index = 1; index < argc; ++index) {
        const ust::GObjectPtr<GFile> file(g_file_new_for_commandline_arg(argv[index]));
        const ust::Owned<char, g_free> uri(g_file_get_uri(file.get()));
        g_variant_builder_add(&uris, "s", uri.get());
        named += std::string(named.empty() ? "" : ", ") + argv[index];
    }
    GVariantBuilder platform;
    g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
    const ust::Owned<char, g_free> folder(g_get_current_dir());
    g_variant_builder_add(&platform, "{sv}", "cwd", g_variant_new_bytestring(folder.get()));
    G_APPLICATION_GET_CLASS(application)->add_platform_data(application, &platform);
    const ust::Owned<GVariant, g_variant_unref> parameters(
        g_variant_ref_sink(g_variant_new("(asa{sv})", &uris, &platform)));

    const Clock::time_point deadline = Clock::now() + handOverLimit;
    while (true) {
        GError* failure = nullptr;
        const ust::Owned<GVariant, g_variant_unref> answer(g_dbus_connection_call_sync(
            bus.get(), name, objectPath, interfaceName, "Open", parameters.get(), nullptr,
            G_DBUS_CALL_FLAGS_NO_AUTO_START, millisecondsUntil(deadline), nullptr, &failure));
        const ust::Owned<GError, g_error_free> error(failure);
        if (answer)
            return HandOverResult::Taken;
        // None runs, or the one that ran has just ended.
        if (remoteErrorIs(error.get(),
                          {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner"}))
            return HandOverResult::ThisIsTheProgram;
        // A program that takes hand-overs only as the application does by itself: the application hands them over.
        if (remoteErrorIs(error.get(),
                          {"org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
                           "org.freedesktop.DBus.Error.UnknownInterface"}))
            return HandOverResult::ThisIsTheProgram;
        // Given back, or the program ended before it could answer: it is quitting, and this start takes its place.
        const bool quitting = remoteErrorIs(error.get(), {quittingError, "org.freedesktop.DBus.Error.NoReply"}) &&
                              Clock::now() < deadline;
        if (!quitting || !comesFree(bus.get(), name, deadline)) {
            std::fprintf(stderr, "Lumenquill is running, but it did not say within %lld seconds that it took: %s\n",
                         static_cast<long long>(handOverLimit.count()), named.empty() ? "a window" : named.c_str());
            return HandOverResult::Unanswered;
        }
    }
}

} // namespace lq
