#include "shell/app_delegate.h"
#include "shell/second_start.h"

#include <glibmm/optioncontext.h>

#include <filesystem>
#include <iostream>
#include <list>

namespace {

/// An argument that names anything that exists is a book, also where its name begins as an option does ("-dash.txt",
/// "--help.txt"); the import tells the reader of one that is no file. Given by its full path, which begins with a
/// slash, neither the parser below nor the application's own takes it for an option, and a running program that it is
/// handed to opens the same file.
void takeFilesAsBooks(int argc, char** argv) {
    static std::list<std::string> paths;
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] != '-')
            continue;
        std::error_code error;
        if (std::filesystem::exists(argv[index], error))
            argv[index] = paths.emplace_back(std::filesystem::absolute(argv[index], error).string()).data();
    }
}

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
    takeFilesAsBooks(argc, argv);
    if (asksForVersion(argc, argv)) {
        std::cout << "Lumenquill " LQ_VERSION "\n";
        return EXIT_SUCCESS;
    }
    const Glib::RefPtr<lq::LQAppDelegate> application(new lq::LQAppDelegate);
    switch (lq::handedToRunningProgram(G_APPLICATION(application->gobj()), argc, argv)) {
    case lq::HandOverResult::Taken:
        return EXIT_SUCCESS;
    case lq::HandOverResult::Unanswered:
        return EXIT_FAILURE;
    case lq::HandOverResult::ThisIsTheProgram:
        break;
    }
    return application->run(argc, argv);
}
