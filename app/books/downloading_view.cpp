#include "books/downloading_view.h"

#include "shell/localization.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

namespace lq {

std::string downloadStatusText(double fraction) {
    if (fraction <= 0)
        return LocalizedString("general-preparing");
    if (fraction >= 1)
        return LocalizedString("general-download_complete");
    return fixedPoint(fraction * 100, 0) + "% " + LocalizedString("general-downloaded");
}

LQDownloadingView::LQDownloadingView()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, groupSpacing / 2), abortBtn(LocalizedString("bookInfo-abort_dowloading")) {
    statusLbl_.set_xalign(0);
    wrapWords(statusLbl_);
    progressView_.set_valign(Gtk::ALIGN_CENTER);
    progressView_.set_hexpand();
    setAccessibleName(progressView_, LocalizedString("general-downloading"));
    progressRow_.set_spacing(groupSpacing);
    progressRow_.pack_start(progressView_);
    progressRow_.pack_start(abortBtn, Gtk::PACK_SHRINK);
    stackWhenNarrow(progressRow_);
    pack_start(statusLbl_, Gtk::PACK_SHRINK);
    pack_start(progressRow_, Gtk::PACK_SHRINK);
    setProgress(0);
}

void LQDownloadingView::setProgress(double fraction) {
    progressView_.set_fraction(fraction);
    const std::string status = downloadStatusText(fraction);
    statusLbl_.set_text(status);
    // What a screen reader says of the bar.
    progressView_.set_text(status);
}

} // namespace lq
