// The highlights of the sentence and the word that are being read.

function isWordSynchronised() {
    return $.reader.bookType === "bookType_textAndAudioWordSync";
}

function hasTextAndAudio() {
    return isWordSynchronised() || $.reader.bookType === "bookType_textAndAudio";
}

// The least contrast of a highlight's fill against what lies around it for the fill alone to mark it.
const highlightContrast = 3;

// One highlight: an element, the further pieces of it that `idmap` lists, and their colours, all kept in `$.reader`.
class Highlight {
    constructor(settingPrefix, elementField, underlinedClass) {
        this.prefix = settingPrefix;
        this.field = elementField;
        this.underlinedClass = underlinedClass;
    }

    get element() {
        return $.reader[this.field]?.[0] ?? null;
    }

    get elements() {
        return this.element ? [this.element, ...($.reader[this.field + "Ex"] ?? [])] : [];
    }

    get isOn() {
        return !this.isOff("BackgroundColorOn");
    }

    get backgroundColor() {
        return $.reader[this.prefix + "BackgroundColor"];
    }

    isOff(setting) {
        return ["false", "0", ""].includes(String($.reader[this.prefix + setting]));
    }

    // An element that is not shown leaves the highlight without one.
    select(element) {
        const shown = element && isVisible(element);
        const pieces = shown ? (window.idmap?.[element.id] ?? element.dataset.pieces?.split(" ")) : null;
        $.reader[this.field] = shown ? $(element) : null;
        $.reader[this.field + "Ex"] = Array.isArray(pieces)
            ? pieces.flatMap((id) => (id === element.id ? [] : (elementById(id) ?? [])))
            : null;
    }

    // Whether the fill stands out from the page, and a word's from the lit sentence around it. The themes' fills do
    // not, as yellow on white: the lit text is then underlined in its own colour as well.
    get fillStandsOut() {
        const page = getComputedStyle(document.documentElement).backgroundColor;
        const around = [page === "rgba(0, 0, 0, 0)" ? "#fff" : page];
        if (this !== sentenceHighlight && sentenceHighlight.isOn) around.push(sentenceHighlight.backgroundColor);
        const fill = rgbOf(this.backgroundColor);
        return around.every((colour) => contrast(fill, rgbOf(colour)) >= highlightContrast);
    }

    paint(elements = this.elements) {
        const coloursText = this.isOn && !this.isOff("TextColorOn");
        $(elements).css({
            backgroundColor: this.isOn ? this.backgroundColor : "",
            color: coloursText ? $.reader[this.prefix + "TextColor"] : "",
        });
        $(elements).toggleClass(this.underlinedClass, this.isOn && !this.fillStandsOut);
    }

    change(setting, value) {
        $.reader[this.prefix + setting] = value;
        this.paint();
        // The word's mark depends on the sentence's fill.
        if (this === sentenceHighlight) wordHighlight.paint();
        colourThemeMarks();
    }
}

const sentenceHighlight = new Highlight("sentence", "currentElement", "ust-underlinedSentence");
const wordHighlight = new Highlight("word", "currentWordElement", "ust-underlinedWord");
let lastHighlight = 0;

function elementById(id) {
    return document.getElementById(id);
}

function unpaint(elements) {
    $(elements)
        .css({ backgroundColor: "", color: "" })
        .removeClass([sentenceHighlight.underlinedClass, wordHighlight.underlinedClass])
        .find("img, .silentPicture, .captionedPicture").css("box-shadow", "");
}

// The highlight that focus lines and scrolling follow.
function leadingHighlight() {
    return isWordSynchronised() ? sentenceHighlight : wordHighlight;
}

// A sentence that was passed at once stays lit for a moment, so that it is seen at all.
function leaveSentence() {
    const passedAtOnceMs = 20;
    const lingerMs = 100;
    const left = sentenceHighlight.elements;
    if (Date.now() - lastHighlight < passedAtOnceMs)
        setTimeout(() => unpaint($(left).not(sentenceHighlight.elements)), lingerMs);
    else unpaint(left);
    unpaint($.reader.mathElement);
    $.reader.mathElement = null;
    lastHighlight = Date.now();
}

// A formula is read through its hidden spoken form, which follows it.
function highlightFormulaOf(element) {
    const before = element?.closest(".mathAlt")?.previousElementSibling;
    const formula = before?.matches(".formula") ? drawingOf(before) : before;
    if (formula?.localName !== "math") return;
    $.reader.mathElement = $(formula);
    sentenceHighlight.paint([formula]);
    bringIntoView(formula);
}

function followSentence(sentence) {
    const centreDelayMs = 300;
    if (!centresWords()) bringIntoView(sentence);
    else if (hasTextAndAudio())
        setTimeout(() => {
            applyFocusLines(sentence);
            centre(sentence);
        }, centreDelayMs);
    else if ($.reader.screenReaderRunning) centre(sentence);
}

// What the engine last asked to light, which may not be shown, as a picture's description.
let highlightTarget = null;

function highlightId(id) {
    const element = elementById(id);
    highlightTarget = element;
    if (element && element === sentenceHighlight.element) return;
    leaveSentence();
    sentenceHighlight.select(element);
    if (sentenceHighlight.isOn) {
        sentenceHighlight.paint();
        $(element).css("border-radius", "10px");
        $(element).find("img, .silentPicture, .captionedPicture").css("box-shadow", `0px 0px 20px 10px ${sentenceHighlight.backgroundColor}`);
        highlightFormulaOf(element);
    }

    const sentence = sentenceHighlight.element;
    // The caret comes with the focus that the host sends to the sentence after each move: moved here as well, it would
    // be read twice.
    if (!sentence) return;
    if (isWordSynchronised()) applyFocusLines(sentence);
    followSentence(sentence);
}

function highlightId_fragment(id) {
    const element = elementById(id);
    if (!wordHighlight.isOn || (element && element === wordHighlight.element)) return;
    unpaint(wordHighlight.elements);
    wordHighlight.select(element);
    if (!wordHighlight.element) {
        if (swipe.isInProgress) navigateByMode("nav_Word", swipe.wasForward);
        return;
    }
    swipe.isInProgress = false;
    updateHighlight_fragment();
}

function updateHighlight_fragment() {
    const highlight = leadingHighlight();
    const element = highlight.element;
    applyFocusLines(element);
    if (!element) return;
    if (centresWords()) centre(element);
    else bringTopIntoView(element);
    highlight.paint();
    $(element).css({ borderRadius: "5px", paddingTop: "2px", paddingBottom: "2px" });
}

function moveVoiceOverFocus() {
    scrollTo(0, 0);
    focusCurrentElementForScreenReader();
}

function focusChapterForScreenReader() {
    beginPlacement();
    focusForScreenReader(document.querySelector(".heading"));
}

// The current text may be a picture's hidden description, which the picture before it stands for, or a formula's
// hidden words; else the page's first picture or words, as an empty anchor's sentence would be silent.
function standInFor(hidden) {
    const picture = hidden?.closest(".alttext")?.previousElementSibling;
    if (picture?.matches("img, .captionedPicture") && isVisible(picture)) return picture;
    const formula = hidden?.closest(".mathAlt")?.previousElementSibling;
    if (formula?.matches(".formula")) return formula;
    const readable = (index, element) => element.matches("img, .nextDocument_inner") || /\S/.test(element.textContent);
    return $("img, .sentence, .nextDocument_inner").filter(":visible").filter(readable)[0];
}

// What the reading position shows: the sentence lit, or what stands in for it.
function readingPlace() {
    return sentenceHighlight.element ?? standInFor(highlightTarget);
}

function keepFocusForScreenReader() {
    beginPlacement();
    setTimeout(() => keepFocusOn(readingPlace()), SCREEN_READER_FOCUS_DELAY_MS);
}

// A step by headings, or a heading chosen from a list, is heard as the heading's whole text, though the book makes its
// number a sentence of its own, as in "1. " and "Research questions": the reading position stays at the sentence that
// the step reached, the heading's first. The host says so just before it asks for the focus at the reading position.
let headingComes = false;

function headingIsReached() {
    headingComes = true;
}

// The heading that the sentence begins and that holds words beside it; else the sentence itself.
function headingBegunBy(sentence) {
    const heading = sentence?.closest("h1, h2, h3, h4, h5, h6");
    if (!heading || heading.textContent.trim() === sentence.textContent.trim()) return sentence;
    const before = document.createRange();
    before.setStart(heading, 0);
    before.setEndBefore(sentence);
    return /\S/.test(before.toString()) ? sentence : heading;
}

function focusCurrentElementForScreenReader() {
    const wholeHeading = headingComes;
    headingComes = false;
    const placeOf = () => (wholeHeading ? headingBegunBy(readingPlace()) : readingPlace());
    focusAfterWait(placeOf, () => {
        bringIntoView(readingPlace());
        focusForScreenReader(placeOf());
    });
}
