/// The forms that a pasted text takes. Any thread may call these.
#pragma once

#include <glibmm/datetime.h>

#include <string>

namespace lq {

/// One paragraph for each line. A text's id is the digest of this form on every device, so not a byte of it may change.
std::string getHtmlVersion(const std::string& text);
/// The way back from `getHtmlVersion`.
std::string plainVersion(const std::string& html);
std::string textId(const std::string& html);

/// The first line, or as much of it as makes a title.
std::string proposedTitle(const std::string& text);

/// "Added 3 days ago", in the largest unit that has passed. Without a time it counts as just now.
std::string addedText(const Glib::DateTime& created, const Glib::DateTime& now);

} // namespace lq
