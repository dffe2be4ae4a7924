/// Makes a script command of a flat function. The function's signature says how each text is read, and how the result
/// is written.
#pragma once

#include "api/script_commands.h"

namespace ust {

/// An enumeration's names, by value. An empty one stands for a value without a name.
using EnumNames = std::span<const std::string_view>;

/// What a signature cannot tell, since enumerations cross the interface as integers.
struct CommandForm {
    enum class IntResult { Unsigned, Signed, Flag };

    /// When given, the first argument is a name. An unknown one means 0.
    EnumNames firstArgument;
    /// When given, the reply is a name. A value without one gets no reply.
    EnumNames result;
    IntResult intResult = IntResult::Unsigned;
};

namespace generated {

/// Replies with the fault when the count is another.
bool hasArgumentCount(const ScriptCall& call, std::size_t expected);

double readNumber(const char* text);
/// Cut to 32 bits.
unsigned readInteger(const char* text, EnumNames names);

template <class Parameter>
Parameter read(const char* text, EnumNames names) {
    if constexpr (std::is_same_v<Parameter, const char*>)
        return text;
    else if constexpr (std::is_same_v<Parameter, bool>)
        return std::string_view(text) == "true";
    else if constexpr (std::is_same_v<Parameter, double>)
        return readNumber(text);
    else
        return static_cast<Parameter>(readInteger(text, names));
}

void reply(const ScriptCall& call, const CommandForm& form, bool result);
void reply(const ScriptCall& call, const CommandForm& form, int result);
void reply(const ScriptCall& call, const CommandForm& form, unsigned result);
void reply(const ScriptCall& call, const CommandForm& form, double result);
void reply(const ScriptCall& call, const CommandForm& form, const char* result);

} // namespace generated

/// The command gives true whenever the number of arguments was right, whatever the function made of them.
template <class Result, class... Parameters>
JSCommand generatedCommand(Result (*function)(Parameters...), CommandForm form) {
    return [function, form](const ScriptCall& call) {
        if (!generated::hasArgumentCount(call, sizeof...(Parameters)))
            return false;
        const auto invoke = [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            return function(generated::read<Parameters>(call.argument(Index + 1),
                                                        Index == 0 ? form.firstArgument : EnumNames())...);
        };
        if constexpr (std::is_void_v<Result>) {
            invoke(std::index_sequence_for<Parameters...>());
            call.reply("");
        } else {
            generated::reply(call, form, invoke(std::index_sequence_for<Parameters...>()));
        }
        return true;
    };
}

} // namespace ust
