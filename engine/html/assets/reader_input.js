// Clicks and keys. A page can hold half a million words, so the listeners sit on the window and not on each of them.

const WHOLE_TEXTS = ".text, .sentence, .page_span, .noteref_span, .note_span";
let pageHasClickTargets = false;

function ust_prev() {
    sendCommand("navigatePrev");
}

function ust_next() {
    sendCommand("navigateNext");
}

function ust_play() {
    sendCommand("play");
}

function ust_stop() {
    sendCommand("stop");
}

function ust_reload_document() {
    sendCommand("reload");
}

function ust_nextDocument() {
    navigateByMode("nav_Document", true);
}

function ust_prevDocument() {
    navigateByMode("nav_Document", false);
}

function navigateId(textId, section, fragmentId) {
    sendCommand("navigateId", textId, section, fragmentId);
}

function clickTargetClass() {
    return $.reader.screenReaderRunning ? "sentence" : "word";
}

function noteClick(element, spokenElement) {
    const doubleClickMs = 1000;
    if (element === lastClick.element && Date.now() - lastClick.time < doubleClickMs)
        sendCommand("ttsSpeak", spokenElement.textContent);
    lastClick.element = element;
    lastClick.time = Date.now();
}

function moveReadingPositionTo(target) {
    const text = target.closest("[section]");
    const textId = text.getAttribute("textId");
    navigateId(textId ?? text.id, text.getAttribute("section"), (textId && target.getAttribute("exId")) || target.id);
}

function navigateTo(target) {
    const text = target.closest("[section]");
    if (!text) return;
    noteClick(target, pageHasClickTargets ? target : text);
    moveReadingPositionTo(target);
}

// A screen reader's caret on a link, or at the start of a text, is a place in the page that may lie in the blank
// between two texts, before the link or text that it means.
function elementAtCaret() {
    const { focusNode: node, focusOffset: offset } = getSelection();
    if (!(node instanceof Text)) return node;
    if (/\S/.test(node.data.slice(offset))) return node.parentElement;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    walker.currentNode = node;
    while (walker.nextNode()) {
        const next = walker.currentNode;
        if (next instanceof Text && /\S/.test(next.data)) return next.parentElement;
        if (next instanceof Element && next.matches("img")) return next;
    }
    return node.parentElement;
}

// Where the history leads back to from a link: the words before it in its paragraph, as a note reference follows the
// words that it is about, or else its own.
function sentenceOfLink(link) {
    const text = link.closest(".text");
    if (!text) return null;
    const sentences = [...(text.parentElement?.querySelectorAll(".sentence") ?? [])].filter((sentence) =>
        /\S/.test(sentence.textContent),
    );
    const isBefore = (sentence) => sentence.compareDocumentPosition(text) & Node.DOCUMENT_POSITION_FOLLOWING;
    return sentences.filter((sentence) => !text.contains(sentence) && isBefore(sentence)).at(-1) ??
        sentences.find((sentence) => text.contains(sentence));
}

function followLink(link) {
    const is = (kind) => link.classList.contains(kind);
    if (is("ust_internalLink")) {
        const left = sentenceOfLink(link);
        if (left) moveReadingPositionTo(left);
        sendCommand("followLink", link.getAttribute("target_id"), link.getAttribute("target_section"));
    } else if (is("ust_externalLink")) sendCommand("ust_externalLink", link.getAttribute("link"));
    else if (is("ust_ebrailleLink")) sendCommand("ust_ebrailleLink", link.getAttribute("link"));
    else if (is("ust_navigationLink")) sendCommand("ust_navigationLink");
}

// What a click on the element reads from: a formula's spoken form, which follows it, or the text around it.
function readableTarget(element) {
    const number = element.closest(".itemMarker");
    if (number) return sentenceOfNumber(number);
    const spokenFormula = (formulaOf(element) ?? element.closest("math"))?.nextElementSibling;
    if (spokenFormula) return spokenFormula.firstElementChild ?? spokenFormula;
    return element.closest(pageHasClickTargets ? `.${clickTargetClass()}` : WHOLE_TEXTS);
}

// Does what a click on the element means.
function activate(element) {
    const link = linkOf(element);
    const target = readableTarget(element);
    if (element.matches(".bookmark_container")) sendCommand("ust_bookmark", element.dataset.uid);
    else if (link) followLink(link);
    else if (target) navigateTo(target);
}

// A blank line between two texts is no place to read from.
function readFromCaret(element) {
    const target = textToReadFrom(element);
    const current = sentenceHighlight.element;
    if (target && target !== current && !target.contains(current)) moveReadingPositionTo(target);
}

// The book's words that reading goes on from at the element, or null. The button that goes on ends the page and is
// not read itself: the book goes on from the last words before it, past a picture that has none.
function textToReadFrom(element) {
    const isText = (target) => target?.closest("[section]") && /\S/.test(target.textContent);
    const button = element.closest(".nextDocument_inner");
    if (!button) return isText(readableTarget(element)) ? readableTarget(element) : null;
    const places = readablePlaces();
    const before = places.slice(0, places.indexOf(button)).map((place) => readableTarget(firstPieceOf(place)));
    return before.findLast(isText) ?? null;
}

// The reading place when Tab last moved through the page.
let placeOfLastTab = null;

// Tab steps on from the sentence being read once that has moved, by reading or by a step, rather than from a sentence
// that had the focus long before; a run of Tabs goes on from the focus. A screen reader's caret is its own.
function tabFromReadingPlace() {
    if ($.reader.screenReaderRunning) {
        tabFromCaret();
        return;
    }
    const place = sentenceHighlight.element;
    if (!place || place === placeOfLastTab) return;
    placeOfLastTab = place;
    if (place.contains(document.activeElement)) return;
    lendFocusTo(place);
    place.focus({ preventScroll: true });
}

// A screen reader's caret moves on without the focus, from which the web view steps: where the caret has left the
// focus, the element at the caret takes it first. A link that has the focus holds the caret that came with it.
function tabFromCaret() {
    const atCaret = elementAtCaret();
    const place = atCaret instanceof Element ? atCaret : atCaret?.parentElement;
    const focused = document.activeElement;
    if (!place?.closest("[section]")) return;
    const holdsCaret = focused?.matches(LINKS) && focused.contains(getSelection().focusNode);
    if (focused && focused !== document.body && (holdsCaret || focused.contains(place) || linkOf(place) === focused))
        return;
    lendFocusTo(place);
    place.focus({ preventScroll: true });
}

// Ctrl+Tab past the page's last link or button, or Ctrl+Shift+Tab before its first, would go round to the other end of
// the page in silence, far from where the reader was: the focus stays where it is, and the program says that there is
// none further. True where the key is taken so.
function stopAtLastLink(forward) {
    const focused = document.activeElement;
    const { focusNode } = getSelection();
    const from = focused && focused !== document.body ? focused : focusNode;
    if (!from?.isConnected) return false;
    const isFurther = (stop) => {
        const place = from.compareDocumentPosition(stop);
        if (forward) return (place & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
        return (place & Node.DOCUMENT_POSITION_PRECEDING) !== 0 && (place & Node.DOCUMENT_POSITION_CONTAINS) === 0;
    };
    const isStop = (element) =>
        element !== from && element.tabIndex >= 0 && element.getClientRects().length > 0 && isFurther(element);
    if ([...document.querySelectorAll("a[href], [tabindex]")].some(isStop)) return false;
    sendCommand("ust_noFurtherLink", forward);
    return true;
}

// Enter acts on the word at the caret if that is in the focused text, and else on the start of that text. A screen
// reader's caret moves on without the focus, so there the caret alone counts, also on a button. A screen reader hears
// a sentence whole, with the word that says where it holds a link: Enter on such a sentence follows its first link.
function activateFocused() {
    const focused = document.activeElement;
    const atCaret = elementAtCaret();
    const caretCounts = atCaret && ($.reader.screenReaderRunning || focused.contains(atCaret));
    const button = focused.closest('[role="button"]') ?? (caretCounts ? atCaret.closest('[role="button"]') : null);
    if (button) {
        button.click();
        return;
    }
    const target = `.${clickTargetClass()}`;
    const atCaretCounts = caretCounts && (atCaret.closest(target) || !pageHasClickTargets);
    const chosen = atCaretCounts ? atCaret : focused !== document.body ? (focused.querySelector(target) ?? focused) : null;
    if (!chosen) return;
    const sentence = $.reader.screenReaderRunning && !linkOf(chosen) ? chosen.closest(".sentence") : null;
    const [link] = sentence ? linksOfSentence(sentence) : [];
    if (link) followLink(link);
    else activate(chosen);
}

function setUpBookmarkMenu() {
    const openMenu = atMostEvery(LONG_PRESS_MS, (mark) => sendCommand("ust_bookmarkMenu", mark.dataset.uid));
    let longPress = 0;
    $(document)
        .on("contextmenu", ".bookmark_container", (event) => {
            event.preventDefault();
            openMenu(event.target);
        })
        .on("touchstart", ".bookmark_container", (event) => {
            longPress = setTimeout(openMenu, LONG_PRESS_MS, event.target);
        })
        .on("touchend touchcancel", () => clearTimeout(longPress));
}

// Where the caret was when the selection last changed.
let lastCaret = { node: null, offset: 0 };

// A caret can land where a screen reader knows of no text: the key that brought it there is not heard, and the next
// line down may be looked for from a place that passes over the rest of the page. Such a caret goes on to the next
// place that is heard, ahead or back as it moved.
function keepCaretWhereItIsHeard() {
    const selection = getSelection();
    const { focusNode: node, focusOffset: offset } = selection;
    const before = lastCaret;
    lastCaret = { node, offset };
    if (!node || !selection.isCollapsed) return;
    const place =
        formulaDrawingAt(node, offset) ??
        formulaStartingLineAt(node, offset, before) ??
        silentPictureLineAt(node, offset) ??
        lineEndPastLinkNameAt(node, offset);
    if (!place) return;
    const from = document.createRange();
    if (before.node?.isConnected) from.setStart(before.node, before.offset);
    const back = before.node?.isConnected && from.comparePoint(node, offset) < 0;
    const to = (back ? place.back : place.ahead) ?? place.ahead ?? place.back;
    if (to) selection.collapse(to.node, to.offset);
}

// A link named for a screen reader holds no words, only the room that it takes in its line and the silent character
// that the reader reads it by. The focus that comes to it puts the caret before that character, which the screen
// reader takes for a selection of it: the next step of the caret is heard as the text unselected, first of all. The
// caret goes after the character, where nothing is selected and a line step goes on from the link's place.
function caretPastSilentTextOfLink(event) {
    const link = event.target;
    const isNamedLink = link instanceof Element && link.matches(`:is(${LINKS})[aria-label]`);
    if (!$.reader.screenReaderRunning || !isNamedLink) return;
    const silent = link.firstChild;
    if (!(silent instanceof Text) || silent.data !== "\u200B") return;
    // Once the focus has come: a caret moved while it comes would move it again.
    setTimeout(() => {
        if (document.activeElement !== link || !silent.isConnected) return;
        ownCaret = { node: silent, offset: silent.length };
        getSelection().collapse(silent, silent.length);
    });
}

function setUpInput() {
    pageHasClickTargets = document.querySelector(`[section] .${clickTargetClass()}, [section].sentence`) !== null;
    $(".nextDocument_inner").attr({ role: "button", tabindex: 0 });
    listen("click", (event) => {
        // Only the engine decides which page is shown.
        if (event.target.closest("a")) event.preventDefault();
        activate(event.target);
    });
    listen("keydown", (event) => {
        if (event.key === "Enter" && !hasModifier(event) && !event.target.matches("a[href]")) activateFocused();
        if (!isTabKey(event)) return;
        tabFromReadingPlace();
        if ($.reader.screenReaderRunning && stopAtLastLink(!event.shiftKey)) event.preventDefault();
    });
    setUpBookmarkMenu();
    document.addEventListener("selectionchange", keepCaretWhereItIsHeard);
    document.addEventListener("focusin", caretPastSilentTextOfLink);
    followCaret(readFromCaret);
}

// `id` is an element's id, or a section's id, "#" and an element's id. A section's id holds no "#", though the id of an
// element from a file that shares a page may.
function bookmarkedElement(id) {
    const whole = elementById(id);
    if (whole) return whole;
    const hash = id.indexOf("#");
    const element = hash < 0 ? null : elementById(id.slice(hash + 1));
    return element?.getAttribute("section") === id.slice(0, hash) ? element : null;
}

// A screen reader's caret that lands before a picture at the start of a line reads nothing of the line, so the mark
// follows the last word of what it marks, and is bound to that word so that it never begins a line of its own.
//
// The word keeps the holder that binds it once its mark has gone, and takes a mark again there: a text split, joined or
// moved under the caret moves the caret, which a screen reader takes for the focus come back to the page, also where a
// sheet over it has the keys and a bookmark was deleted there.
function placeAfterWords(holder, mark) {
    const isShownWord = (node) => /\S/.test(node.data) && isVisible(node.parentElement);
    const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT, (node) =>
        isShownWord(node) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP,
    );
    let last = null;
    while (walker.nextNode()) last = walker.currentNode;
    if (!last) {
        holder.append(mark);
        return;
    }
    const kept = last.parentElement;
    if (kept !== holder && kept.matches(".bookmark_tail, .bookmark_word")) {
        kept.className = "bookmark_tail";
        kept.append(mark);
        return;
    }
    const wordEnd = last.data.trimEnd().length;
    const word = last.splitText(last.data.slice(0, wordEnd).search(/\S+$/));
    word.splitText(word.data.trimEnd().length);
    const tail = $("<span>", { class: "bookmark_tail" })[0];
    word.replaceWith(tail);
    tail.append(word, mark);
}

// Only the marks go: see placeAfterWords.
function removeBookmarks() {
    $(".bookmark_container").remove();
    for (const tail of document.querySelectorAll(".bookmark_tail")) tail.className = "bookmark_word";
}

function showBookmark(id, remove, uid) {
    if (isTrue(remove)) {
        removeBookmarks();
        return;
    }
    const element = bookmarkedElement(id);
    if (!element) return;
    const holder = hasTextAndAudio() ? element : ($(element).children(":not(img)")[0] ?? element);
    const mark = { class: "bookmark_container", "data-uid": uid, role: "button", tabindex: 0, "aria-label": "Bookmark" };
    placeAfterWords(holder, $("<img>", mark)[0]);
}

function navigateByParagraph(forwardText) {
    const forward = isTrue(forwardText);
    const sentence = sentenceHighlight.element;
    const current = sentence?.closest("[parSync]");
    if (!current) return;
    const step = forward ? 1 : -1;
    for (let number = Number(current.getAttribute("parSync")) + step; ; number += step) {
        const paragraph = document.querySelector(`[parSync="${number}"]`);
        if (!paragraph) {
            navigateByMode("nav_Document", forward);
            return;
        }
        const text = paragraph.matches("[section]") ? paragraph : paragraph.querySelector("[section]");
        if (text && text !== sentence && paragraph.textContent.trim() !== "") {
            navigateId(text.getAttribute("textId") ?? text.id, text.getAttribute("section"));
            return;
        }
    }
}
