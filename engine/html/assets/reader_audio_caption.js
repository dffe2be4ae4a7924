// An audio book's page shows its cover over the caption of what is being heard, "The Chimpanzee's Home (9 of 20)".
// A reader who sees little must always find that caption, so at every text size and in every window it stays whole in
// sight: each of its words in one line, and all of its lines within the window. Where the window has no room for it at
// the text's size it is drawn just small enough to fit; the cover, laid out by the style sheet, takes what room is left.

const AUDIO_BOOK_FRAME = "audioBookFrame";

// The smallest size that the caption is drawn at, in pixels, where the window is smaller than any caption.
const LEAST_CAPTION_SIZE = 8;

function markAudioBookFrame() {
    document.querySelector(".container:has(> center > img.thumbnail)")?.classList.add(AUDIO_BOOK_FRAME);
}

function fitAudioBookCaption() {
    const frame = document.querySelector(`.${AUDIO_BOOK_FRAME}`);
    const caption = frame?.querySelector(".heading");
    if (!caption) return;
    caption.style.removeProperty("font-size");
    caption.style.removeProperty("line-height");
    const fits = () => {
        const room = caption.getBoundingClientRect().width;
        caption.classList.add("measuringWords");
        const longestWord = caption.getBoundingClientRect().width;
        caption.classList.remove("measuringWords");
        const style = getComputedStyle(caption);
        const height = caption.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
        return longestWord <= room + WIDTH_ROUNDING && height <= frame.clientHeight;
    };
    if (fits()) return;
    // The page's line spacing is a length by the text's size: the caption's lines keep its proportion to their own.
    const style = getComputedStyle(caption);
    const textSize = parseFloat(style.fontSize);
    const lineHeight = parseFloat(style.lineHeight);
    const drawAt = (size) => {
        caption.style.setProperty("font-size", `${size}px`, "important");
        if (lineHeight > 0) caption.style.setProperty("line-height", `${(lineHeight * size) / textSize}px`, "important");
    };
    // The largest size that fits, to a pixel: sizes between fit or not as the lines fall.
    let fitting = LEAST_CAPTION_SIZE;
    let unfit = textSize;
    while (unfit - fitting > 1) {
        const size = Math.floor((fitting + unfit) / 2);
        drawAt(size);
        if (fits()) fitting = size;
        else unfit = size;
    }
    drawAt(fitting);
}
