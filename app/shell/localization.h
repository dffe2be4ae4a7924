/// The texts that the reader sees and hears. Any thread may call these.
///
/// Each area keeps its English texts in `resources/texts/<area>.txt`, one "key=text" to a line. Translations are
/// gettext catalogues of those English texts, so a text that has none is shown in English and never as its key.
#pragma once

#include <string>

namespace lq {

std::string LocalizedString(const std::string& key);

/// The key's text with the number in place of its "%d".
std::string LocalizedString(const std::string& key, long long number);

/// The telephone code of the reader's country, by which the services choose what suits the reader.
int getLangCode();

/// In the digits of the reader's locale.
std::string LocalizedNumber(long long number);

} // namespace lq
