/// Edits the note of one bookmark of the open book, and plays its recording if it has one. Every way out but Cancel
/// stores a changed text. When the bookmark has gone meanwhile, removed here or on another device, Save and Escape
/// leave the words in the editor and say why; Escape again leaves without them.
#pragma once

#include "platform/main_thread.h"
#include "platform/sound_player.h"
#include "shell/sheet.h"

#include <gtkmm/label.h>
#include <gtkmm/textview.h>

namespace lq {

class LQCreateNoteVC final : public Sheet {
public:
    LQCreateNoteVC(unsigned bookmarkUid, const std::string& bookId);

private:
    void addRecording(const std::string& bookId);
    void playPressed();
    void stopPlaying();
    void on_response(int response) override;
    bool on_button_press_event(GdkEventButton* event) override;
    void willDismiss() override;
    /// Stores the text where it must be, and tells what became of it. False when the editor is to stay open.
    bool save(bool chosen);

    int bookmarkUid_;
    bool didCancel_ = false;
    bool settled_ = false;
    bool goneTold_ = false;
    Gtk::TextView noteTextView_;
    Gtk::Label failure_;

    std::filesystem::path currentAudioFile_;
    Gtk::Button playBtn_;
    Gtk::Label recordTimeTextField_;
    SoundPlayer player_;
    Timer timer_;
};

} // namespace lq
