#include "app/support/running_app.h"
#include "support/folders.h"
#include "support/goal.h"

#include <glibmm/miscutils.h>

namespace {

using test::RunningApp;

void fillLibrary(int books) {
    const std::filesystem::path library = Glib::get_user_data_dir() + "/lumenquill/Downloads";
    std::string records;
    for (int index = 0; index < books; ++index) {
        const std::string name = std::to_string(index);
        test::writeFile(library / name, "Text");
        records += "<book book_id='" + name + "' title='Volume " + name + "' format='text/plain' book_path='" + name +
                   "' added_to_db='" + std::to_string(1'600'000'000'000 + index) + "'/>";
    }
    test::writeFile(library / "localcontent.db3", "<db>" + records + "</db>");
}

void await(const RunningApp& app, const std::string& text) {
    if (!app.comesToShow(text))
        throw std::runtime_error("Never shown: " + text);
}

double secondsToShow(const std::string& text) {
    return bench::seconds([&] { await(RunningApp(), text); });
}

void visit(RunningApp& app, int times) {
    for (; times > 0; --times) {
        app.press("alt+Return");
        test::eventually([&] { return app.activeWindow().starts_with("Book Information"); });
        app.press("alt+Home");
        test::eventually([&] { return app.activeWindow().starts_with("My Books"); });
        await(app, "on this device");
    }
}

} // namespace

LQ_GOAL(MyBooks) {
    fillLibrary(0);
    const double empty = secondsToShow("Search My Books");
    fillLibrary(5000);
    goal.atMost("time until 5,000 books are listed against the start of an empty library",
                secondsToShow("on this device") / empty, 3);

    RunningApp app;
    await(app, "on this device");
    visit(app, 10);
    const double before = bench::residentBytes(app.pid());
    visit(app, 50);
    goal.atMost("memory after 50 more visits against before", bench::residentBytes(app.pid()) / before, 1.1);
}
