#include "settings/lexicon_editor.h"

#include "reader/reader_module.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {

using namespace std::chrono_literals;

LQVoiceLexiconVC::LQVoiceLexiconVC(const std::string& wordText) : SettingsSheet(LQLexiconHelper::currentLexicon()) {
    wordField_.set_text(wordText);
    addTextRow("ttsLexicon-word", wordField_);
    addTextRow("ttsLexicon-replace", replacementField_);
    addWordButtons();
    addList();
    reload();
    addListButtons();
    wordField_.signal_changed().connect([this] { updateData(); });
    focusWhenShown(wordField_);
    useListSize();
    stopSamplesOnLeaving();
}

void LQVoiceLexiconVC::addTextRow(const std::string& nameKey, Gtk::Entry& field) {
    setAccessibleName(field, LocalizedString(nameKey));
    field.signal_activate().connect([this] { save(); });
    field.signal_grab_focus().connect([this] { setEditing(false); });
    Gtk::Button& speak = iconButton("media-playback-start-symbolic", "ttsLexicon-acc_speak_button", [&field] {
        LQReaderModule::instance().speech.testPlayActiveTTS(field.get_text());
    });
    speak.get_accessible()->set_description(LocalizedString(nameKey));

    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    line.pack_start(field);
    line.pack_start(speak, Gtk::PACK_SHRINK);
    addRow(nameKey, line);
}

void LQVoiceLexiconVC::addWordButtons() {
    Gtk::Button& saveButton = textButton(LocalizedString("ttsLexicon-save_to_lexicon"), [this] { save(); });
    Gtk::Button& removeButton =
        textButton(LocalizedString("ttsLexicon-remove_from_lexicon"), [this] { confirmRemoval(); });
    addButtons({&saveButton, &removeButton});
    keepCurrent([this, &saveButton, &removeButton] {
        const bool exists = LQLexiconHelper::wordExistsInLexicon(currentLex_, wordField_.get_text());
        retitle(saveButton, LocalizedString(exists ? "ttsLexicon-update_in_lexicon" : "ttsLexicon-save_to_lexicon"));
        saveButton.set_sensitive(!editing_);
        removeButton.set_sensitive(!editing_);
        setShown(removeButton, exists);
    });
}

void LQVoiceLexiconVC::addList() {
    const std::string title = LocalizedString("ttsLexicon-my_corrections");
    addWideRow(wrappingLabel(title));
    setAccessibleName(list_, title);
    list_.set_headers_visible(false);
    static_cast<Gtk::CellRendererText*>(list_.get_column_cell_renderer(0))->property_ellipsize() = Pango::ELLIPSIZE_END;
    list_.get_selection()->signal_changed().connect([this] {
        if (const int row = selectedRow(); row >= 0) {
            replacementField_.set_text(entries_[row].replacement);
            wordField_.set_text(entries_[row].word);
        }
    });
    // Enter takes the row's word to its field to be changed, where a screen reader hears it; Delete removes the row,
    // as it does a bookmark's, in either mode. Both were silent and did nothing.
    list_.signal_key_press_event().connect(
        [this](GdkEventKey* event) {
            const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
            const bool remove = event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_KP_Delete;
            if (!(enter || remove) || selectedRow() < 0)
                return false;
            // Selecting the field's words as it takes the focus moved its caret before the screen reader heard of the
            // focus, which it then took for a repeat, unheard.
            if (enter)
                wordField_.grab_focus_without_selecting();
            else
                removeSelectedRow();
            return true;
        },
        false);

    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller.set_shadow_type(Gtk::SHADOW_IN);
    scroller.set_min_content_height(160);
    scroller.set_vexpand();
    scroller.add(list_);
    addWideRow(scroller);
}

void LQVoiceLexiconVC::addListButtons() {
    Gtk::Button& edit = textButton(LocalizedString("audioSettings-button-edit"), [this] { setEditing(!editing_); });
    Gtk::Button& up = textButton(LocalizedString("ttsLexicon-move_up"), [this] { moveSelectedRow(-1); });
    Gtk::Button& down = textButton(LocalizedString("ttsLexicon-move_down"), [this] { moveSelectedRow(1); });
    Gtk::Button& remove = textButton(LocalizedString("general-delete"), [this] { removeSelectedRow(); });
    addButtons({&edit, &up, &down, &remove});
    keepCurrent([this, &edit, &up, &down, &remove] {
        retitle(edit, LocalizedString(editing_ ? "general-cancel" : "audioSettings-button-edit"));
        setShown(edit, editing_ || !entries_.empty());
        for (Gtk::Button* button : {&up, &down, &remove})
            setShown(*button, editing_);
    });
}

void LQVoiceLexiconVC::setEditing(bool editing) {
    editing_ = editing;
    updateData();
}

void LQVoiceLexiconVC::reload(int cursorRow) {
    // Without rows to read, the selection that wanders while the list is emptied fills no field.
    entries_.clear();
    list_.clear_items();
    entries_ = LQLexiconHelper::getLexiconFor(currentLex_);
    for (const LexiconEntry& entry : entries_)
        list_.append(entry.word + " - " + entry.replacement);
    if (cursorRow >= 0)
        list_.set_cursor(Gtk::TreePath(std::to_string(cursorRow)));
    updateData();
}

int LQVoiceLexiconVC::selectedRow() {
    const std::vector<int> rows = list_.get_selected();
    return rows.empty() || rows.front() >= std::ssize(entries_) ? -1 : rows.front();
}

void LQVoiceLexiconVC::save() {
    // Enter in either field saves as the button does, and both say what came of it, which the form alone does not show.
    const bool saved = LQLexiconHelper::addLexicon(currentLex_, wordField_.get_text(), replacementField_.get_text());
    reload();
    LQRouter::instance().hud().tell(LocalizedString(saved ? "ttsLexicon-saved" : "ttsLexicon-no_word"), 2s);
}

void LQVoiceLexiconVC::confirmRemoval() {
    const auto remove = [this] {
        removeWord(wordField_.get_text());
        wordField_.grab_focus();
    };
    LQAlert::show("", Glib::ustring::compose(LocalizedString("ttsLexicon-remove_confirm_msg"), wordField_.get_text()),
                  {{"general-no"}, {"general-yes", remove}});
}

void LQVoiceLexiconVC::removeWord(const std::string& word, int cursorRow) {
    LQLexiconHelper::deleteLexiconLine(word, currentLex_);
    wordField_.set_text("");
    replacementField_.set_text("");
    reload();
    if (cursorRow >= 0 && !entries_.empty())
        list_.set_cursor(Gtk::TreePath(std::to_string(std::min<std::ptrdiff_t>(cursorRow, std::ssize(entries_) - 1))));
    LQRouter::instance().hud().tell(LocalizedString("ttsLexicon-removed"), 2s);
}

void LQVoiceLexiconVC::removeSelectedRow() {
    if (const int row = selectedRow(); row >= 0)
        removeWord(entries_[row].word, row);
}

void LQVoiceLexiconVC::moveSelectedRow(int distance) {
    const int row = selectedRow();
    if (row >= 0 && LQLexiconHelper::moveLexiconLine(currentLex_, row, row + distance))
        reload(row + distance);
}

void LQVoiceLexiconVC::willDismiss() {
    notifications().refreshLexicon();
}

void askForNewLexicon(std::function<void()> selected) {
    const LQAlert::Prompt prompt{.title = LocalizedString("audioSettings-add_lexicon"),
                                 .message = LocalizedString("audioSettings-add_lexicon_msg"),
                                 .fieldName = LocalizedString("audioSettings-lexicon_name"),
                                 .confirmKey = "general-add"};
    LQAlert::prompt(prompt, [selected = std::move(selected)](const std::string& name) {
        if (name.empty()) {
            LQAlert::showOK(LocalizedString("audioSettings-empty_field"),
                            LocalizedString("audioSettings-empty_field_msg"));
            return;
        }
        LQLexiconHelper::addNewVoiceLexicon(name);
        LQLexiconHelper::setCurrentLexicon(name);
        selected();
    });
}

} // namespace lq
