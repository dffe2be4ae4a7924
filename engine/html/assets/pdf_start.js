// The functions through which the engine and the host drive the PDF page.

// Null until the body exists.
let pdfLayout = null;

function init() {
    pdfLayout = new PdfLayout();
    new PdfInput(pdfLayout);
    listen("resize", didReorient);
    sendCommand("ust_documentReady");
}

function didReorient() {
    pdfLayout?.view.fit();
    sendCommand("pageSizeUpdate", document.body.clientWidth, document.body.clientHeight);
}

// Gives the page's size as drawn after the change, in per cent of its fitted size, for the host to tell.
function adjustZoom(delta) {
    const change = parseFloat(delta) / 100;
    if (!Number.isFinite(change) || !pdfLayout) return null;
    // The keys zoom about the middle of the window, which may leave the lit line outside it.
    pdfLayout.view.zoomBy(change);
    pdfLayout.revealHighlight();
    return String(Math.round(pdfLayout.view.scale * 100));
}

function highlightId(boxId) {
    pdfLayout?.highlight(boxId, null);
}

// A box, the word's stretch of it and, for a word cut at the end of its line, the box and stretch where it goes on.
function highlightId_fragment(boxIdAndSpan) {
    const [boxId, left, right, restId, restLeft, restRight] = boxIdAndSpan.split("#");
    const [x, x2, restX, restX2] = [left, right, restLeft, restRight].map(parseFloat);
    const restIsShown = restId && Number.isFinite(restX) && Number.isFinite(restX2);
    const rest = restIsShown ? { id: restId, x: restX, x2: restX2 } : null;
    if (Number.isFinite(x) && Number.isFinite(x2)) pdfLayout?.highlight(boxId, { x, x2 }, rest);
}

function showBookmark(boxId, remove, uid) {
    if (isTrue(remove)) pdfLayout?.uidByBoxId.clear();
    else pdfLayout?.uidByBoxId.set(boxId, uid);
    pdfLayout?.draw();
}

function focusCurrentElementForScreenReader() {
    if (pdfLayout) return pdfLayout.focusCurrentBox();
    beginPlacement();
    endPlacement();
}

// The line that the screen reader is brought back to as the keys come back to the page, as when a dialog closes over
// it: the line that the caret is in, else the one at the reading position.
function readingPlace() {
    const node = getSelection().focusNode;
    const line = (node instanceof Element ? node : node?.parentElement)?.closest("#accessibilityContainer > [id]");
    const box = pdfLayout?.focusedBox ?? pdfLayout?.sentence.target;
    return line ?? (box ? document.getElementById(`${box.parId}#${box.id}`) : null);
}

function keepFocusForScreenReader() {
    beginPlacement();
    setTimeout(() => keepFocusOn(document.querySelector("[id*='#']")), SCREEN_READER_FOCUS_DELAY_MS);
}

function moveVoiceOverFocus() {
    focusCurrentElementForScreenReader();
}

function ust_setPdfUpdate_internal() {
    pdfLayout?.load();
}

function ust_setPdfImageArea_internal(uri) {
    $.reader.pdfImageArea = uri;
    pdfLayout?.area.show(uri);
}

function ust_setPdfJS_internal(text) {
    console.log(text);
}

function changeOutlines(setting, value) {
    $.reader[setting] = value;
    pdfLayout?.draw();
}

function ust_setWordHighlightStatus_internal(isOn) {
    changeOutlines("wordBackgroundColorOn", isTrue(isOn));
}

function ust_setSentenceHighlightColor_internal(colour) {
    changeOutlines("sentenceBackgroundColor", colour);
}

function ust_setWordHighlightColor_internal(colour) {
    changeOutlines("wordBackgroundColor", colour);
}

function ust_setSentenceTextColor_internal(colour) {
    $.reader.sentenceTextColor = colour;
}

function ust_setWordTextColor_internal(colour) {
    $.reader.wordTextColor = colour;
}

function ust_setScrollType_internal(type) {
    $.reader.scrollType = type;
    sendCommand("updateHighlight");
}

function ust_setFocusLines_internal(count) {
    $.reader.focusLines = parseInt(count, 10) || 0;
    pdfLayout?.view.scrollBy(0, 0);
    sendCommand("updateHighlight");
}

function ust_setBackgroundColor_internal(colour) {
    $(document.documentElement).css("background-color", colour);
}

// The page is a picture, which the settings for text cannot change.
for (const setting of [
    "TextSize",
    "Font",
    "Margins",
    "LineHeight",
    "LetterSpacing",
    "WordSpacing",
    "TextColor",
    "SentenceHighlightStatus",
    "SentenceTextStatus",
    "WordTextStatus",
    "ThumbnailImage",
    "HeadingText",
    "ShowAltText",
])
    window[`ust_set${setting}_internal`] = () => {};
