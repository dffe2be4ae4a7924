// What the text page and the PDF page share. A page's files are joined into one script, whose plain functions are what
// the engine and the host call. `$.reader` holds the settings, and the host defines `ust_engine`.
"use strict";

const LONG_PRESS_MS = 700;
const SCREEN_READER_FOCUS_DELAY_MS = 500;

// The host lets through only the commands that ust_reader_js_isPageCommand lists.
function sendCommand(...texts) {
    ust_engine(texts.map((text) => String(text ?? "")));
}

function navigateByMode(mode, forward) {
    sendCommand(forward ? "ust_reader_navigation_nextOfMode" : "ust_reader_navigation_prevOfMode", mode);
}

function isTrue(value) {
    return ["true", "1"].includes(String(value));
}

function focusLineCount() {
    return parseInt($.reader.focusLines, 10) || 0;
}

function centresWords() {
    return $.reader.scrollType === "center-word";
}

function clamp(value, lowest, highest) {
    return Math.min(Math.max(value, lowest), highest);
}

function hasModifier(event) {
    return event.ctrlKey || event.altKey || event.metaKey || event.shiftKey;
}

// Unlike jQuery's, these listeners may cancel scrolling.
function listen(type, listener) {
    window.addEventListener(type, listener, { passive: false });
}

// Lets through one event of a burst, such as one turn of a wheel.
function atMostEvery(milliseconds, action) {
    let lastTime = -Infinity;
    return (...values) => {
        if (performance.now() - lastTime < milliseconds) return;
        lastTime = performance.now();
        action(...values);
    };
}

// The selected text as shown, its lines and paragraphs parted as the page parts them, without the numbers that the
// page writes at the start of list items for a screen reader: they are taken out of the page's text while it is read.
function selectedText() {
    const selection = getSelection();
    if (!selection.rangeCount) return "";
    document.documentElement.classList.add("numbersUnread");
    try {
        return selection.toString();
    } finally {
        document.documentElement.classList.remove("numbersUnread");
    }
}

// Where the page itself last put the caret, which the reading position does not follow, as it is there already.
let ownCaret = { node: null, offset: 0 };
// The focus that comes to the page finds the caret where it last was, and the host then has the page bring it to the
// reading position: until then the caret is an old one.
let caretIsOld = false;

// A screen reader goes on reading from the caret, not from the focus. A leading space may belong to the line above.
function caretStartOf(element) {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT, (node) =>
        /\S/.test(node.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP,
    );
    const text = walker.nextNode();
    return { node: text ?? element, offset: Math.max(text?.data.search(/\S/) ?? 0, 0) };
}

function moveCaretTo(element) {
    moveCaretToPlace(caretStartOf(element));
}

function moveCaretToPlace(place) {
    ownCaret = { node: place.node, offset: place.offset };
    caretIsOld = false;
    getSelection().collapse(place.node, place.offset);
}

// An element that the page gives the focus to holds a tab stop only while it has the focus: one that keeps it is an
// object of its own to a screen reader, which takes the objects of a line by their order among those of the paragraph,
// where a sentence has no place in the text. The caret that moves on takes the focus from it.
function lendFocusTo(element) {
    if (element.hasAttribute("tabindex")) return;
    element.tabIndex = -1;
    element.addEventListener("focusout", () => element.removeAttribute("tabindex"), { once: true });
}

// Gives the focus to the element and leaves the caret where it was, which the focus would have moved.
function focusKeepingCaret(element, node, offset) {
    lendFocusTo(element);
    element.focus({ preventScroll: true });
    if (!node) return;
    ownCaret = { node, offset };
    getSelection().collapse(node, offset);
}

// The table that the screen reader was last in. A caret that moves into a table is read as its cell's text alone,
// and a focus within the table tells the cells around it but not the table itself: the table takes the focus first,
// which the screen reader tells with its rows and columns, and then the place in it, with its row and column. A line
// step that would bring the caret into a table is the page's to take, so that the cell is heard once, after the
// table: the caret comes after the focus, where the screen reader has been told of it already. A caret that came in
// otherwise, as by the screen reader's own keys, stays where the reader put it.
let tableEntered = null;

function tableOf(element) {
    return element?.closest("td, th")?.closest("table") ?? null;
}

// The line reached, where it is given, names the element and places the caret as for focusForScreenReader. Ends the
// placement that the caller began.
function tellTable(table, element, line) {
    const tableIsToldMs = 300;
    tableEntered = table;
    const { focusNode: node, focusOffset: offset } = getSelection();
    focusKeepingCaret(table, node, offset);
    setTimeout(() => focusForScreenReader(element, line), tableIsToldMs);
}

function enterTableAt(element) {
    const table = tableOf(element);
    if (table === tableEntered) return;
    tableEntered = table;
    if (!table) return;
    beginOwnPlacement();
    tellTable(table, element);
}

// Where a line step of the caret starts, with the middle of its line; null where the caret is in no text.
function lineStepStart(waiting) {
    const selection = getSelection();
    if (!waiting && (!selection.rangeCount || !selection.isCollapsed)) return null;
    const { node, offset } = waiting ?? { node: selection.focusNode, offset: selection.focusOffset };
    if (!(node instanceof Text)) return null;
    const at = document.createRange();
    if (waiting) at.setStart(node, offset);
    const caret = letterAfter(node, offset) ?? (waiting ? at : selection.getRangeAt(0)).getClientRects()[0];
    if (!caret) return null;
    return { node, offset, middle: caret.top + caret.height / 2 };
}

// The box of the letter after the caret, where that tells its line better than the caret's own box; null elsewhere. A
// caret is drawn where it was put, which at the end of a text, as of a link's words, may be the end of a line that
// wraps at the space after it: a screen reader that puts its caret there takes it for the start of the next line, at
// the first letter that the block goes on with. Before a space within a text, the caret's box tells its line.
function letterAfter(node, offset) {
    const mostTexts = 4;
    const isHeard = /[^\s\u200B\u2060]/;
    if (offset < node.data.length) return isHeard.test(node.data[offset]) ? letterBox(node, offset) : null;
    const block = node.parentElement?.closest("p, li, td, th, div, dd, dt, h1, h2, h3, h4, h5, h6");
    let count = 0;
    for (const text of textsFrom(node, true)) {
        if (text === node) continue;
        if (++count > mostTexts || !block?.contains(text)) return null;
        const at = text.data.search(isHeard);
        if (at >= 0) return letterBox(text, at);
    }
    return null;
}

// The texts that hold words, from the given one on, ahead or back. The marks that keep a link in its line, which are
// not heard, hold none: a cell that begins with a link is read from the link's words, which follow them.
function* textsFrom(node, forward) {
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, (text) =>
        /[^\s\u200B\u2060]/.test(text.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP,
    );
    walker.currentNode = node;
    for (let text = node; text; text = forward ? walker.nextNode() : walker.previousNode()) yield text;
}

// Whether the text, or its part past the caret where it is the caret's, is drawn in a line past the caret's.
function isPastLine(text, start, forward) {
    return lineBoxReached(text, start, forward) !== null;
}

function cellOf(element) {
    return element?.closest("td, th") ?? null;
}

// The text that a step of the caret by a line reaches, where that is in a table other than the caret's, or null. Within
// a table, a line step goes from cell to cell in the order in which they are written, into a table from its first or
// to its last.
function tableBeyondCaret(forward, waiting) {
    const mostTexts = 64;
    const start = lineStepStart(waiting);
    if (!start) return null;
    let count = 0;
    for (const node of textsFrom(start.node, forward)) {
        if (++count > mostTexts) break;
        if (!isPastLine(node, start, forward)) continue;
        const table = tableOf(node.parentElement);
        const isOther = table && table !== tableOf(start.node.parentElement);
        return isOther ? { table, element: node.parentElement, text: node } : null;
    }
    return null;
}

// The next cell's text, in the order in which the document is written, that a line step reaches from the caret's cell
// where that holds no further line of its own, with its table where that is another than the caret's; null where
// the step leaves the cells. A cell's own text comes before a table that it holds, whose cells come before what
// follows it. The screen reader's own step there reads the cell's text alone, and a focus that comes to it tells its
// row and column too, as for the first cell reached.
function cellBeyondCaret(forward, waiting) {
    const start = lineStepStart(waiting);
    const cell = cellOf(start?.node.parentElement);
    if (!cell) return null;
    for (const node of textsFrom(start.node, forward)) {
        const next = cellOf(node.parentElement);
        if (next === cell) {
            if (isPastLine(node, start, forward)) return null;
            continue;
        }
        if (!next) return null;
        const table = tableOf(next);
        return { element: node.parentElement, text: node, table: table === tableOf(cell) ? null : table };
    }
    return null;
}

// The line that a step of the caret by a line reaches, where that line begins with a link: the sentence of the link's
// words, which takes the focus, and the words of the line, which name it while it has the focus; null for any other
// line. A screen reader reads such a line object by object, each by its own text at its place in the line, where the
// marks that keep the link in its line stand: it says them before the link's words, as a pause and an empty line in
// braille. The step is the page's to take, and the line, told as the focus, is heard at once with its link, as far as
// it goes: a sentence that goes on past it is the screen reader's to read on, line by line, from its start, and
// what follows the sentence in the line is heard with it.
function linkLineBeyondCaret(forward, waiting) {
    const mostTexts = 64;
    const start = lineStepStart(waiting);
    if (!start) return null;
    let reached = null;
    let count = 0;
    for (const node of textsFrom(start.node, forward)) {
        if (++count > mostTexts) return null;
        if (isPastLine(node, start, forward)) {
            reached = node;
            break;
        }
    }
    const element = reached?.parentElement;
    const block = element?.closest("li, td, th, p, div, dd, dt");
    const link = block?.querySelector("[data-begins-line]");
    if (!link || tableOf(element) !== tableOf(link)) return null;
    // Past the link, which the walk begins with, and the marks within it.
    const [, words] = textsFrom(link, true);
    const sentence = words?.parentElement.closest(".sentence");
    const firstWord = words ? letterBox(words, Math.max(words.data.search(/\S/), 0)) : null;
    const line = firstWord ? lineBoxReached(reached, start, forward) : null;
    if (!sentence || !line || !isInLineOf(firstWord, line)) return null;
    const heard = wordsOfLine(block, line, { node: words, offset: 0 });
    return heard === null ? null : { element: firstPieceOf(sentence), words: heard };
}

// The words of the line within the block from the place where it begins on, as wordsOf reads them: a link that begins
// the block, where the line begins with its words, is said to be one before them. Null where the line holds more texts
// than are looked at.
function wordsOfLine(block, line, begin) {
    const mostTexts = 64;
    const end = endOfLine(begin, block, line, mostTexts);
    if (!end) return null;
    const link = block.querySelector("[data-begins-line]");
    const [, linkWords] = link ? textsFrom(link, true) : [];
    const heard = document.createRange();
    const beginsWithLink = linkWords === begin.node && !/\S/.test(linkWords.data.slice(0, begin.offset));
    if (beginsWithLink) heard.setStartBefore(link);
    else heard.setStart(begin.node, begin.offset);
    heard.setEnd(end.node, end.offset);
    return wordsOf(heard);
}

// The line of a cell that a line step into it reaches, from the text that the step reaches first there: the cell's
// first line ahead, its last back. The screen reader says a focused object's name whole, and ends it with a pause: a
// cell that goes on for lines, told by its whole sentence, would be heard at once with the lines that the next steps
// read again. Null where the line is not drawn or holds more texts than are looked at.
function cellLineReached(text, forward) {
    const cell = cellOf(text.parentElement);
    const boxes = [...textRange(text).getClientRects()].filter((box) => box.height > 0);
    const line = forward ? boxes[0] : boxes.at(-1);
    return cell && line ? lineToldAsFocus(cell, text, line, forward) : null;
}

// The drawn line of the block that a step reaches in the text given, told as a focus: the sentence that the line
// begins within takes it, named by the words of the line where those are not the sentence's, and the caret comes where
// the line begins, so that the next step reads on from that line. Null where the line holds more texts than are looked
// at.
function lineToldAsFocus(block, text, line, forward) {
    const mostTexts = 64;
    let begin = { node: text, offset: firstOffsetInLine(text, line) };
    if (!forward) {
        let count = 0;
        for (const node of textsFrom(text, false)) {
            if (!block.contains(node)) break;
            if (++count > mostTexts) return null;
            const offset = firstOffsetInLine(node, line);
            if (offset >= node.data.length) break;
            begin = { node, offset };
            if (offset > 0) break;
        }
    }
    // A list item's number, at the start of its line, is read with the item's first sentence.
    const number = begin.node.parentElement.closest(".itemMarker");
    const sentence = number && typeof sentenceOfNumber === "function" ? sentenceOfNumber(number) : null;
    const element = firstPieceOf(sentence ?? begin.node.parentElement.closest(".sentence") ?? begin.node.parentElement);
    const words = wordsOfLine(block, line, begin);
    if (words === null) return null;
    const start = caretStartOf(element);
    const beginsElement = element.contains(begin.node) && !/\S/.test(textBetween(start, begin));
    return {
        element,
        words: words === wordsOfSentence(element) ? undefined : words,
        caret: beginsElement ? undefined : begin,
    };
}

// Letters of a script written from the left, and figures, which are drawn from the left within a line of words
// written from the right.
const DRAWN_FROM_THE_LEFT =
    /\p{Nd}|(?![\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}])\p{L}/u;

// Whether the web view, asked for the line at a place in the block, answers with more than that line: where a block is
// laid out from the right, with the line the next one or a part of it, and where a block laid out from the left holds
// words written from the right, as the page lays out such a block for a screen reader, a part of the next line where
// words or figures drawn from the left stand at its end. It finds where a line ends by where the next line's words
// stand across it, which the words of one direction drawn within the other do not tell. The screen reader then reads
// the line with the words of the next.
function givesLinesRunningOn(block) {
    if (getComputedStyle(block).direction === "rtl") return true;
    const words = block.children.length === 1 && block.firstElementChild.matches(".rightToLeftWords");
    return words && DRAWN_FROM_THE_LEFT.test(block.textContent);
}

// Whether the block's words are drawn in more than one line: the web view gives a line alone that has none after it.
function blockWraps(block) {
    const boxes = [...textRange(block).getClientRects()].filter((box) => box.height > 0);
    return boxes.length > 1 && !isInLineOf(boxes.at(-1), boxes[0]);
}

// The line that a step of the caret by a line reaches, told as a focus as lineToldAsFocus tells it, where that line
// lies in a block whose lines the web view does not give a screen reader one by one; null for any other line. Such a
// step is the page's to take, whether the line lies within the sentence that has the focus or beyond it, and the
// caret follows on the next key.
function runningOnLineBeyondCaret(forward, waiting) {
    const mostTexts = 64;
    const start = lineStepStart(waiting);
    if (!start) return null;
    let count = 0;
    for (const node of textsFrom(start.node, forward)) {
        if (++count > mostTexts) return null;
        const line = lineBoxReached(node, start, forward);
        if (!line) continue;
        const block = node.parentElement.closest("p, li, td, th, div, dd, dt, h1, h2, h3, h4, h5, h6");
        // A table's lines, its caption's among them, go as its cells do.
        const inTable = node.parentElement.closest("table");
        if (!block || inTable || !blockWraps(block) || !givesLinesRunningOn(block)) return null;
        const told = lineToldAsFocus(block, node, line, forward);
        // The caret waits for the next key also where the line begins its sentence: one that came to the sentence
        // now would be read by the web view's line, with the line before it.
        return told && { ...told, caret: told.caret ?? caretStartOf(told.element) };
    }
    return null;
}

// The line of the cell that a step reached, as cellLineReached finds it, or else the cell's sentence whole.
function lineOfCellReached(step, forward) {
    return cellLineReached(step.text, forward) ?? { element: firstPieceOf(step.element) };
}

// The text from the one place to the other, which follows it.
function textBetween(from, to) {
    const range = document.createRange();
    range.setStart(from.node, from.offset);
    range.setEnd(to.node, to.offset);
    return range.toString();
}

// The box of the letter at the offset, or null where it is not drawn.
function letterBox(text, offset) {
    const range = document.createRange();
    range.setStart(text, offset);
    range.setEnd(text, Math.min(offset + 1, text.data.length));
    return [...range.getClientRects()].find((box) => box.height > 0) ?? null;
}

// Whether the box stands in the line: its middle lies within the line's height.
function isInLineOf(box, line) {
    const middle = box.top + box.height / 2;
    return middle > line.top && middle < line.bottom;
}

// The box of the text's part in the line next to the caret's, ahead or back, that a line step reaches.
function lineBoxReached(text, start, forward) {
    const range = textRange(text);
    if (text === start.node) range[forward ? "setStart" : "setEnd"](text, start.offset);
    const isBeyond = (box) => box.height > 0 && (forward ? box.top > start.middle : box.bottom < start.middle);
    const beyond = [...range.getClientRects()].filter(isBeyond);
    return (forward ? beyond[0] : beyond.at(-1)) ?? null;
}

// Where the line ends within the block: after the last letter drawn in it, from the place given on, which is in it;
// null where the line holds more texts than are looked at.
function endOfLine(begin, block, line, mostTexts) {
    let end = null;
    let count = 0;
    for (const node of textsFrom(begin.node, true)) {
        if (!block.contains(node)) break;
        if (++count > mostTexts) return null;
        const from = node === begin.node ? begin.offset : 0;
        const range = textRange(node);
        range.setStart(node, from);
        const boxes = [...range.getClientRects()].filter((box) => box.height > 0);
        if (boxes.length === 0) continue;
        if (!isInLineOf(boxes[0], line)) break;
        if (isInLineOf(boxes.at(-1), line)) {
            end = { node, offset: node.data.length };
            continue;
        }
        // The letters in the line come before those past it.
        return { node, offset: firstLetterPast(node, (box) => !box || isInLineOf(box, line), from) };
    }
    return end;
}

function textRange(text) {
    const range = document.createRange();
    range.selectNodeContents(text);
    return range;
}

// The place in the line that a step of the caret by a line reaches, where the caret is in the element that was lent a
// role with the focus, or waits to come there, and that line lies within it too, as in a sentence that goes on for
// lines; null elsewhere. The role goes on that key, and the caret that the key moves meanwhile is told in the object
// that goes with it: the screen reader reads nothing there. Such a step is the page's to take, once the element is
// again part of its paragraph.
function lineWithinLentRole(forward, waiting) {
    const mostTexts = 64;
    const element = elementWithLentRole;
    const start = element ? lineStepStart(waiting) : null;
    if (!start || !element.contains(start.node)) return null;
    let count = 0;
    for (const node of textsFrom(start.node, forward)) {
        if (++count > mostTexts || !element.contains(node)) return null;
        const line = lineBoxReached(node, start, forward);
        if (line) return { node, offset: firstOffsetInLine(node, line) };
    }
    return null;
}

// The offset of the text's first letter drawn in the line, whose letters come after those of the lines above it.
function firstOffsetInLine(text, line) {
    return firstLetterPast(text, (box) => box !== null && box.top + box.height / 2 < line.top);
}

// The offset of the text's first letter past those after `from` that `goesOn` takes by their boxes (null for a letter
// not drawn), where those come first: the length where all of them do. A letter that is not drawn, as a space before
// a line break or one of many that the page draws as one, stands where the drawn letter before it stands: taken by
// itself it would end the line above at the space, and the caret put there is in no line at all.
function firstLetterPast(text, goesOn, from = -1) {
    let [before, past] = [from, text.data.length];
    while (past - before > 1) {
        const middle = Math.floor((before + past) / 2);
        if (goesOn(drawnLetterBox(text, middle, from))) before = middle;
        else past = middle;
    }
    return past;
}

// The box of the letter at the offset, or where that is not drawn, of the nearest drawn one before it and after
// `from`; null where none of those looked at is drawn.
function drawnLetterBox(text, offset, from) {
    const mostLetters = 64;
    for (let at = offset; at > from && offset - at < mostLetters; --at) {
        const box = letterBox(text, at);
        if (box) return box;
    }
    return null;
}

function stepOutOfLentRole(within) {
    const roleSettlesMs = 100;
    caretWaiting = null;
    beginOwnPlacement();
    takeBackRole();
    setTimeout(() => {
        if (within.node.isConnected) getSelection().collapse(within.node, within.offset);
        endPlacement();
    }, roleSettlesMs);
}

// The reading position follows the line that a screen reader reads, so that a bookmark, playing and Where Am I start
// there: `reach` is given the element at the caret once the caret has rested for a moment, as a reader who holds an
// arrow key passes many lines. While the book plays, the caret follows the position and not the other way round.
function followCaret(reach) {
    const restMs = 150;
    const caretComesMs = 2000;
    let resting = 0;
    const onRest = () => {
        const selection = getSelection();
        const { focusNode: node, focusOffset: offset } = selection;
        const isOwn = node === ownCaret.node && offset === ownCaret.offset;
        ownCaret = { node: null, offset: 0 };
        if (isOwn || caretIsOld || !node || !selection.isCollapsed || $.reader.isPlaying) return;
        // A caret that moves while the keys are elsewhere, as on the play button, is not the reader's: the screen
        // reader puts one at the top of the page when the window comes back to the front.
        if (!document.hasFocus()) return;
        const element = node instanceof Element ? node : node.parentElement;
        enterTableAt(element);
        reach(element);
    };
    if (!$.reader.screenReaderRunning) return;
    linesAreFollowed = true;
    let lastFocus = 0;
    window.addEventListener("focus", () => {
        caretIsOld = true;
        clearTimeout(lastFocus);
        lastFocus = setTimeout(() => (caretIsOld = false), caretComesMs);
    });
    document.addEventListener("selectionchange", () => {
        clearTimeout(resting);
        resting = setTimeout(onRest, restMs);
    });
    document.addEventListener("keydown", (event) => {
        if (event.defaultPrevented) return;
        const end = pageEndOfKey(event);
        // While the book plays it reads on from there, in its own voice, and the focus follows it without a word.
        if (end && $.reader.isPlaying) {
            event.preventDefault();
            reach(end);
            return;
        }
        if ($.reader.isPlaying) {
            if (isLineStep(event)) bringWaitingCaret();
            return;
        }
        if (end) {
            event.preventDefault();
            beginOwnPlacement();
            holdCaretAfterStep();
            focusForScreenReader(end);
            reach(end);
            return;
        }
        if (!isLineStep(event)) return;
        // Nothing lies below the book's last line, which says that the book ends: Down there would only move the
        // caret to the line's end, and the screen reader would read the line again.
        if (event.key === "ArrowDown" && caretIsAtTheBooksEnd()) {
            event.preventDefault();
            return;
        }
        // The caret that waits comes only where the step is the screen reader's: one that the page takes is heard
        // from the focus alone, which a caret moved first would have the screen reader read as a line of its own.
        const forward = event.key === "ArrowDown";
        const waiting = waitingCaret();
        const button = nextPartButtonWithCaret(waiting);
        // Up from the button goes to the place before it, and Down from the rule above it to the button itself.
        const below = !button && forward ? nextPartButtonBelow(waiting) : null;
        const before = button && !forward ? placeBefore(button) : below;
        // Within a table the cells go by the order in which they are written, and a nested table is entered
        // where its cells come in that order, not where its lines are drawn.
        const step = (button && forward) || before ? null : cellBeyondCaret(forward, waiting);
        const entry = step?.table ? step : (button && forward) || before || step ? null : tableBeyondCaret(forward, waiting);
        // A sentence that the book's inline elements cut, as a link that begins a cell does, is heard from its first
        // piece: the caret that follows the focus to a later one is read as a line of its own.
        const inCell = step && !step.table ? lineOfCellReached(step, forward) : null;
        const takesLine = !(button && forward) && !before && !entry;
        const line =
            inCell ??
            (takesLine ? (linkLineBeyondCaret(forward, waiting) ?? runningOnLineBeyondCaret(forward, waiting)) : null);
        const cell = line?.element;
        if (!(button && forward) && !before && !entry && !cell) {
            const within = lineWithinLentRole(forward, waiting);
            if (!within) return bringWaitingCaret();
            event.preventDefault();
            return stepOutOfLentRole(within);
        }
        caretWaiting = null;
        if (button && forward) {
            event.preventDefault();
            button.click();
            return;
        }
        if (before || cell) {
            event.preventDefault();
            beginOwnPlacement();
            if (inCell) keepRoleUntilFocusMoves();
            focusForScreenReader(before ?? cell, line);
            reach(before ?? cell);
            return;
        }
        event.preventDefault();
        beginOwnPlacement();
        const reached = lineOfCellReached(entry, forward);
        tellTable(entry.table, reached.element, reached);
        reach(reached.element);
    });
}

function caretIsAtTheBooksEnd() {
    const node = waitingCaret()?.node ?? getSelection().focusNode;
    const element = node instanceof Element ? node : node?.parentElement;
    return Boolean(element?.closest(".lastDocument_prompt"));
}

// Ctrl+Home and Ctrl+End go to the page's first or last place. A screen reader tells the caret that they move by the
// letter there, as for Home, where the Control is let go before the key, and else by the line, from the caret on: the
// sentence there takes the focus instead, and is read whole as a step to it is, and the caret follows on the next key.
// The sentence, or null for any other key.
// While the book plays, the place is one that it reads from: the button that goes on is none.
function pageEndOfKey(event) {
    const isEndKey = event.key === "Home" || event.key === "End";
    if (!isEndKey || !event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return null;
    const isReadFrom = (place) => !$.reader.isPlaying || !place.matches(".nextDocument_inner");
    const places = readablePlaces().filter(isReadFrom);
    return firstPieceOf(event.key === "Home" ? places[0] : places.at(-1));
}

// Whether the page or the book hides the element from a screen reader; a block that a large page keeps out of its reach
// for a while is not hidden so.
function isHiddenFromScreenReader(element) {
    return Boolean(element.closest("[aria-hidden=true]:not([data-out-of-reach])"));
}

// The page's places that a screen reader reads, in order: its shown sentences, its pictures and the button that goes
// on to the next part of the book.
function readablePlaces() {
    const isShown = (element) => element.getClientRects().length > 0 && !isHiddenFromScreenReader(element);
    const isPlace = (element) =>
        isShown(element) && (element.matches("img, .nextDocument_inner") || /\S/.test(element.textContent));
    const places = document.querySelectorAll(".sentence, img:not(.bookmark_container), .nextDocument_inner");
    return [...places].filter(isPlace);
}

// A sentence that the book's inline elements cut is read from its first piece.
function firstPieceOf(place) {
    return place ? (document.getElementById(piecesOf(place)[0]) ?? place) : null;
}

// The button that goes on to the next part of the book ends the page, as on a page that holds only a cover: a screen
// reader's line step from it finds nothing below, and above it only the blank around the rule that parts it from the
// text, where nothing is read. With the caret on it, or the focus on it and the caret in none of the book's text, Down
// goes on as the button does, and Up goes to the place before it. A step to the button that had the focus already
// may leave the caret there and the focus nowhere. Null elsewhere.
function nextPartButtonWithCaret(waiting) {
    const focusNode = waiting?.node ?? getSelection().focusNode;
    const caret = focusNode instanceof Element ? focusNode : focusNode?.parentElement;
    const button = caret?.closest(".nextDocument_inner") ?? document.activeElement?.closest(".nextDocument_inner");
    return button && (!caret || button.contains(caret) || !caret.closest("[section]")) ? button : null;
}

// The button that goes on, where the caret stands between it and the place before it, in the rule that parts them. A
// screen reader's Down would bring its caret into the button's words, which it reads as words alone, without what
// the button does or that it is one: the button takes the focus instead, and is heard by its name and role. Null
// elsewhere.
function nextPartButtonBelow(waiting) {
    const button = document.querySelector(".nextDocument_inner");
    const selection = getSelection();
    const node = waiting ? waiting.node : selection.focusNode;
    const offset = waiting ? waiting.offset : selection.focusOffset;
    if (!button || !node || button.contains(node)) return null;
    const places = readablePlaces();
    const last = places[places.indexOf(button) - 1];
    const between = document.createRange();
    if (last) between.setStartAfter(last);
    else between.setStart(document.body, 0);
    between.setEndBefore(button);
    return between.isPointInRange(node, offset) ? button : null;
}

function placeBefore(element) {
    const places = readablePlaces();
    return firstPieceOf(places[places.indexOf(element) - 1]);
}

// Orca reads nothing that came into view after the page loaded, not even where its caret lands, and passes over a
// paragraph, heading or bare span that gets the focus. It reads an element with another role, and does not name the
// role of a list item, which a heading also borrows for the moment. The role makes a new accessible object, which must exist before it takes the focus, and
// which stays until the next key or until the focus leaves: the screen reader holds on to it meanwhile.
let elementWithLentRole = null;
// The timer that brings back the objects hidden within that element (see lendRole).
let objectsComeBack = 0;

// The ids of the pieces of a sentence that the book's inline elements cut, in order, from any of them: the page lists
// them on each piece, or maps the first piece's id to those of the others; empty for a sentence in one piece.
function piecesOf(element) {
    if (element.dataset.pieces) return element.dataset.pieces.split(" ");
    const first = element.getAttribute("exId");
    const others = first ? window.idmap?.[first] : null;
    return Array.isArray(others) ? [first, ...others] : [];
}

const LINKS = ".ust_internalLink, .ust_externalLink, .ust_navigationLink, .ust_ebrailleLink, .ust_ignoreLink";

// A link's anchor is empty and the first of its text, which holds the link's words and all else that the link holds.
function linkOf(element) {
    for (let text = element.closest(".text"); text; text = text.parentElement?.closest(".text")) {
        const link = text.querySelector(`:scope > :first-child > :first-child > :is(${LINKS})`);
        if (link) return link;
    }
    return element.closest(LINKS);
}

// All that a sentence's words take, from any of its pieces: the page may cut a sentence at the book's inline elements.
function rangeOfSentence(element) {
    const ids = piecesOf(element);
    const range = document.createRange();
    range.setStartBefore((ids.length && document.getElementById(ids[0])) || element);
    range.setEndAfter((ids.length && document.getElementById(ids.at(-1))) || element);
    return range;
}

// The named link whose words the sentence begins within, its anchor standing before the sentence; null where none is.
function linkAroundStartOf(range) {
    const start = range.startContainer.childNodes[range.startOffset] ?? range.startContainer;
    const link = linkOf(start instanceof Element ? start : start.parentElement);
    return link?.matches("[href]") && !range.intersectsNode(link) ? link : null;
}

// The named links that a sentence holds, in order: the one whose words it begins within, and those whose anchors stand
// among its words.
function linksOfSentence(element) {
    const range = rangeOfSentence(element);
    const around = range.commonAncestorContainer;
    const holder = around instanceof Element ? around : around.parentElement;
    const within = [...holder.querySelectorAll(`:is(${LINKS})[href]`)].filter((link) => range.intersectsNode(link));
    return [linkAroundStartOf(range), ...within].filter((link) => link !== null);
}

// A sentence is read whole from the piece that takes the focus, by the words that a screen reader reads in its line: a
// link's words after the word that says a link is there, as the screen reader says it in a line; a formula by its
// spoken form, not in its MathML nor in the hidden words of speech; a picture by its description; and none of the
// silent characters that keep objects in their lines.
function wordsOfSentence(element) {
    return wordsOf(rangeOfSentence(element));
}

// The words of the range as wordsOfSentence reads them.
function wordsOf(range) {
    const whole = range.cloneContents();
    const linkWord = ` ${$.reader.linkWord} `;
    for (const anchor of whole.querySelectorAll(`:is(${LINKS})[href]`)) anchor.before(linkWord);
    if (linkAroundStartOf(range)) whole.prepend(linkWord);
    whole.querySelectorAll(".mathAlt").forEach((element) => element.remove());
    for (const formula of whole.querySelectorAll(".formula"))
        formula.replaceWith(formula.querySelector(".formulaWords")?.textContent ?? "");
    for (const picture of whole.querySelectorAll("img[alt]:not([aria-hidden])"))
        picture.replaceWith(` ${picture.alt} `);
    return whole.textContent.replace(/[\u200B\u2060]/g, "").replace(/\s+/g, " ").trim();
}

// What a screen reader takes for an object of its own within the text, such as a link, a named picture or a
// bookmark's mark.
const OBJECTS_IN_TEXT = "a[href], img, svg, [role], object, video, audio, canvas, iframe";

// The objects whose parent a screen reader keeps as it was when it read them: a link, and a picture, which it reads in
// its line as an object of its own. Where that parent has gone since, as the element that was lent a role, it finds
// no application for the object, and says nothing of it: such an object comes back as one of its own, whose parent
// the screen reader learns anew.
const OBJECTS_KNOWN_BY_PARENT = "a[href], img, [role=img]";

function renew(object) {
    const { focusNode } = getSelection();
    const holdsFocus = object.contains(document.activeElement) || object.contains(focusNode);
    if (!holdsFocus) object.parentNode.insertBefore(object, object.nextSibling);
}

// The objects within the element that lendRole hid come back, as they must before one of them takes the focus. The
// screen reader may still know one as the child of an element that has gone since it was last shown.
function showObjectsWithin(element) {
    for (const object of element?.querySelectorAll("[data-hidden-while-lent]") ?? []) {
        object.removeAttribute("aria-hidden");
        object.removeAttribute("data-hidden-while-lent");
        if (object.matches(OBJECTS_KNOWN_BY_PARENT)) renew(object);
    }
}

function takeBackRole() {
    clearTimeout(objectsComeBack);
    giveBackRoleOf(elementWithLentRole);
    elementWithLentRole = null;
    $(document).off(".lentRole");
}

function giveBackRoleOf(element) {
    if (element?.hasAttribute("data-lent-label")) {
        element.removeAttribute("aria-label");
        element.removeAttribute("data-lent-label");
    }
    showObjectsWithin(element);
    element?.removeAttribute("role");
    // The element goes as an object, and each link and picture within comes back as one of its own, unless it holds
    // the focus or the caret, which it would lose.
    for (const object of element?.querySelectorAll(OBJECTS_KNOWN_BY_PARENT) ?? []) renew(object);
}

// The element that has the role keeps it, as an object of its own, until the screen reader has heard of the next
// focus, which the caller brings: the screen reader tells what the new focus lies in, as a table's cell with its row
// and column, by what the focus that it had lay in, and tells nothing of it from a focus that has gone.
function keepRoleUntilFocusMoves() {
    const focusComesMs = 2000;
    const focusIsHeardMs = 400;
    const left = elementWithLentRole;
    if (!left) return;
    clearTimeout(objectsComeBack);
    elementWithLentRole = null;
    $(document).off(".lentRole");
    let fallBack = 0;
    const giveBack = () => {
        clearTimeout(fallBack);
        document.removeEventListener("focusin", onFocus);
        if (left !== elementWithLentRole) giveBackRoleOf(left);
    };
    const onFocus = (event) => {
        if (left.contains(event.target)) return;
        clearTimeout(fallBack);
        fallBack = setTimeout(giveBack, focusIsHeardMs);
    };
    document.addEventListener("focusin", onFocus);
    fallBack = setTimeout(giveBack, focusComesMs);
}

function isModifierKey(key) {
    return ["Control", "Shift", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "CapsLock"].includes(key);
}

// Ctrl+Tab and Ctrl+Shift+Tab, which step through the page's links, come here without the Control that the host takes
// off; Shift+Tab then names no key, though it comes from the Tab key.
function isTabKey(event) {
    return (event.key === "Tab" || event.code === "Tab") && !event.altKey && !event.metaKey;
}

// The program's own keys all hold Control, Alt or Meta, or are function keys, or step through the links, or are Escape,
// which closes the book: such a key opens an alert, a dialog or a menu, moves the reading position or the focus itself,
// or leaves the page, and never moves the caret within the element. The element that the screen reader's focus is on
// stays as it was until the focus has left it: one gone first would have the screen reader say nothing of the window
// that the focus comes to.
function isProgramKey(event) {
    const held = event.ctrlKey || event.altKey || event.metaKey;
    return isModifierKey(event.key) || held || /^F\d+$/.test(event.key) || event.key === "Escape" || isTabKey(event);
}

// The page tells the screen reader of a new focus as it next draws itself, not as the focus moves: an object that is
// to go once the focus has left it goes after that, or the screen reader would find its own focus gone first and
// say nothing of the new one. Waiting for the next task alone loses that race when the page draws late.
function onceFocusIsTold(then) {
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then)));
}

// The element is named by the words given, where they are heard in its place, as those of its line.
function lendRole(element, words) {
    if (element === elementWithLentRole) return;
    takeBackRole();
    if (element.hasAttribute("role") || !element.matches("span, p, div, h1, h2, h3, h4, h5, h6")) return;
    elementWithLentRole = element;
    element.setAttribute("role", "listitem");
    // An object within, such as a link that the sentence holds or a bookmark's mark, makes the screen reader pass over
    // the focus in silence: it takes such an item for a list of the objects that it holds. The objects are hidden
    // until the screen reader has heard of the focus, and the item is named by the words of the whole sentence, theirs
    // among them. Then they are the page's again at once, for the screen reader's lists of links and its keys among
    // them: it reads a focus within some tens of milliseconds of its coming, and a reader's next key comes later. A
    // focus that never comes gives them back too.
    const focusIsHeardMs = 400;
    const focusComesMs = 2000;
    const objects = [...element.querySelectorAll(OBJECTS_IN_TEXT)].filter((object) => !isHiddenFromScreenReader(object));
    if (words || objects.length > 0 || piecesOf(element).length > 0 || linksOfSentence(element).length > 0) {
        element.setAttribute("aria-label", words || wordsOfSentence(element));
        element.setAttribute("data-lent-label", "");
    }
    for (const object of objects) {
        object.setAttribute("aria-hidden", "true");
        object.setAttribute("data-hidden-while-lent", "");
    }
    if (objects.length > 0) {
        const showAfter = (ms) => {
            clearTimeout(objectsComeBack);
            objectsComeBack = setTimeout(() => elementWithLentRole === element && showObjectsWithin(element), ms);
        };
        showAfter(focusComesMs);
        element.addEventListener("focus", () => elementWithLentRole === element && showAfter(focusIsHeardMs), {
            once: true,
        });
    }
    // A key of the program's moves nothing here, and may show an alert or a dialog: taking the role back then would
    // pull the screen reader into the page just as the alert is shown, and it would read the alert twice. A step that
    // the program makes lends the role to the element it reaches, which takes it back from this one. A key that moves the
    // caret takes the role back before the caret moves, so that the screen reader reads what the caret reaches from the
    // paragraph: while the sentence is an object of its own, which has no place in the paragraph's text, the links and
    // pictures that follow it in the paragraph are taken for the objects beside them. A focus that moves on, as to a
    // link after it, finds the element where it was until the screen reader has heard of the new focus: an element
    // that gave back its role first would have gone from under the screen reader's own focus, which then says nothing
    // of the new one. A focus that moves within it, as to a link of its own, keeps the role: the screen reader finds
    // the new focus's application through the objects that hold it, and says nothing of a focus that one of them has
    // left meanwhile.
    const takeBackOnceFocusMoved = () => onceFocusIsTold(() => elementWithLentRole === element && takeBackRole());
    // The keys that step through the links show those within first, one of which may take the focus.
    $(document)
        .on("keydown.lentRole", (event) => {
            if (isTabKey(event)) showObjectsWithin(element);
            isProgramKey(event) || takeBackRole();
        })
        .on("focusin.lentRole", (event) => element.contains(event.target) || takeBackOnceFocusMoved());
}

// The element that the screen reader was last sent to: a second call for it before the next key, as when a new page
// repeats the step that brought it, would be read twice. Once the keys have left the page, as for a list of bookmarks,
// the screen reader has left it too, and a place chosen there is read even where the reader already was.
let sentForScreenReader = null;
window.addEventListener("keydown", (event) => isModifierKey(event.key) || (sentForScreenReader = null), true);
window.addEventListener("blur", () => (sentForScreenReader = null));
// A place reached while the keys are elsewhere, which the focus takes when the keys come back.
let waitingForFocus = null;

// A leading space is drawn at the end of the line above, and a caret on it would be another place than where the screen
// reader puts its own on the element: the space goes before the element, whose text then begins with a word.
function startAtWord(element) {
    for (let first = element.firstChild; first instanceof Text && /^\s/.test(first.data); first = element.firstChild) {
        const space = first.data.match(/^\s+/)[0];
        if (space.length < first.data.length) first.splitText(space.length);
        element.before(first);
    }
}

// Where the screen reader has put the caret on the focus already, moving it again would have it read the line once more.
function caretIsAtStartOf(element) {
    const selection = getSelection();
    const node = selection.focusNode;
    if (!selection.isCollapsed || !(node instanceof Text) || !element.contains(node)) return false;
    const before = document.createRange();
    before.setStart(element, 0);
    before.setEnd(node, selection.focusOffset);
    if (/\S/.test(before.toString())) return false;
    ownCaret = { node, offset: selection.focusOffset };
    caretIsOld = false;
    return true;
}

// A screen reader takes a caret that moves just after a key for a move of the caret by that key: after a paging key it
// reads the caret's line over the text that the focus brings, and after an arrow with Alt the letter at the caret, as
// for a step by a letter. The caret is reported in the object that holds the sentence, as a list item's paragraph
// that begins with its number, and not in the sentence that has the focus. After a step by a key the caret stays
// until the next key in the page, unless the screen reader has moved it meanwhile: it goes on from the focus by itself.
let caretWaitsUntil = 0;
// The caret that waits for the next key, where it waits, the element that it goes to then and, where it is not the
// element's start, the place in it, held as a range that follows the changes of the page's text; null for none.
let caretWaiting = null;

function holdCaretAfterStep() {
    const stepArrivesMs = 2000;
    caretWaitsUntil = performance.now() + stepArrivesMs;
}

// A caret at the element or within it, which goes to the screen reader with the element's focus, at times just
// before it: the screen reader then takes the caret for the focus, and passes over the focus in silence. Such a caret
// leaves until the focus has been told.
function takeCaretFrom(element) {
    const selection = getSelection();
    const whole = document.createRange();
    whole.selectNode(element);
    if (selection.rangeCount && whole.isPointInRange(selection.focusNode, selection.focusOffset))
        selection.removeAllRanges();
}

// Once the focus has been told. After a step by a key the caret comes on the next key, at the element, and not
// back where the focus found it: a caret put back then is a move that the screen reader reads as one of that key's. A
// picture holds no caret: one put at it stands in the object of its line, which a screen reader reads after the
// picture that it has just said, with the joiner that holds the caret there as a word of its own. So does a caret
// that is to come to a later line of the element than its first: moved now, it would be read as a line of its own.
function placeCaretAt(element, at) {
    caretWaiting = null;
    const isPicture = element.matches("img, [role=img]");
    if (performance.now() >= caretWaitsUntil && !isPicture && !at) {
        caretIsAtStartOf(element) || moveCaretTo(element);
        return;
    }
    caretWaitsUntil = 0;
    const { focusNode: node, focusOffset: offset } = getSelection();
    caretWaiting = { element, node, offset, at };
}

// The host holds the reader's keys while the page puts the focus and the caret at a new place, where a key that came
// first would act on the old place or be undone: each placement counts from when it is asked for until the caret is
// there, one that waits for the keys to come back too, and the host hears once none is left.
let placementsOnTheirWay = 0;
// A key that the host let through before it heard of a placement reaches the page in its midst, as the view hands the
// page its keys one at a time: the page refuses such a key, and the host gives it again once the placement is over.
// A placement never holds the keys for longer than the host would.
const placementHoldsKeysMs = 3000;
let placementBegan = 0;
let keysRefused = 0;
let refusedKeysWait = 0;

function beginPlacement() {
    if (placementsOnTheirWay++ === 0) placementBegan = performance.now();
}

// One that the page makes of itself, which the host learns of only now.
function beginOwnPlacement() {
    beginPlacement();
    sendCommand("ust_focusComing");
}

function giveBackRefusedKeys() {
    clearTimeout(refusedKeysWait);
    if (keysRefused > 0) sendCommand("ust_giveKeysAgain", keysRefused);
    keysRefused = 0;
}

function endPlacement() {
    placementsOnTheirWay = Math.max(placementsOnTheirWay - 1, 0);
    if (placementsOnTheirWay > 0) return;
    giveBackRefusedKeys();
    sendCommand("ust_focusPlaced");
}

// A place that a step reaches takes the focus a moment later, where the screen reader reads it. While the page has the
// keys, they need not wait for that: a key that acts in the text and comes meanwhile has the caret come to the place at
// once, and goes on from there, heard as it is pressed; the place then takes the focus no more, which would have it
// read over what the key brought. The keys wait as before for a place that holds no caret, such as a picture, and on a
// page that has not yet had the focus: a book or a part that opens is heard first, by the place it opens at.
const placesAwaitingFocus = new Set();
let pageHasHadFocus = false;
document.addEventListener("focusin", (event) => event.target !== document.body && (pageHasHadFocus = true), true);

// Whether a placement, or a place that waits to take the focus, is on its way.
function placeIsOnItsWay() {
    return placementsOnTheirWay > 0 || placesAwaitingFocus.size > 0;
}

// Text of the book, where the caret may come for a key: not a picture, a formula or an element of a role of its own.
function holdsCaretForKeys(place) {
    const hasRole = place !== elementWithLentRole && place?.hasAttribute("role");
    const isText = place?.closest("[section]") && /\S/.test(place.textContent);
    return Boolean(place?.isConnected && isText && !hasRole && !place.matches("img, svg, .formula"));
}

// `placeOf` gives the place once the moment has passed, or a key has come; `focus` gives it the focus, and ends the
// placement that it is given.
function focusAfterWait(placeOf, focus) {
    if (!$.reader.screenReaderRunning || !pageHasHadFocus || !holdsCaretForKeys(placeOf())) {
        beginPlacement();
        setTimeout(focus, SCREEN_READER_FOCUS_DELAY_MS);
        return;
    }
    // While the keys are elsewhere, as in a list that chose the place, they wait for it until they come back.
    const wait = { placeOf, timer: 0, holdsKeys: !document.hasFocus() };
    if (wait.holdsKeys) beginPlacement();
    wait.timer = setTimeout(() => {
        placesAwaitingFocus.delete(wait);
        beginOwnPlacement();
        if (wait.holdsKeys) endPlacement();
        focus();
    }, SCREEN_READER_FOCUS_DELAY_MS);
    placesAwaitingFocus.add(wait);
    if (placementsOnTheirWay === 0) sendCommand("ust_focusPlaced");
}

// The keys that act in the text: all but the program's own, and the ones that step through the links, which go on from
// the caret. Escape and the function keys leave the text or open a window over it, where the place waits for the keys
// to come back.
function actsInText(event) {
    const held = event.ctrlKey || event.altKey || event.metaKey;
    const leavesText = held || /^F\d+$/.test(event.key) || event.key === "Escape";
    return !isModifierKey(event.key) && (isTabKey(event) || !leavesText);
}

// Before any placement refuses the key and before anything of the page looks at the caret for it.
window.addEventListener(
    "keydown",
    (event) => {
        if (placesAwaitingFocus.size === 0 || placementsOnTheirWay > 0 || !actsInText(event)) return;
        const waits = [...placesAwaitingFocus];
        const place = waits.at(-1).placeOf();
        if (!holdsCaretForKeys(place)) return;
        placesAwaitingFocus.clear();
        waits.forEach((wait) => clearTimeout(wait.timer));
        caretWaiting = null;
        caretWaitsUntil = 0;
        startAtWord(place);
        tableEntered = tableOf(place);
        // The screen reader is at the place now, by the caret: the keys that come back to the text need not bring it.
        sentForScreenReader = place;
        moveCaretTo(place);
    },
    true,
);

window.addEventListener(
    "keydown",
    (event) => {
        const heldFor = performance.now() - placementBegan;
        if (placementsOnTheirWay === 0 || heldFor >= placementHoldsKeysMs) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        if (keysRefused++ === 0) refusedKeysWait = setTimeout(giveBackRefusedKeys, placementHoldsKeysMs - heldFor);
    },
    true,
);

// Where the waiting caret would come: at the start of its element or where it was to come, unless the caret has moved
// since; null for none.
function waitingCaret() {
    if (!caretWaiting) return null;
    const { element, node, offset, at } = caretWaiting;
    const selection = getSelection();
    const isWhereItWaits = selection.focusNode === node && selection.focusOffset === offset;
    if (!isWhereItWaits || !element.isConnected) return null;
    // A text that went takes the range to where it was, which is no place in the line.
    const place = at?.startContainer instanceof Text ? { node: at.startContainer, offset: at.startOffset } : null;
    return place?.node.isConnected ? place : caretStartOf(element);
}

function bringWaitingCaret() {
    const place = waitingCaret();
    caretWaiting = null;
    if (place) moveCaretToPlace(place);
}

// Whether followCaret hears the line steps, Up or Down alone, which the page may take for itself.
let linesAreFollowed = false;

function isLineStep(event) {
    return !hasModifier(event) && (event.key === "ArrowDown" || event.key === "ArrowUp");
}

// The waiting caret comes to its element on a key that moves the caret from where it is, and that the page lets
// through, before anything of the page looks at the caret for that key: the key moves it on from the element.
window.addEventListener(
    "keydown",
    (event) => {
        const moves = !(event.ctrlKey || event.altKey || event.metaKey || isModifierKey(event.key));
        if (moves && !(linesAreFollowed && isLineStep(event))) bringWaitingCaret();
    },
    true,
);

// The caret follows the focus, and the screen reader goes on from there. It passes over a focus that lands where it
// has already seen the caret. The line given, where it is, names the element by its words while it has the focus, and
// the caret comes to where the line begins, if not at the element's start. Ends the placement that the caller began.
function focusForScreenReader(element, line) {
    const roleSettlesMs = 100;
    const caretFollowsMs = 150;
    if (!element) return endPlacement();
    // The place where the line begins, which the page's own changes to the element, as of its leading space, move.
    const lineStart = line?.caret ? document.createRange() : null;
    lineStart?.setStart(line.caret.node, line.caret.offset);
    // While the keys are elsewhere, as on the play button, the screen reader would read each move of the caret as a
    // letter of the text there. A place that waits so takes the place of one that waited before.
    if (!document.hasFocus()) {
        if (waitingForFocus) endPlacement();
        waitingForFocus = element;
        return;
    }
    if (waitingForFocus) endPlacement();
    waitingForFocus = null;
    if (element === sentForScreenReader) return endPlacement();
    // Only a change of focus is heard, and only to another object than the one that the screen reader stands on, by
    // its focus or by the caret that it last heard of, which stays in such an object after the focus has gone on to a
    // picture: an element of a role of its own, such as the button that goes on, becomes a new object as its role
    // goes and comes back.
    if (document.activeElement === element) element.blur();
    const ownRole = element !== elementWithLentRole ? element.getAttribute("role") : null;
    lendFocusTo(element);
    startAtWord(element);
    sentForScreenReader = element;
    tableEntered = tableOf(element);
    const lendAndFocus = () => {
        lendRole(element, line?.words);
        setTimeout(() => {
            takeCaretFrom(element);
            element.focus({ preventScroll: true });
            setTimeout(() => {
                placeCaretAt(element, lineStart);
                endPlacement();
            }, caretFollowsMs);
        }, roleSettlesMs);
    };
    if (ownRole) {
        element.removeAttribute("role");
        setTimeout(() => {
            element.setAttribute("role", ownRole);
            setTimeout(lendAndFocus, roleSettlesMs);
        }, roleSettlesMs);
        return;
    }
    // The screen reader passes over a focus on the object where it already is, as it is when the keys come back from a
    // list that chose the place the reader was at: the element becomes a new object first.
    if (element !== elementWithLentRole) return lendAndFocus();
    takeBackRole();
    setTimeout(lendAndFocus, roleSettlesMs);
}

// A page that takes the place of one that held the focus leaves the screen reader on an object that has gone, where it
// hears no key at all. While the book plays, the new page takes the focus without a word: on a bare element, which the
// screen reader passes over, as the book itself says where it is. Ends the placement that the caller began.
function keepFocusOn(element) {
    if (element && document.hasFocus() && (!document.activeElement || document.activeElement === document.body)) {
        lendFocusTo(element);
        element.focus({ preventScroll: true });
    }
    endPlacement();
}

// A place reached from a list, whose window closes only after the page has been told, is read once the keys are back,
// unless the host sends the screen reader to the reading position itself, as when Tab brings the keys to the text.
// The host holds the keys that come back while a place waits: with none left on its way, it hears so. A key that comes
// back before a place that waits for its moment has taken the focus acts at once from it, as after a step.
window.addEventListener("focus", () => {
    const hostSendsMs = SCREEN_READER_FOCUS_DELAY_MS + 200;
    for (const wait of placesAwaitingFocus) {
        if (wait.holdsKeys) endPlacement();
        wait.holdsKeys = false;
    }
    setTimeout(() => {
        const waiting = waitingForFocus;
        waitingForFocus = null;
        if (waiting?.isConnected && document.hasFocus()) focusForScreenReader(waiting);
        else if (waiting) endPlacement();
        else if (!placeIsOnItsWay() && !tellPlaceOfCaret()) sendCommand("ust_focusPlaced");
    }, hostSendsMs);
});

// Keys that come back to the text, as when an alert, a dialog or a settings sheet closes, find the caret where it was,
// which the screen reader passes over in silence: the text there takes the focus, and is read, with the caret where it
// is, so that the screen reader goes on from there. A caret that waits for the next key after a step, as it stays
// where it was until then, is not where the reader is: the place that the step reached is read, and the caret comes
// to it. So is the reading position, where the caret is in no text of the book, as on the rule above the button that
// goes on, or the button itself, which is heard by its name. The page that is left without a focus of its own would
// leave the screen reader on the window, which it then tells again with the focus of the next screen. False where
// there is no such place.
function tellPlaceOfCaret() {
    const roleSettlesMs = 100;
    if (!$.reader.screenReaderRunning || !document.hasFocus()) return false;
    // The host has sent the screen reader to the reading position already, as when Tab brings the keys to the text.
    if (sentForScreenReader) return false;
    const selection = getSelection();
    const { focusNode: node, focusOffset: offset } = selection;
    if (!selection.isCollapsed) return false;
    const reached = waitingCaret() ? caretWaiting.element : null;
    // A list item's number, at the start of its line, is read with the item's first sentence.
    const number = node instanceof Text ? node.parentElement.closest(".itemMarker") : null;
    const element = number ? sentenceOfNumber(number) : node instanceof Text ? node.parentElement : null;
    const button = element?.closest(".nextDocument_inner");
    const inText = element?.closest("[section]") && /\S/.test(element.textContent);
    const hasRole = element && element !== elementWithLentRole && element.hasAttribute("role");
    if (reached || button || !inText || hasRole || !element.matches("span, p, div, h1, h2, h3, h4, h5, h6")) {
        const place = reached ?? button ?? (typeof readingPlace === "function" ? readingPlace() : null);
        if (!place?.isConnected) return false;
        caretWaiting = null;
        beginOwnPlacement();
        focusForScreenReader(place);
        return true;
    }
    beginOwnPlacement();
    sentForScreenReader = element;
    // Only a change of focus is heard, and only on an object that the screen reader does not stand on already.
    if (document.activeElement === element) element.blur();
    takeBackRole();
    setTimeout(() => {
        lendRole(element);
        setTimeout(() => {
            focusKeepingCaret(element, node, offset);
            endPlacement();
        }, roleSettlesMs);
    }, roleSettlesMs);
    return true;
}

function setDoFocus(value) {
    $.reader.doFocus = isTrue(value);
}

function setIsPlaying(value) {
    $.reader.isPlaying = isTrue(value);
}

function ust_setPdfImage_internal(uri) {
    $.reader.pdfImage = uri;
}

function ust_setPdfLayout_internal(descriptor) {
    $.reader.pdfLayout = descriptor;
}

// No page waits for a reply, and the two prompts change only with the layout.
function ust_setResult() {}
function ust_setNextDocumentText_internal() {}
function ust_setLastDocumentText_internal() {}

// Red, green and blue from 0 to 255, of any colour that CSS names.
function rgbOf(colour) {
    const context = (rgbOf.canvas ??= document.createElement("canvas")).getContext("2d");
    context.fillStyle = "#000";
    context.fillStyle = String(colour ?? "");
    const [red, green, blue] = context.fillStyle.startsWith("#")
        ? [1, 3, 5].map((at) => parseInt(context.fillStyle.slice(at, at + 2), 16))
        : context.fillStyle.match(/[\d.]+/g).map(Number);
    return [red, green, blue];
}

// Relative luminance and contrast ratio, as WCAG defines them.
function luminance(rgb) {
    const [red, green, blue] = rgb.map((part) => {
        const c = part / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

function contrast(one, other) {
    const [lighter, darker] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (lighter + 0.05) / (darker + 0.05);
}
