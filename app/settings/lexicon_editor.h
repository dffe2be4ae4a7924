/// The screen on which the reader edits the selected lexicon. Speech follows when it closes.
#pragma once

#include "settings/lexicon_helper.h"
#include "settings/settings_sheet.h"

#include <gtkmm/entry.h>
#include <gtkmm/listviewtext.h>

namespace lq {

class LQVoiceLexiconVC final : public SettingsSheet {
public:
    explicit LQVoiceLexiconVC(const std::string& wordText = {});

private:
    void addTextRow(const std::string& nameKey, Gtk::Entry& field);
    void addWordButtons();
    void addList();
    void addListButtons();

    void setEditing(bool editing);
    /// Reads the lexicon again, and puts the list's cursor on the row if there is one.
    void reload(int cursorRow = -1);
    /// -1 for none.
    int selectedRow();

    void save();
    void confirmRemoval();
    /// Says that it was removed, and puts the list's cursor on the row now at `cursorRow`, or the last, if there is
    /// one.
    void removeWord(const std::string& word, int cursorRow = -1);
    void removeSelectedRow();
    void moveSelectedRow(int distance);
    void willDismiss() override;

    const std::string currentLex_ = LQLexiconHelper::currentLexicon();
    std::vector<LexiconEntry> entries_;
    /// Rows are moved and deleted in this mode; words are saved and removed outside it.
    bool editing_ = false;
    Gtk::Entry wordField_;
    Gtk::Entry replacementField_;
    Gtk::ListViewText list_{1};
};

/// Asks for a name, then creates and selects that lexicon and calls `selected`.
void askForNewLexicon(std::function<void()> selected);

} // namespace lq
