/// Lets the reader choose which libraries the side menu offers. Space switches a library, and Enter tells about it.
#pragma once

#include "library/banner.h"
#include "shell/narrow_wrapping.h"
#include "shell/placeholder_view.h"
#include "shell/waiting_screen.h"

#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

namespace lq {

class LQManageLibrariesVC final : public WaitingScreen {
public:
    LQManageLibrariesVC();

    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    void buildTable();
    void reload();
    void listLibraries(Libraries libraries);
    void cellSwitched(const Gtk::TreePath& path);
    bool onKey(GdkEventKey* event);

    Libraries libraries_;
    Gtk::TreeModelColumn<bool> enabledColumn_;
    Gtk::TreeModelColumn<Glib::ustring> nameColumn_;
    Gtk::TreeModelColumn<Picture> bannerColumn_;
    Glib::RefPtr<Gtk::ListStore> rows_;
    /// The banners that are on their way belong to the present rows.
    sigc::trackable listing_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView table_;
    std::optional<NarrowWrapping> nameWrapping_;
    LQPlaceHolderView placeholder_;
};

} // namespace lq
