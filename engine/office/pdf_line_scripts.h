/// How many letters of each script the lines of a PDF page hold, so that the passes that part its paragraphs can tell
/// where the text goes on in another script, as one paragraph in Hebrew and the next in Arabic. Any thread may call it.
#pragma once

#include <unicode/uscript.h>

#include <string_view>
#include <utility>
#include <vector>

namespace ust {

class ScriptCounts {
public:
    /// Counts the letters of the words of a text, each word one apart from the next, but for those of a letter alone.
    /// Chinese, Japanese and Korean, which mix their scripts in one sentence, count as one script.
    void add(std::string_view text);
    void add(const ScriptCounts& other);
    /// Forgets what it counted, keeping its room for the next count.
    void clear() { counts_.clear(); }
    /// The script of most of the letters, or USCRIPT_INVALID_CODE where there are none.
    UScriptCode main() const;

private:
    std::vector<std::pair<UScriptCode, std::size_t>> counts_;
};

/// Whether text mostly in the script `next` goes on in another script than `before`, one written in the same direction:
/// one of the other direction tells itself apart by the direction of its lines.
bool goesOnInAnotherScript(UScriptCode before, UScriptCode next);

} // namespace ust
