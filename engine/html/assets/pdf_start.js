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

function adjustZoom(delta) {
    const change = parseFloat(delta) / 100;
    if (Number.isFinite(change)) pdfLayout?.view.zoomBy(change);
}

function highlightId(boxId) {
    pdfLayout?.highlight(boxId, null);
}

function highlightId_fragment(boxIdAndSpan) {
    const [boxId, ...edges] = boxIdAndSpan.split("#");
    const [x, x2] = edges.map(parseFloat);
    if (Number.isFinite(x) && Number.isFinite(x2)) pdfLayout?.highlight(boxId, { x, x2 });
}

function showBookmark(boxId, remove, uid) {
    if (isTrue(remove)) pdfLayout?.uidByBoxId.clear();
    else pdfLayout?.uidByBoxId.set(boxId, uid);
    pdfLayout?.draw();
}

function focusCurrentElementForScreenReader() {
    pdfLayout?.focusCurrentBox();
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
