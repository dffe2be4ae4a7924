#include "library/book_detail_model.h"

#include "library/book_facts.h"
#include "library/book_formats.h"
#include "reader/mime_types.h"
#include "shell/text_format.h"

#include <algorithm>

namespace lq {
namespace {

constexpr char underProduction[] = "underProductionTxt";

FirstAction firstActionFor(const Book& book) {
    using enum FirstAction;
    if (book.actions & bs::dll::Action_Borrow)
        return Borrow;
    const Location* location = shownLocation(book);
    const BookFormat format = location ? getBookFormat(location->mimeType) : BookFormat::Unknown;
    if (format == BookFormat::Braille || format == BookFormat::Unknown)
        return None;
    if (format == BookFormat::Recent)
        return Download;
    if (format == BookFormat::Link)
        return Open;
    if (!isStreamingContent(location->mimeType))
        return book.downloaded ? Open : Download;
    if (book.downloaded)
        return OpenStreamed;
    return book.meta.find(underProduction) ? None : AddByDownloading;
}

} // namespace

DetailActions actionsFor(const Book& book, const DetailContext& context, bool online) {
    DetailActions actions{.first = context.isReadOnly ? FirstAction::None : firstActionFor(book),
                          .canAssign = (book.actions & bs::dll::Action_Assign) != 0};
    const Removal deletion = online ? Removal::DeleteAndReturn : Removal::DeleteOnly;
    switch (actions.first) {
    case FirstAction::None:
        break;
    case FirstAction::OpenStreamed:
        if (online && context.fromOnline && getLocationNonVUV(book))
            actions.second = SecondAction::DownloadCopy;
        [[fallthrough]];
    case FirstAction::Open:
        actions.removal = deletion;
        break;
    case FirstAction::Download:
        if (book.actions & bs::dll::Action_Return)
            actions.second = SecondAction::Return;
        else if (context.isOnUserBookshelf)
            actions.removal = Removal::ReturnOnly;
        break;
    case FirstAction::AddByDownloading:
    case FirstAction::Borrow:
        if (book.meta.find("sample") && !book.downloaded)
            actions.second = SecondAction::PlaySample;
        if (context.isOnUserBookshelf)
            actions.removal = actions.first == FirstAction::Borrow && book.downloaded ? deletion : Removal::ReturnOnly;
        break;
    }
    return actions;
}

std::optional<ReadProgress> readProgressOf(const Book& book) {
    const std::string* fraction = book.meta.find("_ReadingProgress");
    const std::string_view kind = hasTextOrAudio(book);
    if (!fraction || kind.empty())
        return {};
    const std::string percent = fixedPoint(leadingNumber(*fraction) * 100, 1) + '%';
    const auto seconds = static_cast<unsigned>(std::clamp(leadingNumber(book.meta.value("_AudioProgress")), 0.0, 1e9));
    const std::string time = timeFormatted(seconds);
    const std::string shown = kind == "text" ? percent : kind == "audio" ? time : percent + "  " + time;
    return ReadProgress{shown, seconds > 0 ? withSecondsToBookTime(seconds, false, true) : shown};
}

std::string descriptionOf(const Book& book) {
    const std::string* notice = book.meta.find(underProduction);
    return notice ? *notice + "\n\n" + book.description : book.description;
}

} // namespace lq
