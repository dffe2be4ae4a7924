/// Edits the note of one bookmark of the open book, and plays its recording if it has one. Every way out but Cancel
/// stores a changed text.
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
    void willDismiss() override;

    int bookmarkUid_;
    bool didCancel_ = false;
    bool saveChosen_ = false;
    Gtk::TextView noteTextView_;

    std::filesystem::path currentAudioFile_;
    Gtk::Button playBtn_;
    Gtk::Label recordTimeTextField_;
    SoundPlayer player_;
    Timer timer_;
};

} // namespace lq
