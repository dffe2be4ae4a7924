/// A host that shows the engine's pages in a real web view, as the application does. It needs a display.
#pragma once

#include "engine/support/page_host.h"

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace test {

class WebPage : public PageHost {
public:
    WebPage();
    ~WebPage() override;

    /// Lays the book out, and waits until its page has reported that it is ready.
    void show(int layout = layout_Automatic, bool screenReaderRunning = false);
    /// Does what turns the page, and waits likewise.
    void turnPage(const std::function<void()>& action);
    /// Gives the view this width, in the page's pixels, and waits until the page has it and has drawn it.
    bool resize(int width);

    /// The value of a script as a text. A script that throws gives its error.
    std::string evaluate(const std::string& script);
    /// The value of a script that gives a number. Throws where it gives none, with the script and what it gave.
    double number(const std::string& script);
    /// Each runs the event loop until the condition holds, and is false when that takes too long.
    bool waitFor(const std::function<bool()>& condition);
    bool becomes(const std::string& condition);
    bool sends(const Texts& command);

    /// The real pointer and keyboard. `element` is a script that gives one, and `key` is an X key name.
    void click(const std::string& element, int button = 1);
    void clickAt(double x, double y, int button = 1);
    void drag(double x, double y, double dx, double dy);
    void press(const std::string& key);

    /// What the page has sent. Those that the application would refuse are not run.
    std::vector<Texts> commands;
    /// Commands are run unless this is cleared.
    bool runsCommands = true;
    /// The page's uncaught errors. Any that are left at the end fail the test.
    Texts scriptErrors;

private:
    void onLoad(const std::string& guid) override;
    void onCall(const Texts& call) override;
    void onMessage(const Texts& texts);
    /// Runs the task on the test's thread.
    void later(std::function<void()> task);
    void xdotool(const std::string& arguments);
    std::string pointerTo(double x, double y) const;

    GtkWidget* window_;
    GtkWidget* view_;
    int readyCount_ = 0;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace test
