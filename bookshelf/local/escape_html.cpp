#include "local/escape_html.h"

namespace bs {

QString escapeHtml(QString text) {
    static constexpr std::pair<const char*, const char*> replacements[] = {
        {"\u2014", "-"}, {"\u201D", "\""}, {"\u2018", "'"}, {"&", "&amp;"},       {"<", "&lt;"},
        {">", "&gt;"},   {"\"", "&quot;"}, {"'", "&apos;"}, {"&lt;p&gt;", "<p>"}, {"&lt;/p&gt;", "</p>"},
    };
    for (const auto& [from, to] : replacements)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

} // namespace bs
