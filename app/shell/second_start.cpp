#include "shell/second_start.h"

#include <ust/gobject_ptr.h>

#include <cstdio>
#include <memory>

namespace lq {

HandOverResult handedToRunningProgram(GApplication* application, int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] == '-')
            return HandOverResult::ThisIsTheProgram;
    }
    // The connection that the application registers on, and that the receiver of hand-overs holds for the life of the
    // program, so that a name taken here is the application's.
    const ust::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus)
        return HandOverResult::ThisIsTheProgram;

    // As the application hands them over itself: a file named relative to where this start runs, a link as it is.
    std::vector<std::string> uris;
    std::string named;
    for (int index = 1; index < argc; ++index) {
        const ust::GObjectPtr<GFile> file(g_file_new_for_commandline_arg(argv[index]));
        const ust::Owned<char, g_free> uri(g_file_get_uri(file.get()));
        uris.emplace_back(uri.get());
        named += std::string(named.empty() ? "" : ", ") + argv[index];
    }
    GVariantBuilder platform;
    g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
    const ust::Owned<char, g_free> folder(g_get_current_dir());
    g_variant_builder_add(&platform, "{sv}", "cwd", g_variant_new_bytestring(folder.get()));
    G_APPLICATION_GET_CLASS(application)->add_platform_data(application, &platform);

    const HandOverResult result = handOver(bus.get(), g_application_get_application_id(application), uris,
                                           g_variant_builder_end(&platform), handOverLimit);
    if (result == HandOverResult::Unanswered)
        std::fprintf(stderr, "Lumenquill is running, but it did not say within %lld seconds that it took: %s\n",
                     static_cast<long long>(handOverLimit.count()), named.empty() ? "a window" : named.c_str());
    return result;
}

} // namespace lq
