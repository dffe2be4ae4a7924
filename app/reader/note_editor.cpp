#include "reader/note_editor.h"

#include "account/data_service.h"
#include "platform/folders.h"
#include "reader/bookmarks.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <datasync/bookmarks.h>
#include <gtkmm/scrolledwindow.h>

namespace lq {
namespace {

constexpr int longestNote = 200;

std::string getRecordingTime(long long seconds) {
    return LocalizedNumber(seconds / 60) + "m " + LocalizedNumber(seconds % 60) + 's';
}

} // namespace

LQCreateNoteVC::LQCreateNoteVC(unsigned bookmarkUid, const std::string& bookId)
    : Sheet(LocalizedString("bookmarks-create_note")), bookmarkUid_(static_cast<int>(bookmarkUid)) {
    const auto text = noteTextView_.get_buffer();
    text->set_text(textOrEmpty(datasync_lq_bookmarks_getUserText(bookmarkUid_)));
    text->set_modified(false);
    text->signal_insert().connect(
        [this, buffer = text->gobj()](const Gtk::TextIter&, const Glib::ustring& inserted, int) {
            if (gtk_text_buffer_get_char_count(buffer) + inserted.length() <= longestNote)
                return;
            g_signal_stop_emission_by_name(buffer, "insert-text");
            // A screen reader would echo the key as if it had been typed.
            error_bell();
            LQRouter::instance().hud().announce(LocalizedString("bookmarks-note_full"));
        },
        false);
    noteTextView_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    noteTextView_.set_accepts_tab(false);
    // The note is a line or two: Enter saves it, as in any field of a dialog, and Shift+Enter begins a new line.
    noteTextView_.signal_key_press_event().connect(
        [this](GdkEventKey* key) {
            const bool enter = key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter;
            if (!enter || (key->state & gtk_accelerator_get_default_mod_mask()) != 0)
                return false;
            response(Gtk::RESPONSE_ACCEPT);
            return true;
        },
        false);
    noteTextView_.set_left_margin(controlSpacing);
    setAccessibleName(noteTextView_, LocalizedString("bookmarks-text_note"));

    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller.set_shadow_type(Gtk::SHADOW_IN);
    scroller.add(noteTextView_);
    get_content_area()->pack_start(
        *Gtk::make_managed<Gtk::Label>(LocalizedString("bookmarks-text_note"), Gtk::ALIGN_START), Gtk::PACK_SHRINK);
    get_content_area()->pack_start(scroller);
    // Reached by Tab, so that a screen reader finds it again.
    failure_.set_selectable(true);
    failure_.set_line_wrap(true);
    failure_.set_xalign(0);
    failure_.set_no_show_all(true);
    get_content_area()->pack_start(failure_, Gtk::PACK_SHRINK);
    addRecording(bookId);
    add_button(LocalizedString("general-cancel"), Gtk::RESPONSE_REJECT);
    add_button(LocalizedString("general-save"), Gtk::RESPONSE_ACCEPT);
    set_default_size(520, 320);
    noteTextView_.grab_focus();
}

void LQCreateNoteVC::addRecording(const std::string& bookId) {
    const std::vector<MyNotes> notes = LQDataService::instance().getAllNotes();
    const auto existing = std::ranges::find(notes, bookmarkUid_, &MyNotes::uid);
    const int nextNumber = notes.empty() ? 1 : std::ranges::max(notes, {}, &MyNotes::uid).uid + 1;
    const int number = existing == notes.end() ? nextNumber : bookmarkUid_;
    currentAudioFile_ = documentsFolder() / (safeFileName(bookId) + '-' + std::to_string(number) + ".m4a");
    if (std::error_code error; !exists(currentAudioFile_, error))
        return;

    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, groupSpacing);
    recordTimeTextField_.set_text(existing == notes.end() ? "" : existing->recordingTime);
    playBtn_.signal_clicked().connect([this] { playPressed(); });
    player_.ended.connect([this] { stopPlaying(); });
    stopPlaying();
    row.add(*Gtk::make_managed<Gtk::Label>(LocalizedString("bookmarks-audio_note")));
    row.add(playBtn_);
    row.add(recordTimeTextField_);
    row.add(iconButton("user-trash-symbolic", "bookmarks-acc_remove_audio_note", [this, &row] {
        stopPlaying();
        row.hide();
        noteTextView_.grab_focus();
    }));
    get_content_area()->pack_start(row, Gtk::PACK_SHRINK);
}

void LQCreateNoteVC::playPressed() {
    if (player_.isPlaying() || !player_.playFile(currentAudioFile_))
        return stopPlaying();
    setIcon(playBtn_, "media-playback-stop-symbolic", LocalizedString("bookmarks-acc_stop"));
    recordTimeTextField_.set_text(getRecordingTime(0));
    timer_.repeat(std::chrono::seconds(1), [this, seconds = std::make_shared<long long>()] {
        recordTimeTextField_.set_text(getRecordingTime(++*seconds));
    });
}

void LQCreateNoteVC::stopPlaying() {
    player_.stop();
    timer_.stop();
    setIcon(playBtn_, "media-playback-start-symbolic", LocalizedString("bookmarks-acc_play"));
}

void LQCreateNoteVC::on_response(int response) {
    didCancel_ = response == Gtk::RESPONSE_REJECT;
    if (didCancel_ || save(response == Gtk::RESPONSE_ACCEPT))
        dismiss();
}

bool LQCreateNoteVC::on_button_press_event(GdkEventButton* event) {
    // A click beside the editor closes it as Escape does, and so keeps words that found no bookmark.
    if (gdk_window_get_toplevel(event->window) != get_window()->gobj() && !save(false))
        return true;
    return Sheet::on_button_press_event(event);
}

bool LQCreateNoteVC::save(bool chosen) {
    if (settled_)
        return true;
    const auto text = noteTextView_.get_buffer();
    if (!chosen && !text->get_modified()) {
        settled_ = true;
        return true;
    }
    switch (bookmarks::setNote(static_cast<unsigned>(bookmarkUid_), text->get_text())) {
    case bookmarks::NoteSaving::Saved:
        LQRouter::instance().hud().tell(LocalizedString("bookmarks-note_saved"), std::chrono::seconds(2));
        break;
    case bookmarks::NoteSaving::Kept:
        // The notice of what could not be written says so.
        break;
    case bookmarks::NoteSaving::BookmarkGone:
        // Leaving a second time, other than by Save, lets the words go.
        if (goneTold_ && !chosen)
            break;
        goneTold_ = true;
        failure_.set_text(LocalizedString("bookmarks-note_bookmark_gone"));
        failure_.show();
        error_bell();
        LQRouter::instance().hud().announce(failure_.get_text());
        noteTextView_.grab_focus();
        return false;
    }
    settled_ = true;
    return true;
}

void LQCreateNoteVC::willDismiss() {
    player_.stop();
    // Closed from outside, as when the book closes: what cannot be kept is at least not told as saved.
    if (!didCancel_ && !save(false))
        LQRouter::instance().hud().tell(LocalizedString("bookmarks-note_lost"), std::chrono::seconds(4));
}

} // namespace lq
