#include "shell/app_delegate.h"

#include <glibmm/optioncontext.h>

#include <iostream>

namespace {

/// Comes before the application object, which cannot be made without a display. `--help` prints and exits here.
bool asksForVersion(int& argc, char**& argv) {
    gboolean asked = false;
    const GOptionEntry entries[] = {{"version", '\0', 0, G_OPTION_ARG_NONE, &asked, "Show the version and exit"}, {}};
    Glib::OptionContext context("[BOOK]");
    context.set_ignore_unknown_options();
    g_option_context_add_main_entries(context.gobj(), entries, nullptr);
    return g_option_context_parse(context.gobj(), &argc, &argv, nullptr) && asked;
}

} // namespace

int main(int argc, char** argv) {
    if (asksForVersion(argc, argv)) {
        std::cout << "Lumenquill " LQ_VERSION "\n";
        return EXIT_SUCCESS;
    }
    const Glib::RefPtr<lq::LQAppDelegate> application(new lq::LQAppDelegate);
    return application->run(argc, argv);
}
