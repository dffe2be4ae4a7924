/// The screen that lists the reader's pasted texts, to be added from the clipboard, read, renamed and deleted.
#pragma once

#include "reader/my_texts_model.h"
#include "shell/base_view_controller.h"
#include "shell/menu.h"
#include "shell/placeholder_view.h"

#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

namespace lq {

class LQMyTextsVC final : public LQBaseViewController {
public:
    LQMyTextsVC();

    void viewWillAppear() override;
    void viewDidAppear() override { focusRow(0); }
    void viewWillDisappear() override;

private:
    MenuEntries menus();
    MenuEntries rowEntries();
    /// Null when there is none.
    const LQTextObj* selectedText() const;
    void fetchData();
    std::unique_ptr<Gtk::ListBoxRow> makeRow(const LQTextObj& text);
    /// The nearest row, or else the placeholder.
    void focusRow(int index);
    bool showContextMenu(Gtk::ListBoxRow* row);

    void insertNewText();
    void onClipboardText(const Glib::ustring& text);
    void rename(const LQTextObj& text);

    MyTextsModel model_;
    std::vector<LQTextObj> dataSource_;
    Gtk::ScrolledWindow scroller_;
    Gtk::ListBox list_;
    std::vector<std::unique_ptr<Gtk::ListBoxRow>> rows_;
    LQPlaceHolderView placeholderView_;
};

} // namespace lq
