#include "api/script_commands.h"

#include "api/guard.h"
#include "foundation/text.h"

#include <ust/renderer.h>

namespace ust {

const JSCommandTable& jsCommands() {
    static const JSCommandTable commands = [] {
        JSCommandTable table;
        addPageCommands(table);
        addGeneratedJSCommands(table);
        return table;
    }();
    return commands;
}

void addRenderSettingCommands(JSCommandTable& table) {
    for (const std::string setting : {"Font", "TextSize", "Margins", "LineHeight", "LetterSpacing", "WordSpacing",
                                      "Highlight", "TextColor", "BackgroundColor", "SentenceTextColor",
                                      "SentenceHighlightColor", "WordTextColor", "WordHighlightColor", "Zoom"}) {
        table["ust_set" + setting] = [](const ScriptCall& call) {
            safeEvalJS_onReaderObject(call.texts.size(), call.texts.data(), call.replyFunction);
            return true;
        };
    }
}

} // namespace ust

using namespace ust;

bool ust_reader_js_execute(int argc, const char** argv, void (*reply)(const char*)) {
    return argc > 0 && guarded(false, [&] {
               const auto command = jsCommands().find(fromHost(argv[0]));
               const ScriptCall call{{argv, argv + argc}, reply ? reply : [](const char*) {}};
               return command != jsCommands().end() && command->second(call);
           });
}

bool ust_reader_js_isPageCommand(const char* name) {
    // Those the page sends only while a screen reader runs.
    if (name && isOneOf(name, {"ust_speakFormula", "ust_focusComing", "ust_focusPlaced", "ust_giveKeysAgain",
                               "ust_noFurtherLink"}))
        return true;
    return name && isOneOf(name, {"navigateId",
                                  "followLink",
                                  "navigateNext",
                                  "navigatePrev",
                                  "play",
                                  "stop",
                                  "reload",
                                  "updateHighlight",
                                  "renderArea",
                                  "pageSizeUpdate",
                                  "ttsSpeak",
                                  "ust_documentReady",
                                  "ust_documentLoadComplete",
                                  "ust_bookmark",
                                  "ust_bookmarkMenu",
                                  "ust_externalLink",
                                  "ust_navigationLink",
                                  "ust_ebrailleLink",
                                  "ust_reader_navigation_nextOfMode",
                                  "ust_reader_navigation_prevOfMode"});
}
