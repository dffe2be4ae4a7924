#include "library/manage_libraries_screen.h"

#include "library/bookshelf_module.h"
#include "library/legimus_intro_view.h"
#include "library/library_routes.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/widgets.h"

#include <datasync/datasync.h>

#include <algorithm>

namespace lq {
namespace {

constexpr int bannerWidth = 160;
constexpr int rowHeight = 48;

bool haveSameIds(const Libraries& some, const Libraries& others) {
    return std::ranges::is_permutation(some, others, {}, &LQContentProviderWrap::id, &LQContentProviderWrap::id);
}

} // namespace

LQManageLibrariesVC::LQManageLibrariesVC() {
    setNavigationTittle(LocalizedString("leftMenu-manage_libraries"));
    if (std::string_view(g_get_language_names()[0]).starts_with("sv"))
        pack_start(*Gtk::make_managed<LQLegimusIntroView>(), Gtk::PACK_SHRINK);
    buildTable();
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(table_);
    placeholder_.setTitle(LocalizedString("manageLibraries-no_list_title"), "network-offline-symbolic",
                          LocalizedString("manageLibraries-no_list_msg"));
    pack_start(scroller_);
    pack_start(placeholder_);
}

void LQManageLibrariesVC::buildTable() {
    Gtk::TreeModelColumnRecord columns;
    columns.add(enabledColumn_);
    columns.add(nameColumn_);
    columns.add(bannerColumn_);
    rows_ = Gtk::ListStore::create(columns);
    table_.set_model(rows_);

    auto& toggle = *Gtk::make_managed<Gtk::CellRendererToggle>();
    // The switch is as large as a letter of the text (style.css), and its cell has room for it, which is a line's
    // height: in the largest text on a small screen, a cell half as wide again as that left the names so little room
    // that the table stood wider than the screen, the switch off its edge and each name broken after a letter or two.
    table_.get_style_context()->add_class("libraries");
    const int switchRoom = std::max(rowHeight, lineHeightOf(table_));
    toggle.set_fixed_size(switchRoom, switchRoom);
    // A switch that took the focus would be ringed alone, and the row not at all: a click on it reaches the row.
    toggle.property_mode() = Gtk::CELL_RENDERER_MODE_INERT;
    table_.append_column("", toggle);
    table_.get_column(0)->add_attribute(toggle.property_active(), enabledColumn_);
    table_.append_column("", nameColumn_);
    Gtk::TreeViewColumn& names = *table_.get_column(1);
    names.set_expand();
    nameWrapping_.emplace(table_, names, *static_cast<Gtk::CellRendererText*>(names.get_first_cell()));
    // Broken within it, a name's word reads as two ("To-wn Library"): it is drawn as small as keeps it whole.
    nameWrapping_->keepWordsWholeInEachRow();
    table_.append_column("", bannerColumn_);

    table_.set_headers_visible(false);
    table_.set_search_column(nameColumn_);
    table_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_HORIZONTAL);
    table_.set_activate_on_single_click();
    table_.signal_row_activated().connect([this](const Gtk::TreePath& path, Gtk::TreeViewColumn* column) {
        if (column == table_.get_column(0))
            cellSwitched(path);
        else
            showLibraryDetails(libraries_.at(path.front()));
    });
    table_.signal_key_press_event().connect(sigc::mem_fun(*this, &LQManageLibrariesVC::onKey), false);
    setAccessibleName(table_, navigationTittle());
    table_.get_accessible()->set_description(LocalizedString("manageLibraries-acc_library_cell"));
}

void LQManageLibrariesVC::viewWillAppear() {
    observe(LQBookShelfModule::instance().updateLibrariesSignal, [this] { reload(); });
    reload();
}

void LQManageLibrariesVC::viewDidAppear() {
    if (libraries_.empty())
        placeholder_.focus();
    else
        table_.grab_focus();
}

void LQManageLibrariesVC::reload() {
    // Switching a library changes the order, but rows must not move under the reader's hand.
    Libraries libraries = LQBookShelfModule::instance().getAllBooksLibraries();
    const bool changed = !haveSameIds(libraries, libraries_);
    if (changed)
        listLibraries(std::move(libraries));
    // A switch set anew, even to what it shows, would be heard as "checked" alone.
    for (std::size_t row = 0; row < libraries_.size(); ++row) {
        Gtk::TreeRow shown = rows_->children()[row];
        if (shown[enabledColumn_] != libraries_[row]->isUserLibrary())
            shown[enabledColumn_] = libraries_[row]->isUserLibrary();
    }
    // A list that comes while the reader is in another part of the window leaves the focus there.
    const bool takesTheFocus = changed && placeholder_.mayTakeTheFocusFrom(scroller_);
    placeholder_.standInFor(scroller_, libraries_.empty(), [this] { table_.grab_focus(); });
    if (takesTheFocus)
        viewDidAppear();
}

void LQManageLibrariesVC::listLibraries(Libraries libraries) {
    libraries_ = std::move(libraries);
    listing_.notify_callbacks();
    rows_->clear();
    // Until a banner comes there is no column for them, which a screen reader would call "image" on every row.
    Gtk::TreeViewColumn& banners = *table_.get_column(2);
    banners.set_visible(false);
    for (const LibraryPtr& library : libraries_) {
        const Gtk::TreeRow row = *rows_->append();
        row[enabledColumn_] = library->isUserLibrary();
        row[nameColumn_] = library->name;
        loadBanner(library->categories.renderInfo.value("guide_banner_image"), bannerWidth, rowHeight,
                   sigc::track_obj(
                       [this, row, &banners](const Picture& banner) {
                           row[bannerColumn_] = banner;
                           banners.set_visible();
                       },
                       listing_));
    }
    table_.set_cursor(Gtk::TreePath("0"));
}

void LQManageLibrariesVC::cellSwitched(const Gtk::TreePath& path) {
    const LibraryPtr library = libraries_.at(path.front());
    if (library->isUserLibrary())
        datasync_lumenquill_disableProvider(library->id.c_str());
    else
        datasync_lumenquill_enableProvider(library->id.c_str());
    reload();
}

bool LQManageLibrariesVC::onKey(GdkEventKey* event) {
    const Gtk::TreeIter row = table_.get_selection()->get_selected();
    if (!row)
        return false;
    if (event->keyval == GDK_KEY_space)
        cellSwitched(rows_->get_path(row));
    else if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)
        showLibraryDetails(libraries_.at(rows_->get_path(row).front()));
    else
        return false;
    return true;
}

} // namespace lq
