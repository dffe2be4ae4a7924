#include "core/debug_output.h"

#include <QRegularExpression>

#include <array>

namespace bs {

QString maskSecrets(QString text) {
    // A name that marks its value as secret: one that holds a telling word, or is one of a few short ones.
    static const QString name =
        R"((?:[\w.@-]{0,60}(?:passw|pwd|token|session|sessid|secret|key|auth(?!ors?\b)|signature|)"
        R"(credential|ticket|hash|downloadurl|device_code)[\w.-]{0,60}|pass|pw|pin|sid|sig))";
    const auto rule = [](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    };
    // In each rule the first group stays and the rest of the match goes.
    static const std::array rules = {
        rule(R"((\b(?:Bearer|Basic) )[\w.~+/=-]{8,})"),
        rule(R"((://[^/\s:@"]+:)[^/\s@"]+(?=@))"),
        rule(R"((")" + name + R"("\s*:\s*")(?:[^"\\]|\\.)*+)"),
        rule(R"((")" + name + R"("\s*:\s*)\d+)"),
        rule(R"((<(?:\w+:)?)" + name + R"((?:\s[^>]*)?>)(?:<!\[CDATA\[.*?\]\]>|[^<]+))"),
        rule(R"(((?<![\w.@-]))" + name + R"(=["']?)[^&;\s"'<]+)"),
    };
    for (const QRegularExpression& secret : rules)
        text.replace(secret, R"(\1***)");
    return text;
}

DebugOutput masked(DebugOutput sink) {
    if (!sink)
        return {};
    return [sink = std::move(sink)](const QString& line) { sink(maskSecrets(line)); };
}

} // namespace bs
