/// The commands through which a page reaches the engine: lists of texts, the first of which is the command's name. A
/// command runs, and replies, on the thread that sent it.
#pragma once

#include "api/renderer_sink.h"

#include <functional>
#include <map>
#include <span>

namespace ust {

struct ScriptCall {
    /// The name, then the arguments.
    std::span<const char*> texts;
    ScriptReply replyFunction;

    std::size_t argumentCount() const { return texts.size() - 1; }
    /// Counting from 1; empty beyond the last.
    const char* argument(std::size_t number) const { return number < texts.size() ? texts[number] : ""; }

    void reply(std::string_view text) const { replyFunction(std::string(text).c_str()); }
    /// Gives the flag back.
    bool replyFlag(bool flag) const {
        reply(flag ? "true" : "false");
        return flag;
    }
};

/// What its result means differs by command.
using JSCommand = std::function<bool(const ScriptCall& call)>;
using JSCommandTable = std::map<std::string, JSCommand, std::less<>>;

const JSCommandTable& jsCommands();

/// The commands that only a page has use for, and the events that it reports to the host.
void addPageCommands(JSCommandTable& table);
/// One command for each flat function, under that function's name.
void addGeneratedJSCommands(JSCommandTable& table);
/// Commands that hand a setting on to the page. They are not in jsCommands, since the sink does that.
void addRenderSettingCommands(JSCommandTable& table);

} // namespace ust
