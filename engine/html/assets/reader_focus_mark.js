// The mark of the keyboard's focus: a colour that stands out at least 3:1 against the page and both highlights,
// whatever colours the reader has chosen.

const focusMarkContrast = 3;

function markFocus() {
    const page = getComputedStyle(document.documentElement);
    const around = [page.backgroundColor, ...[sentenceHighlight, wordHighlight].flatMap((highlight) =>
        highlight.isOn ? [highlight.backgroundColor] : [])].map(rgbOf);
    const leastContrast = (colour) => Math.min(...around.map((other) => contrast(colour, other)));
    // The text's own colour where it stands out enough, else black, white or the grey that stands out most.
    const greys = Array.from({ length: 52 }, (_, step) => `rgb(${step * 5}, ${step * 5}, ${step * 5})`);
    const candidates = [page.color, "#000", "#fff", ...greys].map(rgbOf);
    const mark =
        candidates.find((colour) => leastContrast(colour) >= focusMarkContrast) ??
        candidates.reduce((best, colour) => (leastContrast(colour) > leastContrast(best) ? colour : best));
    document.documentElement.style.setProperty("--ust-focus-mark", `rgb(${mark.join(", ")})`);
}
