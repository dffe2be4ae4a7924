#include "reader/popup_toolbar.h"

#include "reader/reading_source.h"
#include "shell/widgets.h"

namespace lq {
namespace {

constexpr int actionCount = 4;
constexpr int cellSize = 25;
constexpr int cellGap = 4;
constexpr int stripHeight = 30;

} // namespace

LQPopupToolbar::LQPopupToolbar(Gtk::Widget& relativeTo, Actions actions) : Gtk::Popover(relativeTo) {
    auto& strip = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, cellGap);
    const auto addAction = [&](const char* icon, const char* nameKey, std::function<void()> action) {
        Gtk::Button& button = iconButton(icon, nameKey, [this, action = std::move(action)] {
            closedByAction_ = true;
            hide();
            perform(action);
        });
        button.set_size_request(cellSize, cellSize);
        strip.add(button);
    };
    addAction("document-new-symbolic", "bookmarks-create_note", std::move(actions.createNote));
    addAction("document-edit-symbolic", "reader-popup_edit", std::move(actions.nothing));
    addAction("audio-input-microphone-symbolic", "reader-addPronunciation", std::move(actions.addPronunciation));
    addAction("dialog-information-symbolic", "reader-word_lookup", std::move(actions.lookUpWord));
    strip.set_size_request(popupWidth(), popupHeight());
    strip.show_all();
    add(strip);
}

int LQPopupToolbar::popupWidth() {
    return actionCount * (cellSize + cellGap) + cellGap;
}

int LQPopupToolbar::popupHeight() {
    return stripHeight;
}

} // namespace lq
