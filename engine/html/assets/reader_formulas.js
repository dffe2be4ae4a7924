// A formula is read by a screen reader in its spoken form, as words of its line: read piece by piece, its MathML would
// give a letter or a sign at a time, twice over with the words that it is drawn with, and a screen reader that reads a
// line passes over the name of a picture within it. The hidden words that the book's speech reads follow it, as a tap
// on it reads them.

// The formula that an element is part of, or null.
function formulaOf(element) {
    return element?.closest?.(".formula") ?? null;
}

// The hidden words that follow a formula, which its spoken form replaces in the name once the engine has it.
function spokenFormOf(formula) {
    const words = formula?.nextElementSibling;
    return words?.matches(".mathAlt") ? words : null;
}

// Each formula is asked for in turn, the first unnamed one after the place being read first, so that the reader does
// not wait for those of the whole page.
const unnamedFormulas = new Set();
let formulaAskedFor = null;

function askForNextFormulaName() {
    if (formulaAskedFor || unnamedFormulas.size === 0) return;
    const place = sentenceHighlight.element ?? highlightTarget;
    const all = [...unnamedFormulas];
    const follows = (formula) => place.compareDocumentPosition(formula) & Node.DOCUMENT_POSITION_FOLLOWING;
    const after = place && all.find(follows);
    formulaAskedFor = after ?? all[0];
    unnamedFormulas.delete(formulaAskedFor);
    const words = spokenFormOf(formulaAskedFor);
    sendCommand("ust_speakFormula", words.getAttribute("textId") ?? words.id, words.getAttribute("section"),
        formulaAskedFor.id);
}

// The MathML that draws a formula.
function drawingOf(formula) {
    return formula.querySelector(".formulaDrawing")?.shadowRoot?.querySelector("math") ?? null;
}

// The words that a screen reader reads in the formula's place.
function wordsOfFormula(formula) {
    return formula.querySelector(".formulaWords");
}

// The text of a formula's words: the joiner that begins it is not heard, and past it is a place in the formula's line
// (see formulaStartingLineAt).
function asFormulaWords(words) {
    return `\u2060${words.replace(/\s+/g, " ").trim()}`;
}

// The engine's answer to "ust_speakFormula", in the reader's math settings: no words when the formula cannot be
// spoken, which keeps the words it is drawn with.
function ust_nameFormula(id, words) {
    const formula = document.getElementById(id);
    if (formula && /\S/.test(words)) wordsOfFormula(formula).textContent = asFormulaWords(words);
    if (formula === formulaAskedFor) formulaAskedFor = null;
    askForNextFormulaName();
}

// The page's style of a formula, which does not reach within the drawing.
const drawingStyle = Object.assign(document.createElement("style"), {
    textContent: `math { border-radius: 10px; padding-top: 5px; padding-bottom: 5px;
        -webkit-user-select: none; user-select: none; }`,
});

// A caret within a formula's drawing, which the page sees as one before the drawing, stands in no text that a screen
// reader knows (see keepCaretWhereItIsHeard): ahead of it are the formula's words, and back from it the place before
// the formula.
function formulaDrawingAt(node, offset) {
    const element = node instanceof Element ? node : node?.parentElement;
    const formula = formulaOf(element);
    if (!formula || !(element.closest(".formulaDrawing") || (node === formula && offset === 0))) return null;
    const words = wordsOfFormula(formula).firstChild;
    const before = { node: formula.parentNode, offset: [...formula.parentNode.childNodes].indexOf(formula) };
    return { ahead: words ? { node: words, offset: 0 } : before, back: before };
}

// A line that wraps before a formula ends with a space, and the web view gives the start of the formula's words the
// place of that space, where it answers for the line before: a caret that comes down or up to the formula's words is
// heard reading that line again, and the formula's own line is passed over. The words begin with a joiner, past which
// is a place in the formula's line; back from there, as a step by the letter goes from the words, is the place before
// the formula. `from` is where the caret was.
function formulaStartingLineAt(node, offset, from) {
    const formula = node instanceof Text && offset === 0 ? formulaOf(node.parentElement) : null;
    if (!formula || node.parentElement !== wordsOfFormula(formula)) return null;
    const drawing = formula.querySelector(".formulaDrawing");
    const range = document.createRange();
    range.setEndBefore(formula);
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, (text) =>
        /\S/.test(text.data) && !formulaOf(text.parentElement) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP);
    walker.currentNode = formula;
    const text = walker.previousNode();
    if (!text || !drawing) return null;
    const end = text.data.trimEnd().length;
    range.setStart(text, end - 1);
    range.setEnd(text, end);
    const [letter, drawn] = [range.getBoundingClientRect(), drawing.getBoundingClientRect()];
    if (drawn.top <= letter.top + letter.height / 2) return null;
    const inLine = { node, offset: 1 };
    const before = { node: formula.parentNode, offset: [...formula.parentNode.childNodes].indexOf(formula) };
    return { ahead: inLine, back: from.node === node ? before : inLine };
}

function setUpFormulas() {
    let count = 0;
    for (const words of document.querySelectorAll(".mathAlt")) {
        const math = words.previousElementSibling;
        if (math?.localName !== "math") continue;
        const formula = document.createElement("span");
        formula.className = "formula";
        formula.id = `ust_formula${count++}`;
        // Its text is its words, and its MathML is drawn apart from the page's text: a screen reader takes the text of
        // a line from what the page draws, hidden or not, and an object within the line, even a picture, breaks it up
        // where the reader reads from the middle of it. The words take no room, and the caret passes over the drawing.
        const spoken = document.createElement("span");
        spoken.className = "formulaWords";
        spoken.textContent = asFormulaWords(words.textContent);
        const drawn = document.createElement("span");
        drawn.className = "formulaDrawing";
        drawn.setAttribute("aria-hidden", "true");
        if (math.getAttribute("display") === "block") formula.classList.add("block");
        math.before(formula);
        const apart = drawn.attachShadow({ mode: "open" });
        apart.append(drawingStyle.cloneNode(true), math, "\u200B");
        // The caret that comes down to a line from farther along the line above lands on what is nearest below it,
        // and stays put where that has no place to stop: the drawing ends in one, and the words after it are the
        // nearest from farther along still.
        formula.append(drawn, spoken);
        if (words.getAttribute("section")) unnamedFormulas.add(formula);
    }
    // Only a screen reader hears the names, and the engine takes a while for each.
    if ($.reader.screenReaderRunning) askForNextFormulaName();
}
