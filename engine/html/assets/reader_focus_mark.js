// The mark of the keyboard's focus: a colour that stands out at least 3:1 against the page and both highlights,
// whatever colours the reader has chosen.

const focusMarkContrast = 3;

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
