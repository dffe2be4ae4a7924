/// The traffic between the engine and the host's web view. The callbacks are called on whichever thread moved the
/// reading position, the engine's worker among them: they must return without waiting for another thread.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// What a page reports for the host to handle.
enum ust_reader_renderer_callbackType {
    ust_documentLoadComplete = 0,
    /// A bookmark's mark was clicked. The argument is its uid.
    ust_bookmark = 1,
    /// A bookmark's menu was asked for. The argument is its uid.
    ust_bookmarkMenu = 2,
    /// The argument is the address as the book wrote it, so the host decides which schemes it opens.
    ust_externalLink = 3,
    ust_navigationLink = 4,
    /// The argument is the text to speak; an empty one means the current word.
    ttsSpeak = 5,
    ust_ebrailleLink = 6,
};

/// The callback shows a page: it gets the page's bytes from `ust_reader_renderer_writeGUID`, at once or later. It is
/// forgotten with the book, so the host sets it after every load.
bool ust_reader_renderer_setOnLoadResource(void (*callback)(const char* guid));

/// The callback calls the page function `argv[0]` with the other texts as its arguments. They are not escaped: the host
/// writes each as a JSON string. `reply` may be null and may be ignored.
bool ust_reader_renderer_setOnEvalJS(void (*callback)(unsigned argc, const char** argv,
                                                      void (*reply)(const char* text)));

/// `type` is a `ust_reader_renderer_callbackType`, and `argument` is never null.
bool ust_reader_renderer_setCallback(void (*callback)(int type, const char* argument));

/// Writes a whole page as UTF-8, or any other resource of the book as it is. A page needs no further resources.
bool ust_reader_renderer_writeGUID(const char* guid, int writeStreamHandle);

/// The name of the resource within the book; empty for an unknown GUID. Valid until this thread's next call.
const char* ust_reader_renderer_getUri(const char* guid);

/// Moves the screen reader's focus and the caret to the current text, with `move` by way of the top of the page.
/// False when there is no way into the page, and always with `move`.
bool ust_reader_renderer_focusScreenReader(bool move);

/// Runs the command `argv[0]` with the other texts as its arguments. Its replies, if any, go to `reply` before this
/// returns, each valid only during that call. False for an unknown command, otherwise the command's own result.
bool ust_reader_js_execute(int argc, const char** argv, void (*reply)(const char* text));

/// Whether the engine's own page scripts send this command. Other commands can read and overwrite files, so the host
/// refuses them when they come from the web view.
bool ust_reader_js_isPageCommand(const char* name);

#ifdef __cplusplus
}
#endif
