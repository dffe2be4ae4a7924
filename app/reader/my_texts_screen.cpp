#include "reader/my_texts_screen.h"

#include "account/identity.h"
#include "reader/pasted_text.h"
#include "reader/reader_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <gtkmm/clipboard.h>
#include <gtkmm/progressbar.h>

namespace lq {
namespace {

void askForTitle(const std::string& proposal, std::function<void(const std::string&)> entered) {
    LQAlert::prompt({.title = LocalizedString("myClipboardText-new_msg"),
                     .fieldName = LocalizedString("myClipboardText-title"),
                     .text = proposal},
                    std::move(entered));
}

Gtk::Label& lineOfText(const std::string& text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text, Gtk::ALIGN_START);
    label.set_ellipsize(Pango::ELLIPSIZE_END);
    return label;
}

} // namespace

LQMyTextsVC::LQMyTextsVC() {
    setNavigationTittle(LocalizedString("leftMenu-my_texts"));
    addRightItem(iconButton("list-add-symbolic", "myClipboardText-add_text_button", [this] { insertNewText(); }));
    if (MyTextsModel::isSynchronised())
        addRightItem(
            iconButton("view-refresh-symbolic", "myClipboardText-fetching_texts", [this] { model_.syncList(); }));

    setAccessibleName(list_, navigationTittle());
    selectWithFocus(list_);
    list_.signal_row_activated().connect(
        [this](Gtk::ListBoxRow* row) { model_.open(dataSource_.at(row->get_index()), showReader); });
    list_.signal_popup_menu().connect([this] { return showContextMenu(list_.get_selected_row()); });
    list_.signal_button_press_event().connect([this](GdkEventButton* event) {
        return event->button == GDK_BUTTON_SECONDARY && showContextMenu(list_.get_row_at_y(static_cast<int>(event->y)));
    });
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(list_);
    pack_start(scroller_);

    placeholderView_.setTitle(LocalizedString("general-empty-mytexts"), "edit-paste-symbolic",
                              LocalizedString("myClipboardText-no_text_msg"));
    placeholderView_.addAction(LocalizedString("myClipboardText-add_text_button"), [this] { insertNewText(); });
    pack_start(placeholderView_);

    model_.changed.connect([this] {
        const int selected = list_.get_selected_row() ? list_.get_selected_row()->get_index() : 0;
        fetchData();
        if (get_mapped())
            focusRow(selected);
    });
    model_.syncList();
}

void LQMyTextsVC::viewWillAppear() {
    LQReaderModule::instance().releaseDocument();
    LQRouter::instance().setMenus(menus());
    fetchData();
}

void LQMyTextsVC::viewWillDisappear() {
    QIDHelper::saveDataSyncStore();
    LQRouter::instance().setDefaultMenu();
}

MenuEntries LQMyTextsVC::menus() {
    MenuEntries entries = rowEntries();
    entries.insert(entries.begin(),
                   {LocalizedString("myClipboardText-add_text_button"), [this] { insertNewText(); }, {"<Control>v"}});
    return {{.title = LocalizedString("menu-texts"), .children = std::move(entries)}};
}

MenuEntries LQMyTextsVC::rowEntries() {
    const auto onSelected = [this](const char* titleKey, const char* key, std::function<void(LQTextObj)> action) {
        const auto run = [this, action = std::move(action)] {
            if (const LQTextObj* text = selectedText())
                action(*text);
        };
        return MenuEntry{LocalizedString(titleKey), run, {key}, [this] { return selectedText() != nullptr; }};
    };
    return {onSelected("myClipboardText-rename_button", "F2", [this](const LQTextObj& text) { rename(text); }),
            onSelected("general-delete", "Delete", [this](const LQTextObj& text) { model_.remove(text.key); })};
}

const LQTextObj* LQMyTextsVC::selectedText() const {
    const Gtk::ListBoxRow* row = list_.get_selected_row();
    return row ? &dataSource_.at(row->get_index()) : nullptr;
}

void LQMyTextsVC::fetchData() {
    dataSource_ = MyTextsModel::texts();
    const auto swap = [this](bool empty) { placeholderView_.standInFor(scroller_, empty, [this] { focusRow(0); }); };
    // Before the rows go, one of which may have the focus.
    if (dataSource_.empty())
        swap(true);
    rows_.clear();
    for (const LQTextObj& text : dataSource_) {
        Gtk::ListBoxRow& row = *rows_.emplace_back(makeRow(text));
        row.show_all();
        list_.add(row);
    }
    // Once the rows are there to take the focus.
    if (!rows_.empty())
        swap(false);
}

std::unique_ptr<Gtk::ListBoxRow> LQMyTextsVC::makeRow(const LQTextObj& text) {
    const std::string added =
        addedText(Glib::DateTime::create_from_iso8601(text.created), Glib::DateTime::create_now_utc());
    Gtk::Label& title = lineOfText(text.title);
    title.get_style_context()->add_class("screen-title");
    auto& progress = *Gtk::make_managed<Gtk::ProgressBar>();
    progress.set_fraction(text.position);
    setAccessibleName(progress, LocalizedString("myClipboardText-progress"));

    auto& lines = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, controlSpacing);
    lines.add(title);
    lines.add(lineOfText(added));
    lines.add(progress);
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    content.set_border_width(groupSpacing);
    content.pack_start(lines);
    content.pack_end(
        iconButton("document-edit-symbolic", "myClipboardText-rename_button", [this, text] { rename(text); }),
        Gtk::PACK_SHRINK);

    auto row = std::make_unique<Gtk::ListBoxRow>();
    row->add(content);
    setAccessibleName(*row, text.title + ", " + added + ", " + placePercent(text.position));
    return row;
}

void LQMyTextsVC::focusRow(int index) {
    if (rows_.empty()) {
        placeholderView_.focus();
        return;
    }
    Gtk::ListBoxRow& row = *rows_[std::min<std::size_t>(index, rows_.size() - 1)];
    list_.select_row(row);
    row.grab_focus();
}

bool LQMyTextsVC::showContextMenu(Gtk::ListBoxRow* row) {
    if (!row)
        return false;
    list_.select_row(*row);
    showActionSheet(*row, "", rowEntries());
    return true;
}

void LQMyTextsVC::insertNewText() {
    Gtk::Clipboard::get()->request_text(sigc::mem_fun(*this, &LQMyTextsVC::onClipboardText));
}

void LQMyTextsVC::onClipboardText(const Glib::ustring& text) {
    if (text.empty()) {
        LQAlert::showOK(LocalizedString("myClipboardText-no_text"), LocalizedString("myClipboardText-no_text_msg"));
        return;
    }
    // A file that is opened from outside replaces this screen even while the question is open.
    const sigc::slot<void(const std::string&)> store = sigc::track_obj(
        [this, text](const std::string& title) {
            list_.unselect_all();
            if (model_.add(text, title))
                Gtk::Clipboard::get()->set_text("");
        },
        *this);
    askForTitle(proposedTitle(text), store);
}

void LQMyTextsVC::rename(const LQTextObj& text) {
    const sigc::slot<void(const std::string&)> store =
        sigc::track_obj([this, key = text.key](const std::string& title) { model_.rename(key, title); }, *this);
    askForTitle(text.title, store);
}

} // namespace lq
