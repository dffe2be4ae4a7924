/// Handing books, links and the help to other programs, and telling the reader when none takes them. They belong to
/// the main thread.
#pragma once

#include "library/records.h"

#include <filesystem>

namespace lq {

/// Offers the programs that open the book's file, or hands a web address to the desktop.
void openInOtherApplication(const Location& location);

/// A web page or an e-mail address.
void openLink(const std::string& url);

/// A page of the help that comes with the program, at the place that the fragment names.
void openHelp(const std::filesystem::path& page, const std::string& fragment);

} // namespace lq
