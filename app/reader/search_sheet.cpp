#include "reader/search_sheet.h"

#include "account/user_storage.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <ust/contents.h>
#include <ust/search.h>

namespace lq {
namespace {

constexpr char searchTextKey[] = "searchText";

/// A hit's text may be a whole paragraph, so the row shows the stretch around the match. Its sentence may have begun
/// in the text before, as one that a link or an emphasis cuts, and the row then reads it from there.
EntryList::Entry entryForHit(std::size_t hit) {
    constexpr std::size_t longestRow = 160;
    const std::string before = textOrEmpty(ust_reader_search_getSentenceBefore(hit));
    const std::string text = before + textOrEmpty(ust_reader_search_getText(hit));
    const std::size_t start =
        std::min<std::size_t>(before.size() + std::size_t{ust_reader_search_getMatchStartByte(hit)}, text.size());
    const std::size_t end = std::clamp<std::size_t>(before.size() + std::size_t{ust_reader_search_getMatchEndByte(hit)},
                                                    start, text.size());
    const auto [from, cut] = searchRowStart(text, start, before.empty() ? 0 : start);

    const std::string lead = cut ? "…" : "";
    const std::string heading = trimmed(textOrEmpty(ust_reader_headings_getText(ust_reader_search_getHeading(hit))));
    return {.text = lead + shortened(text.substr(from), longestRow, "…"),
            .details =
                (heading.empty() ? "" : heading + ", ") + placePercent(ust_reader_search_getRelativePosition(hit)),
            .highlightStart = lead.size() + start - from,
            .highlightEnd = lead.size() + end - from};
}

} // namespace

// A sentence ends as the reading engine ends it: at a full stop, a question or exclamation mark or a semicolon before a
// space or a line end. A text may begin within a sentence that a link or an emphasis began.
SearchRowStart searchRowStart(std::string_view text, std::size_t match, std::size_t sentenceBegun) {
    constexpr std::size_t bytesBefore = 40;
    match = std::min(match, text.size());
    std::size_t from = 0;
    for (std::size_t at = match; at > std::max<std::size_t>(sentenceBegun, 1); --at) {
        if ((text[at - 1] == ' ' || text[at - 1] == '\n') &&
            std::string_view(".!?;").find(text[at - 2]) != std::string_view::npos) {
            from = at;
            break;
        }
    }
    if (match - from <= bytesBefore)
        return {from, false};
    return {std::min(text.find(' ', match - bytesBefore), match), true};
}

LQSearchInBookTableViewController::LQSearchInBookTableViewController()
    : Sheet(LocalizedString("reader-search")), status_("", Gtk::ALIGN_START),
      hits_(LocalizedString("reader-search_results")) {
    setAccessibleName(searchBar_, LocalizedString("reader-search"));
    drawAsSearchField(searchBar_);
    searchBar_.set_text(LQUserStorage::instance().valueForKey(searchTextKey).value_or(""));
    searchBar_.signal_stop_search().connect([this] { dismiss(); });
    searchBar_.signal_activate().connect([this] {
        search();
        if (hits_.size() > 0)
            hits_.view().grab_focus();
        else
            LQRouter::instance().hud().announce(status_.get_text());
    });
    hits_.chosen.connect([this](std::size_t hit) {
        dismiss();
        ust_reader_search_navigateTo(hit);
        notifications().setAutoPlay();
    });
    get_content_area()->pack_start(searchBar_, Gtk::PACK_SHRINK);
    drawAsListStatus(status_);
    get_content_area()->pack_start(status_, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(hits_);
    add_button(LocalizedString("general-close"), Gtk::RESPONSE_CLOSE);
    useListSize();
    search();
    searchBar_.grab_focus();
}

void LQSearchInBookTableViewController::forgetSearchText() {
    LQUserStorage::instance().setValue({}, searchTextKey);
}

void LQSearchInBookTableViewController::search() {
    if (searchBar_.get_text_length() == 0)
        return;
    hits_.setEntries(0, {});
    ust_reader_search_exactIgnoreCase(searchBar_.get_text().c_str());
    const unsigned count = ust_reader_search_getCount();
    hits_.setEntries(count, entryForHit);
    status_.set_text(LocalizedString("reader-search_count", count));
    setAccessibleName(hits_.view(), status_.get_text());
}

void LQSearchInBookTableViewController::willDismiss() {
    LQUserStorage::instance().setValue(searchBar_.get_text().raw(), searchTextKey);
}

} // namespace lq
