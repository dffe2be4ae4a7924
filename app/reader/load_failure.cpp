#include "reader/load_failure.h"

#include "platform/book_file.h"
#include "platform/folders.h"
#include "reader/mime_types.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <glib.h>
#include <glibmm/convert.h>
#include <glibmm/ustring.h>
#include <picojson.h>
#include <sys/utsname.h>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>
#include <ust/load.h>

namespace lq {
namespace {

std::string reasonFor(const ReadingSource& source, int errorCode) {
    // A damaged or a locked file of any kind has the same code; a PDF's has words of its own.
    const bool isPdf = !source.locations.empty() && isPDFContent(source.locations.front().mimeType);
    if (errorCode == Err_Damaged && !isPdf)
        return LocalizedString("reader-errors-err_damaged");
    if (errorCode == Err_Locked && !isPdf)
        return LocalizedString("reader-errors-err_locked");
    // By code.
    constexpr const char* names[] = {
        "unknown",
        "filenotfound",
        "pdf_pdfium_not_loaded",
        "pdf_requires_password",
        "pdf_unsupported_security",
        "pdf_no_pages",
        "pdf_load_error",
        "opfparseerror",
        "nccparseerror",
        "xmlparseerror",
        "htmlparseerror",
        "dodpstreamerror",
        "dodpstreamloginerror",
        "dodpstreamissuecontenterror",
        "unknown",
        "unknown",
        "unknown",
        "toolarge",
    };
    const bool known = errorCode > 0 && errorCode < std::ssize(names);
    return LocalizedString(std::string("reader-errors-err_") + names[known ? errorCode : 0]);
}

/// Why the system would not give the book's file, when it would not: a book is no damaged one for being gone.
std::optional<std::string> unreachableFile(const ReadingSource& source) {
    const std::string path = source.locations.empty() ? "" : source.locations.front().url;
    if (!path.starts_with('/'))
        return std::nullopt;
    const BookFile file = BookFile::open(path);
    const std::string shown = Glib::filename_display_name(path);
    if (file.isOpen() || file.kind() == BookFile::Kind::Folder)
        return std::nullopt;
    if (file.kind() != BookFile::Kind::Unopened)
        return Glib::ustring::compose(LocalizedString(notAFileKey(file.kind())), shown);
    const int error = file.error();
    if (error == ENOENT)
        return Glib::ustring::compose(LocalizedString("reader-errors-file_missing"), shown);
    return Glib::ustring::compose(LocalizedString("reader-errors-file_unreadable"), shown, g_strerror(error));
}

} // namespace

FailureText describeFailure(const ReadingSource& source, int errorCode, const std::string& serverMessage) {
    const std::string failed = LocalizedString("reader-failed_load_book");
    if (!serverMessage.empty()) {
        return {LocalizedString("general-warning"),
                source.fileType == FileType::Book ? serverMessage : failed + "\n\n" + serverMessage};
    }
    if (const std::optional<std::string> reason = unreachableFile(source))
        return {failed, *reason};
    std::string message = reasonFor(source, errorCode);
    if (errorCode != 0) {
        message += "\n\n" + LocalizedString("reader-errors-details") + ' ' + std::to_string(errorCode) + "\n\n" +
                   LocalizedString("reader-errors-more_info_extended");
    }
    return {failed, message};
}

std::string failedBookReport(const ReadingSource& source, const LoadResult& result) {
    utsname system{};
    uname(&system);
    const std::pair<const char*, std::string> members[] = {
        {"content_provider_id", source.providerId},
        {"content_id", source.fileType == FileType::Issue ? source.id : source.localId},
        {"content_title", toBase64String(source.title)},
        {"content_mimetype", source.locations.empty() ? "" : source.locations.front().mimeType},
        {"error", toBase64String(result.errorText)},
        {"error_code", std::to_string(result.errorCode)},
        {"platform_name", system.sysname},
        {"platform_version", system.release},
        {"client_name", "Lumenquill"},
        {"client_version", LQ_VERSION},
    };
    // Written by hand because a picojson object would sort the members.
    std::string json;
    for (const auto& [name, value] : members)
        json +=
            (json.empty() ? "{\n  \"" : ",\n  \"") + std::string(name) + "\" : " + picojson::value(value).serialize();
    return json + "\n}";
}

std::filesystem::path loadErrorHelpPage() {
    return resourcesFolder() / "knowledge/error-messages-in-lumenquill.html";
}

std::string loadErrorHelpFragment(int errorCode) {
    return "#E" + std::to_string(errorCode);
}

} // namespace lq
