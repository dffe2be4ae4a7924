// A list item's number is read by a screen reader in the item's line: the web view gives the number that it draws as an
// object of its own, which a screen reader reads as a line apart, without its stop, and which breaks up the item's
// first line where that wraps. Each item's number is written into the page instead, at the start of its first line,
// in words that take no room there, and drawn where the item's marker would stand, as the page draws it, out of what a
// screen reader reads. The words stand outside the item's sentences, which the book's speech reads and lights. A
// bullet is drawn so too, and heard as nothing: the screen reader says that a list begins, and how many items it has.

// How a list's kind of number writes each number, as a style sheet counts: from 1 only where it has no figures.
const ITEM_NUMBER_STYLES = {
    decimal: (n) => String(n),
    "decimal-leading-zero": (n) => (n >= 0 && n < 10 ? `0${n}` : String(n)),
    "lower-alpha": (n) => alphabetic(n, "abcdefghijklmnopqrstuvwxyz"),
    "lower-latin": (n) => alphabetic(n, "abcdefghijklmnopqrstuvwxyz"),
    "upper-alpha": (n) => alphabetic(n, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
    "upper-latin": (n) => alphabetic(n, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
    "lower-greek": (n) => alphabetic(n, "αβγδεζηθικλμνξοπρστυφχψω"),
    "lower-roman": (n) => roman(n)?.toLowerCase(),
    "upper-roman": (n) => roman(n),
};
const ITEM_BULLETS = ["disc", "circle", "square"];

// a, b, …, z, aa, ab, …
function alphabetic(number, letters) {
    if (number < 1) return undefined;
    let name = "";
    for (let left = number; left > 0; left = Math.floor((left - 1) / letters.length))
        name = letters[(left - 1) % letters.length] + name;
    return name;
}

// From 1 to 3999.
function roman(number) {
    if (number < 1 || number > 3999) return undefined;
    const digits = [[1000, "M"], [900, "CM"], [500, "D"], [400, "CD"], [100, "C"], [90, "XC"], [50, "L"], [40, "XL"],
        [10, "X"], [9, "IX"], [5, "V"], [4, "IV"], [1, "I"]];
    let name = "";
    for (const [value, letters] of digits) for (; number >= value; number -= value) name += letters;
    return name;
}

// The item's number, or bullet, as the web view would draw it; null where the page leaves the drawing to the web view:
// a kind of number that is not in the table above, a picture for a marker, a marker within the item's line.
function markerOf(item, number) {
    const style = getComputedStyle(item);
    if (style.display !== "list-item" || style.listStyleImage !== "none" || style.listStylePosition !== "outside")
        return null;
    if (ITEM_BULLETS.includes(style.listStyleType)) return { bullet: style.listStyleType, heard: "" };
    const write = ITEM_NUMBER_STYLES[style.listStyleType];
    if (!write) return null;
    const written = `${write(number) ?? number}. `;
    return { drawn: written, heard: written };
}

// The item's first sentence, not one of a list within it.
function firstSentenceOf(item) {
    return [...item.querySelectorAll(".sentence")].find((sentence) => sentence.closest("li") === item) ?? null;
}

// Where the number goes: before the first sentence, or before the inline elements that it begins, as a link that holds
// it, within the block that begins the item's line.
function placeOfNumber(sentence, item) {
    let place = sentence;
    const isInline = (element) => getComputedStyle(element).display === "inline";
    while (place.parentElement !== item && isInline(place.parentElement) && place.parentElement.firstElementChild === place)
        place = place.parentElement;
    return place;
}

// The element that the number stands before: the item's first sentence or what holds it.
function sentenceOfNumber(number) {
    const next = number.nextElementSibling;
    return next?.matches(".sentence") ? next : (next?.querySelector(".sentence") ?? null);
}

function writeItemNumbers() {
    // A list whose numbers are part of its text, as a Word document's are, draws no marker, and gets none.
    for (const list of document.querySelectorAll("ol, ul")) {
        const items = [...list.children].filter((child) => child.localName === "li");
        const reversed = list.localName === "ol" && list.hasAttribute("reversed");
        const start = list.localName === "ol" ? parseInt(list.getAttribute("start"), 10) : NaN;
        let number = Number.isNaN(start) ? (reversed ? items.length : 1) : start;
        for (const item of items) {
            const value = parseInt(item.getAttribute("value"), 10);
            if (!Number.isNaN(value)) number = value;
            const marker = markerOf(item, number);
            const sentence = marker && firstSentenceOf(item);
            number += reversed ? -1 : 1;
            if (!sentence) continue;
            // What is drawn stands out of the item's line, and would be an object of its own among those that the
            // line holds, though none of its text: a screen reader that finds the line's link by its place among them
            // would take the drawing for the link, and read neither. It is hidden, and the words stand beside it.
            const written = document.createElement("span");
            written.className = "itemMarker";
            const drawn = document.createElement("span");
            drawn.className = "itemDrawing";
            drawn.setAttribute("aria-hidden", "true");
            if (marker.bullet) drawn.dataset.bullet = marker.bullet;
            else drawn.dataset.drawn = marker.drawn;
            written.append(drawn);
            if (marker.heard) {
                const heard = document.createElement("span");
                heard.className = "itemNumber";
                heard.textContent = marker.heard;
                written.append(heard);
            }
            placeOfNumber(sentence, item).before(written);
            item.classList.add("numberedItem");
        }
    }
}
