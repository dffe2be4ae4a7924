/// Shows generated pages. It never navigates away, and loads nothing but the application's own resources. It belongs
/// to the main thread.
#pragma once

#include <gtkmm/widget.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lq {

class WebView {
public:
    /// A page's relative addresses name files in `resources`.
    explicit WebView(const std::filesystem::path& resources);
    ~WebView();

    Gtk::Widget& widget();

    void load(std::string html);
    /// Starts the process that shows pages, as the first page is being made: that page then need not wait for it.
    void prepare();

    /// Scripts wait for a page that is still loading, and are dropped with the page they were meant for. `done` gets a
    /// result that is a text, and is not called otherwise.
    void evaluate(std::string script, std::function<void(const std::string&)> done = {});

    /// Keys that come for the page from now on wait, in their order, until `releaseKeys`, or until `patience` has
    /// passed since the page that is loading, if any, has loaded: for a page that is still putting the reader's place
    /// in order, where they would act elsewhere. The focus that leaves the view releases them, and those that come
    /// once it is back wait again until `releaseKeys`, with the same patience, as for a place chosen in a window over
    /// the page. The patience runs only while the keys can come.
    void holdKeys(std::chrono::milliseconds patience);
    void releaseKeys();
    /// The page refused the last `presses` keys that it was given, which came before it knew that the keys were held:
    /// they are given again, with the keys that followed them, first among those held, or now if none are.
    void giveKeysAgain(unsigned presses);

    /// Runs at the end of every page loaded from now on.
    void addUserScript(const std::string& source);

    void setCaretBrowsing(bool on);
    void setScrollingEnabled(bool on);
    /// Whether each page loaded from now on replaces the last one together with its process, as a screen reader
    /// needs: it hears of the new page at once, and not after every object of the old one has been taken away.
    void setFreshProcessPerPage(bool on);
    /// What shows until a page has been drawn.
    void setBackground(const Gdk::RGBA& colour);

    /// An entry for the context menu of selected text; an empty title removes it.
    void setSelectionAction(std::string title, std::function<void()> action);

    /// The page posted an array of texts to `webkit.messageHandlers.engine`. Messages of any other shape are dropped.
    sigc::signal<void(const std::vector<std::string>&)> messageReceived;
    sigc::signal<void()> pageLoaded;
    sigc::signal<void()> contextMenuWillShow;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

/// The text as a quoted script literal.
std::string scriptString(std::string_view text);

} // namespace lq
