// What the page draws in colours that follow the reader's theme: the selection, the icons that mark links and
// bookmarks, and the box that marks a note's number. The web view draws a selection in a pale blue of its own, under which the night
// theme's white text was lost, and the icon's blue and the box's red stood out from that theme's grey page by less
// than 2:1.

// The blue of the link icon and the orange of the bookmark's mark that the page is given, and the contrast at which an
// icon stands out from what lies around it. The orange stood out from the night theme's grey page by 1.7:1.
const linkIconColour = [43, 125, 233];
const bookmarkIconColour = [217, 72, 15];
const linkIconContrast = 3;
// The red of the box round a note's number, which tells it from the text's own digits, and the contrast at which the
// box stands out from what lies around it.
const noteBoxColour = [255, 0, 0];
const noteBoxContrast = 3;

function colourThemeMarks() {
    markFocus();
    const root = document.documentElement;
    const page = getComputedStyle(root);
    const background = page.backgroundColor === "rgba(0, 0, 0, 0)" ? "#fff" : page.backgroundColor;
    // The selection is the page's own colours turned round, which stand out from each other as the text does. The web
    // view draws an opaque fill of a selection as though seen through, to as little as 60 %: the night theme's white
    // grew a light grey, on which its grey text stood out by less than 4:1. One seen through by a hair it draws as it
    // is.
    const [red, green, blue] = rgbOf(page.color);
    root.style.setProperty("--ust-selection", `rgba(${red}, ${green}, ${blue}, 0.99)`);
    root.style.setProperty("--ust-selected-text", background);
    // An icon lies on the page, or within a lit sentence. Where its colour is faint there, it is drawn in black or in
    // white, whichever stands out more.
    const around = [background, ...(sentenceHighlight.isOn ? [sentenceHighlight.backgroundColor] : [])].map(rgbOf);
    const leastContrast = (colour) => Math.min(...around.map((other) => contrast(colour, other)));
    const filterFor = (colour) =>
        leastContrast(colour) >= linkIconContrast
            ? "none"
            : leastContrast([255, 255, 255]) > leastContrast([0, 0, 0])
              ? "brightness(0) invert(1)"
              : "brightness(0)";
    root.style.setProperty("--ust-link-icon-filter", filterFor(linkIconColour));
    root.style.setProperty("--ust-bookmark-icon-filter", filterFor(bookmarkIconColour));
    // Where the red is faint there, the box is drawn in the colour of the number that it holds, which stands out as
    // the text does, lit or not.
    root.style.setProperty(
        "--ust-note-box",
        leastContrast(noteBoxColour) >= noteBoxContrast ? `rgb(${noteBoxColour.join(", ")})` : "currentColor",
    );
}
