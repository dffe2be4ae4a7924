// A screen reader reads a formula once, in the words of the engine's math speech: read piece by piece, its MathML would
// give a letter or a sign at a time, and twice over with the words that it is drawn with. So the MathML is hidden from
// the screen reader, and words that only the screen reader has stand in the line in its place, or name a displayed
// formula: the words it is drawn with at first, and its spoken form once the engine has it. The hidden words that the
// book's speech reads follow the formula, as a tap on it reads them.

// The formula that an element is part of, or null.
function formulaOf(element) {
    return element?.closest?.(".formula") ?? null;
}

// The hidden words that follow a formula.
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

// The engine's answer to "ust_speakFormula": no words when the formula cannot be spoken, which keeps the words it is
// drawn with.
function ust_nameFormula(id, words) {
    const formula = document.getElementById(id);
    const said = formula?.querySelector(".formulaWords");
    if (formula && /\S/.test(words)) {
        if (said) said.textContent = words.trim();
        else formula.setAttribute("aria-label", words.trim());
    }
    if (formula === formulaAskedFor) formulaAskedFor = null;
    askForNextFormulaName();
}

function setUpFormulas() {
    let count = 0;
    for (const words of document.querySelectorAll(".mathAlt")) {
        const math = words.previousElementSibling;
        if (math?.localName !== "math") continue;
        const written = words.textContent.replace(/\s+/g, " ").trim();
        const formula = $("<span>", { class: "formula", id: `ust_formula${count++}` })[0];
        math.before(formula);
        if (math.getAttribute("display") === "block") {
            // A line of its own: one object, a picture that the screen reader calls a formula, named by its words.
            $(formula).attr({ class: "formula block", role: "img", "aria-roledescription": "formula", "aria-label": written });
            formula.append(math);
        } else {
            // Within a line: as a picture the drawing is one object whose MathML is not in the line's text, and the
            // words follow it there.
            const drawing = $("<span>", { class: "formulaDrawing", role: "img", "aria-hidden": true }).append(math);
            $(formula).append(drawing, $("<span>", { class: "formulaWords", text: written }));
        }
        if (words.getAttribute("section")) unnamedFormulas.add(formula);
    }
    // Only a screen reader hears the words, and the engine takes a while for each.
    if ($.reader.screenReaderRunning) askForNextFormulaName();
}
