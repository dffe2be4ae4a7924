// A heading's words are kept whole in its line. The style sheet draws a heading larger than the text only as far as
// its line has room for a word of about twelve letters; a longer word, as a compound may be, would still be broken
// within it, and a screen reader would read the pieces. Once the page is laid out, and again as its width, the text's
// size or its font changes, a heading whose longest word does not fit its line is drawn just small enough for it to,
// and never smaller than the text around it: where even that leaves no room, the word breaks as the text's words do.
// A word here is what the web view keeps whole in a line, so a heading in a script without spaces, such as Thai or
// Chinese, is measured by the parts that it breaks into.

const HEADINGS = "h1, h2, h3, h4, h5, h6";

// The headings drawn smaller than the style sheet draws them, each with the size that the book itself gave it, if any.
const fittedHeadings = new Map();

// The widest letter that a heading's word may hold, in ems: a word whose letters are all as wide still fits, and its
// heading need not be measured.
const WIDEST_LETTER = 2;

// The rounding that the web view's widths may differ by, in pixels.
const WIDTH_ROUNDING = 0.5;

function fitHeadingsToTheirWords() {
    for (const [heading, [size, priority]] of fittedHeadings) heading.style.setProperty("font-size", size, priority);
    fittedHeadings.clear();
    const unfit = [];
    for (const heading of document.querySelectorAll(HEADINGS)) {
        const style = getComputedStyle(heading);
        const size = parseFloat(style.fontSize);
        const least = parseFloat(getComputedStyle(heading.parentElement).fontSize);
        if (!(size > least) || style.display !== "block") continue;
        // As long as its longest text without spaces: a heading may be as long as a chapter.
        let longest = 0;
        for (const [word] of heading.textContent.matchAll(/\S+/g)) longest = Math.max(longest, word.length);
        const letter = WIDEST_LETTER * size + (parseFloat(style.letterSpacing) || 0);
        const sides = ["paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"]
            .map((side) => parseFloat(style[side]) || 0)
            .reduce((sum, side) => sum + side);
        const room = heading.getBoundingClientRect().width - sides;
        if (room > 0 && longest * letter > room) unfit.push({ heading, size, least, sides, room });
    }
    // A few rounds, for what does not grow with the size, as the spacing of letters.
    for (let round = 0; round < 3 && unfit.length > 0; ++round) {
        for (const { heading } of unfit) heading.classList.add("measuringWords");
        const widths = unfit.map(({ heading, sides }) => heading.getBoundingClientRect().width - sides);
        for (const { heading } of unfit) heading.classList.remove("measuringWords");
        const stillUnfit = [];
        unfit.forEach((fit, index) => {
            if (widths[index] <= fit.room + WIDTH_ROUNDING) return;
            const fitting = Math.floor((fit.size * (fit.room - WIDTH_ROUNDING) * 100) / widths[index]) / 100;
            const size = Math.max(fit.least, fitting);
            if (size >= fit.size) return;
            const { style } = fit.heading;
            const own = [style.getPropertyValue("font-size"), style.getPropertyPriority("font-size")];
            if (!fittedHeadings.has(fit.heading)) fittedHeadings.set(fit.heading, own);
            style.setProperty("font-size", `${size}px`, "important");
            if (size > fit.least) stillUnfit.push({ ...fit, size });
        });
        unfit.splice(0, unfit.length, ...stillUnfit);
    }
}
