#include "api/generated_command.h"

#include "foundation/number_text.h"
#include "foundation/text.h"

#include <algorithm>
#include <cstdlib>

namespace ust::generated {

bool hasArgumentCount(const ScriptCall& call, std::size_t expected) {
    if (call.argumentCount() == expected)
        return true;
    call.reply(expected == 0 ? "This function does not accept any arguments"
                             : "Wrong number of arguments. Expected: " + std::to_string(expected) +
                                   ", got: " + std::to_string(call.argumentCount()));
    return false;
}

double readNumber(const char* text) {
    // As atof reads it, but whatever the locale.
    std::string_view digits = trimmed(text);
    const bool isNegative = digits.starts_with('-');
    digits.remove_prefix(isNegative || digits.starts_with('+') ? 1 : 0);
    const bool isHexadecimal = equalsIgnoringCase(digits.substr(0, 2), "0x");
    digits.remove_prefix(isHexadecimal ? 2 : 0);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value,
                    isHexadecimal ? std::chars_format::hex : std::chars_format::general);
    return isNegative ? -value : value;
}

unsigned readInteger(const char* text, EnumNames names) {
    if (names.empty())
        return static_cast<unsigned>(std::strtoll(text, nullptr, 10));
    const auto found = std::ranges::find(names, text);
    return found == names.end() ? 0 : found - names.begin();
}

void reply(const ScriptCall& call, const CommandForm&, bool result) {
    call.replyFlag(result);
}

void reply(const ScriptCall& call, const CommandForm& form, int result) {
    if (form.intResult == CommandForm::IntResult::Signed)
        call.reply(std::to_string(result));
    else if (form.intResult == CommandForm::IntResult::Flag)
        call.replyFlag(result != 0);
    else
        reply(call, form, static_cast<unsigned>(result));
}

void reply(const ScriptCall& call, const CommandForm& form, unsigned result) {
    if (form.result.empty())
        call.reply(std::to_string(result));
    else if (result < form.result.size() && !form.result[result].empty())
        call.reply(form.result[result]);
}

void reply(const ScriptCall& call, const CommandForm&, double result) {
    constexpr int decimals = 18;
    call.reply(formatFixed(result, decimals));
}

void reply(const ScriptCall& call, const CommandForm&, const char* result) {
    call.reply(result ? result : "");
}

} // namespace ust::generated
