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
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, groupSpacing), abortBtn(LocalizedString("bookInfo-abort_dowloading")) {
    progressView_.set_show_text();
    progressView_.set_valign(Gtk::ALIGN_CENTER);
    setAccessibleName(progressView_, LocalizedString("general-downloading"));
    pack_start(progressView_);
    pack_start(abortBtn, Gtk::PACK_SHRINK);
    progressView_.set_text(downloadStatusText(0));
}

void LQDownloadingView::setProgress(double fraction) {
    progressView_.set_fraction(fraction);
    progressView_.set_text(downloadStatusText(fraction));
}

} // namespace lq
