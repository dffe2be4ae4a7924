// Prepares the page once it has loaded, and tells the engine.

function isBookOfType(...types) {
    return types.some((type) => $.reader.bookType === `bookType_${type}`);
}

// A link's words follow its empty anchor, so that a screen reader reads them in their line, and the anchor is named by
// them: by what its text holds, the descriptions of its pictures among them, or else by the last part of the address
// that the book gave. One without a name is no place to stop at, and is not shown as a link. The icon that tells links
// apart is seen and clicked, but not read.
function addLinkIcons() {
    for (const link of document.querySelectorAll(LINKS)) {
        // One that holds its words, as a braille link does, is named by them.
        if (/\S/.test(link.textContent)) continue;
        const words = wordsOfLink(link);
        const alt = link.getAttribute("alt")?.trim() ?? "";
        // What the book gave for a link whose text holds nothing to be heard is its address, and so is what it gave
        // for one whose words it gave, as a Word document does, where that is the address it leads to.
        const isAddress = !words && (alt === link.getAttribute("link")?.trim() || isFirstOfItsText(link));
        // One within the book that holds nothing at all is known by where it leads, as its heading or first words.
        const leadsTo = !words && !alt && !holdsPicture(link) ? (link.dataset.leadsTo?.trim() ?? "") : "";
        const name = words || leadsTo || (isAddress ? lastPartOfAddress(alt) : alt);
        if (!name) {
            link.removeAttribute("href");
            continue;
        }
        link.setAttribute("aria-label", name);
        // A screen reader reads the line by what the link holds, and by its name where it holds nothing.
        link.prepend("\u200B");
        // It reads the name of one in a line, though, as the character at the link's place, or as whatever lies
        // there: where nothing that follows says where the link goes, the name follows it, heard and not seen.
        if (isAddress || leadsTo) link.after($("<span>", { class: "linkName", text: `${name} ` })[0]);
    }
    const shown = '.ust_internalLink, .ust_externalLink:not([link=""]), .ust_navigationLink';
    for (const link of document.querySelectorAll(`:is(${shown})[href]`))
        link.append($("<span>", { class: "hyperlink_container" })[0]);
    giveLinksRoomForTheirLine([...document.querySelectorAll(`:is(${LINKS})[aria-label]`)]);
}

/// Whether what the link holds, in its text, draws a picture, as one without a description does.
function holdsPicture(link) {
    return isFirstOfItsText(link) && link.closest(".text").querySelector("img, svg, object") !== null;
}

/// Whether the link stands first in its text, which holds all that the link holds.
function isFirstOfItsText(link) {
    return link.closest(".text")?.querySelector(":scope > :first-child > :first-child > a") === link;
}

/// The part of an address that says most nearly where it leads: its fragment, else the last step of its path, else the
/// site, with its escapes written out.
function lastPartOfAddress(address) {
    const hash = address.indexOf("#");
    const fragment = hash < 0 ? "" : address.slice(hash + 1);
    const path = (hash < 0 ? address : address.slice(0, hash)).replace(/\?.*$/s, "");
    const [, site = "", onSite = path] = path.match(/^[a-z][a-z\d+.-]*:\/\/([^/]*)(.*)$/is) ?? [];
    const withoutScheme = site ? onSite : onSite.replace(/^[a-z][a-z\d+.-]*:/i, "");
    const part = fragment || withoutScheme.split("/").filter((step) => step).at(-1) || site;
    try {
        return decodeURIComponent(part).trim();
    } catch {
        return part.trim();
    }
}

/// Whether the element lies within its block's lines, as a link or a sentence does.
function isInline(element) {
    return ["inline", "contents"].includes(getComputedStyle(element).display);
}

/// A screen reader reads a line object by object, and reads a link's part of it from the link's own text, but at the
/// link's place in its paragraph: the web view answers with what lies in memory past the end of a text so short, which
/// is heard as a stray letter. Word joiners drawn before the link, as many as the characters before it in its block,
/// are what it reads there, and are not heard; being drawn, they hold no caret.
function giveLinksRoomForTheirLine(links) {
    const blockOf = (element) => {
        let block = element.parentElement;
        while (block?.parentElement && isInline(block)) block = block.parentElement;
        return block;
    };
    const blocks = new Map();
    for (const link of links) {
        const block = blockOf(link);
        if (!block) continue;
        if (!blocks.has(block)) blocks.set(block, []);
        blocks.get(block).push(link);
    }
    // The room grows with the square of a block's length: a block of many links among many pages of text, as an index
    // may be, would draw millions. Up to this much a block's links have their room, and none after it.
    const mostRoom = 100000;
    for (const [block, inBlock] of blocks) {
        // The web view's line at a link that begins its block begins after the link, which the screen reader then
        // leaves out of the line, and says its words without saying that they are a link's: a word joiner, not heard,
        // stands first in the line instead.
        const first = inBlock[0];
        const ahead = document.createRange();
        ahead.setStart(block, 0);
        ahead.setEndBefore(first);
        const objectsAhead = ahead.cloneContents().querySelector(OBJECTS_IN_TEXT);
        const beginsBlock = !/\S/.test(ahead.toString()) && !objectsAhead;
        if (beginsBlock) {
            first.before("\u2060");
            first.dataset.beginsLine = "";
        }
        const wanted = new Set(inBlock);
        // Each object before the link stands as one character of the block's text, each text as no more than its own.
        let before = 0;
        let drawn = 0;
        const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
        while (walker.nextNode() && wanted.size > 0) {
            const node = walker.currentNode;
            if (wanted.delete(node)) {
                drawn += before + 1;
                if (drawn > mostRoom) break;
                node.dataset.lineRoom = "\u2060".repeat(before + 1);
            }
            before += node instanceof Text ? node.data.length : 1;
        }
    }
}

// A formula is read in its spoken form, and a picture by its description, which its caption repeats.
function wordsOfLink(link) {
    const text = link.closest(".text");
    if (!isFirstOfItsText(link)) return "";
    const words = [];
    const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, (node) =>
        node instanceof Element && node.matches("math, .alttext, [aria-hidden='true']")
            ? NodeFilter.FILTER_REJECT
            : NodeFilter.FILTER_ACCEPT,
    );
    while (walker.nextNode()) {
        const node = walker.currentNode;
        if (node instanceof Text) words.push(node.data);
        else if (node.matches("img[alt]")) words.push(` ${node.getAttribute("alt")} `);
    }
    // Pictures are kept to their lines by joiners, which are no words.
    return words.join("").replace(/[\s\u2060]+/g, " ").trim();
}

/// A page carries each of the book's pictures once, in the first element that shows it.
function fillRepeatedPictures() {
    for (const copy of document.querySelectorAll("[data-picture-of]")) {
        const first = document.querySelector(`[data-picture="${copy.dataset.pictureOf}"]`);
        const name = ["src", "href", "data"].find((attribute) => first?.hasAttribute(attribute));
        const copyName = ["src", "href", "data"].find((attribute) => copy.hasAttribute(attribute));
        if (name && copyName) copy.setAttribute(copyName, first.getAttribute(name));
    }
}

/// The words under a picture that say what its description says: those that speech reads for it, which the reader
/// may choose to see, or its description written out below it in its own line.
function captionOf(picture) {
    const words = (text) => text.replace(/\s+/g, " ").trim();
    const title = [...picture.children].find((child) => child.localName === "title")?.textContent;
    const description = words(picture.getAttribute("alt") ?? picture.getAttribute("aria-label") ?? title ?? "");
    if (!description) return null;
    if (picture.nextElementSibling?.matches(".alttext")) return picture.nextElementSibling;
    const next = pictureLineOf(picture).nextElementSibling;
    const below = next?.localName === "br" ? next.nextElementSibling : null;
    return below && words(below.textContent) === description ? below : null;
}

/// The picture, or the span that holds nothing but the picture.
function pictureLineOf(picture) {
    let line = picture;
    while (!line.nextSibling && !line.previousElementSibling && line.parentElement?.matches("span.img_span"))
        line = line.parentElement;
    return line;
}

/// A picture that its book gives no description at all is still there to be heard: it is named as such. One whose
/// description is empty is marked as one not to be read.
function nameUndescribedPictures() {
    for (const picture of document.querySelectorAll("img:not([alt])")) picture.alt = $.reader.missingAltText ?? "";
}

/// A picture whose description is empty is passed over in silence, as its empty alt means. The web view still leaves a
/// stand-in for such a picture in its paragraph's text, which a screen reader reads as an unnamed object; a drawing
/// hidden from the screen reader leaves none, and the caret moves past it as it moves past a picture. A picture with a
/// description stays as it is and is read by it, unless the description is shown below it (see nameCaptionedPictures).
function silenceUndescribedPictures() {
    const drawing = "http://www.w3.org/2000/svg";
    // The words that speech reads for a picture are shown only where the reader has chosen to see them.
    const captioned = (picture) => {
        const caption = captionOf(picture);
        return caption !== null && (!caption.matches(".alttext") || isVisible(caption));
    };
    const silenced = (picture) => picture.getAttribute("alt") === "" || captioned(picture);
    for (const picture of [...document.querySelectorAll("img")].filter(silenced)) {
        const frame = document.createElementNS(drawing, "svg");
        for (const name of ["id", "class", "style"])
            if (picture.hasAttribute(name)) frame.setAttribute(name, picture.getAttribute(name));
        frame.classList.add("silentPicture");
        frame.setAttribute("aria-hidden", "true");
        if (captioned(picture)) {
            frame.classList.add("captionedPicture");
            frame.setAttribute("aria-label", picture.alt);
        }
        const image = document.createElementNS(drawing, "image");
        image.setAttribute("href", picture.getAttribute("src") ?? "");
        image.setAttribute("width", "100%");
        image.setAttribute("height", "100%");
        frame.append(image);
        const size = () => {
            const width = picture.getAttribute("width") ?? picture.naturalWidth;
            const height = picture.getAttribute("height") ?? picture.naturalHeight;
            frame.setAttribute("viewBox", `0 0 ${picture.naturalWidth} ${picture.naturalHeight}`);
            frame.setAttribute("width", width);
            frame.setAttribute("height", height);
        };
        if (picture.complete) size();
        else picture.addEventListener("load", size, { once: true });
        picture.replaceWith(frame);
    }
    // A line that holds nothing else would still be a stop where the caret rests and nothing is said.
    const shown = "img, svg:not(.silentPicture), object, video, canvas, iframe, .formula";
    for (const frame of document.querySelectorAll(".silentPicture")) {
        const line = frame.closest("p, div, li, figure, dd, dt, blockquote");
        if (line && !/\S/.test(line.textContent) && !line.querySelector(shown)) line.classList.add("silentLine");
    }
}

/// A drawing that the book names, if only by its title as a drawing may be named, is one picture to a screen reader,
/// which the web view names by its labels or else by its title, and describes by its description.
function nameTitledDrawings() {
    const hasWords = (element) => /\S/.test(element?.textContent ?? "");
    for (const drawing of document.querySelectorAll("svg:not([role]):not([aria-hidden])")) {
        const title = [...drawing.children].find((child) => child.localName === "title");
        const labelled = drawing.hasAttribute("aria-label") || drawing.hasAttribute("aria-labelledby");
        if (drawing.parentElement?.closest("svg") || !(labelled || hasWords(title))) continue;
        drawing.setAttribute("role", "img");
        // The web view names what holds a drawing, such as a heading, by the drawing's label but not by its title.
        if (!labelled) drawing.setAttribute("aria-label", title.textContent.replace(/\s+/g, " ").trim());
    }
    // One that speech reads by its title, as a heading that is a drawing, is a picture with a caption.
    for (const drawing of document.querySelectorAll("svg[role=img]:not(.captionedPicture)"))
        if (captionOf(drawing)?.matches(".alttext")) drawing.classList.add("captionedPicture");
}

/// The web view gives a caret that stands before a picture to the picture, which holds no text, and tells a screen
/// reader nothing of it: a line that begins with a picture would be passed in silence, and the key that came there
/// lost. A hair space, which takes next to no room and is white space, holds that caret in the picture's line, which
/// the screen reader then reads with the picture's description: it reads each piece of a line beside a picture as a
/// word of its own, and a word joiner there as a word. It is given as the page loads: the marks that the page adds
/// later are named by what they do, and the space would become part of that name.
const PICTURE_LINE_HOLD = "\u200a";

function giveNamedPicturesALine() {
    for (const picture of document.querySelectorAll('img:not([alt=""]), [role=img]:not(.captionedPicture)'))
        picture.before(PICTURE_LINE_HOLD);
}

/// A screen reader that reads a line object by object reads what follows the line's last object, and where that is
/// only the line's end, at a break or at the end of its block, it reads the letter at the caret in its place, the
/// line's first, or the object again. A word joiner between such an object (a link, a formula) and the line's end is
/// what it reads there, and is not heard; after a picture, the hair space that holds a picture's line. Where the line
/// ends at its block's end, only a picture is given one: a link or a formula there is read once as it stands.
function keepObjectsFromTheLineEnd() {
    const pictures = 'img:not([alt=""]), [role=img]';
    const objects = `${LINKS}, ${pictures}, .formula`;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    // Past what the object holds, such as the words that speech reads for a picture or a formula, which follow it and
    // are not shown; the line goes on into inline elements, and ends at a break or where a block begins or ends.
    const endsItsLine = (object) => {
        const block = [...ancestorsOf(object)].find((element) => !isInline(element)) ?? document.body;
        walker.currentNode = object;
        let node = walker.nextSibling() ?? nextOutside(walker, object);
        for (; node && block.contains(node); node = walker.nextNode()) {
            const element = node instanceof Element ? node : node.parentElement;
            if (node instanceof Element && node.localName === "br") return "break";
            if (node instanceof Element && isVisible(node) && !isInline(node)) return "block";
            if (!isVisible(element) || (node instanceof Text && !/[^\s\u2060]/.test(node.data))) continue;
            if (node instanceof Element && !element.matches(objects)) continue;
            return "";
        }
        return "block";
    };
    for (const object of document.querySelectorAll(objects)) {
        if (object.parentElement?.closest(objects) || !isVisible(object)) continue;
        const lineEnd = endsItsLine(object);
        if (!lineEnd) continue;
        if (object.matches(pictures)) object.after(PICTURE_LINE_HOLD);
        else if (lineEnd === "break") object.after("\u2060");
    }
}

function* ancestorsOf(element) {
    for (let parent = element.parentElement; parent; parent = parent.parentElement) yield parent;
}

/// The node that follows the element's subtree, where the walker stands on the element.
function nextOutside(walker, element) {
    for (let parent = element.parentNode; parent && parent !== document.body; parent = parent.parentNode) {
        walker.currentNode = parent;
        const next = walker.nextSibling();
        if (next) return next;
    }
    return null;
}

/// A caret in the line of a silent picture that holds nothing else, such as one that is read in its caption below,
/// stands where nothing is heard (see keepCaretWhereItIsHeard): ahead of it is the text after the picture, and back
/// from it the end of the text before.
function silentPictureLineAt(node, offset) {
    const silent = ".silentPicture";
    const element = node instanceof Element ? node : node.parentElement;
    let picture = element?.closest(silent);
    // Before the picture, after it, or before the break that ends its line.
    for (const child of node instanceof Element ? [node.childNodes[offset - 1], node.childNodes[offset]] : []) {
        const line = child?.localName === "br" && child === node.childNodes[offset] ? child.previousElementSibling : child;
        if (!picture && line instanceof Element)
            picture = line.matches(silent) ? line : line.querySelector(`:scope > ${silent}`);
    }
    if (!picture) return null;
    const line = pictureLineOf(picture);
    const isLineEnd = (sibling, step) => {
        while (sibling instanceof Text && !/[^\s\u2060]/.test(sibling.data)) sibling = sibling[step];
        return !sibling || sibling.localName === "br";
    };
    if (!isLineEnd(line.previousSibling, "previousSibling") || !isLineEnd(line.nextSibling, "nextSibling")) return null;
    const text = (forward) => {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, (text) =>
            /\S/.test(text.data) && isVisible(text.parentElement) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP);
        walker.currentNode = line;
        if (forward) while (walker.currentNode !== line && line.contains(walker.currentNode)) walker.nextNode();
        return forward ? walker.nextNode() : walker.previousNode();
    };
    const [first, last] = [text(true), text(false)];
    return {
        ahead: first ? { node: first, offset: first.data.search(/\S/) } : null,
        back: last ? { node: last, offset: last.data.trimEnd().length } : null,
    };
}

/// A caret past the unseen name that follows a link, where nothing but the break that ends the line comes after it,
/// stands where nothing is heard (see keepCaretWhereItIsHeard): a step by the letter from the link lands there before
/// the next line. Ahead of it is the next line's first word, and back from it the link. Null elsewhere.
function lineEndPastLinkNameAt(node, offset) {
    const element = node instanceof Element ? node : node.parentElement;
    const block = element?.closest("p, div, li, td, th, h1, h2, h3, h4, h5, h6");
    if (!block) return null;
    const name = [...block.querySelectorAll(".linkName")].findLast((name) => {
        const past = document.createRange();
        past.setStartAfter(name);
        return past.comparePoint(node, offset) >= 0;
    });
    const link = name?.previousElementSibling;
    if (!link?.matches(LINKS)) return null;
    const between = document.createRange();
    between.setStartAfter(name);
    between.setEnd(node, offset);
    if (/[^\s\u2060]/.test(between.toString())) return null;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, (text) =>
        /\S/.test(text.data.replace(/\u2060/g, "")) && isVisible(text.parentElement) && !text.parentElement.closest(".linkName")
            ? NodeFilter.FILTER_ACCEPT
            : NodeFilter.FILTER_SKIP,
    );
    walker.currentNode = name;
    const next = walker.nextNode();
    const onward = document.createRange();
    onward.setStart(node, offset);
    if (next) onward.setEnd(next, 0);
    else onward.setEndAfter(document.body.lastChild);
    // Words that follow in the same line are heard where the caret is.
    if (next && block.contains(next) && !onward.cloneContents().querySelector("br")) return null;
    const silent = link.firstChild;
    return {
        ahead: next ? { node: next, offset: next.data.search(/[^\s\u2060]/) } : null,
        back: silent instanceof Text ? { node: silent, offset: 0 } : null,
    };
}

/// A picture whose description is shown in a line of its own below it is read there, where the words that speech
/// reads are: named as well, it would be heard twice, on its line and on the description's. Such a picture is drawn
/// as one without a description, and is a named picture while its description is not shown. Hidden, it has no role
/// either: the web view leaves a stand-in in its paragraph's text for a hidden picture that keeps its role, which a
/// screen reader reads as an object that is not there.
function nameCaptionedPictures() {
    for (const picture of document.querySelectorAll(".captionedPicture")) {
        const caption = captionOf(picture);
        const isRead = isVisible(caption) && /\S/.test(caption.textContent);
        picture.classList.toggle("silentPicture", isRead);
        const hold = picture.previousSibling?.data === PICTURE_LINE_HOLD ? picture.previousSibling : null;
        if (isRead) {
            picture.setAttribute("aria-hidden", "true");
            picture.removeAttribute("role");
            hold?.remove();
        } else {
            picture.removeAttribute("aria-hidden");
            picture.setAttribute("role", "img");
            if (!hold) picture.before(PICTURE_LINE_HOLD);
        }
    }
}

/// A text that the page writer marks as running on, such as a link's or the words after it within a paragraph, and one
/// that goes on with a sentence that the book's inline elements cut, as the words after an acronym may, stand in the
/// line of the text before them: each goes, in order, into the last paragraph of the text that they run on from, it and
/// its first paragraph as spans, so that a screen reader reads the line as one, in one object, and a link in it as a
/// link of that line. The page writer puts a line break between two texts only where the book has white space between
/// them, so the words of a line stand as the book spaces them, and a word that an inline element cuts stays one. Where
/// no text stands before the first of them, as before a link that begins a list's item or a table's cell, the first
/// begins the line and the others go on in it, beside it: within a link's own text they would be taken for the link's
/// words.
function runInlineTextsOn() {
    // The texts of a page that shows each as a block of its own; a book's own markup runs on as it is.
    const texts = ".text[inner]";
    const ofText = (element) => element?.closest(texts);
    for (const piece of document.querySelectorAll(`${texts} .sentence[data-pieces]`)) {
        const ids = piece.dataset.pieces.split(" ");
        const next = document.getElementById(ids[ids.indexOf(piece.id) + 1] ?? "");
        const [text, nextText] = [ofText(piece), ofText(next)];
        // Only where nothing stands between the two pieces, so that the page's order stays.
        const adjoins = text.nextElementSibling === nextText && piece.closest(".paragraph")?.lastElementChild === piece;
        if (nextText && nextText !== text && adjoins && nextText.querySelector(".sentence") === next)
            nextText.dataset.runsOn = "";
    }
    const joins = [];
    const lastParagraphOf = (text) => [...text.querySelectorAll(":scope > .paragraph")].at(-1) ?? text;
    for (const text of document.querySelectorAll(`${texts}[data-runs-on]`)) {
        let first = text;
        while (first.previousElementSibling?.matches(`${texts}[data-runs-on]`)) first = first.previousElementSibling;
        let from = first.previousElementSibling;
        // A list item's text stands in its item, which the words that run on from it join.
        if (from?.matches("ul, ol, li")) from = [...from.querySelectorAll(texts)].at(-1);
        if (from?.matches(texts)) {
            joins.push({ text, into: lastParagraphOf(from) });
        } else if (text !== first) {
            const into = lastParagraphOf(first);
            joins.push({ text, into: first.localName === "span" || into.localName === "a" ? null : into });
        }
    }
    const asSpan = (element) => {
        if (!element || element.localName === "span") return;
        const span = document.createElement("span");
        for (const { name, value } of element.attributes) span.setAttribute(name, value);
        span.append(...element.childNodes);
        element.replaceWith(span);
    };
    for (const { text, into } of joins) {
        // A line that the book broke before the text stays broken in the line that it joins.
        if (text.hasAttribute("data-breaks-line")) {
            const lineBreak = document.createElement("br");
            if (into) into.append(lineBreak);
            else text.before(lineBreak);
        }
        into?.append(text);
        asSpan(text.querySelector(":scope > .paragraph"));
        asSpan(text);
    }
}

/// Asked for the line at a place in a block laid out from the right, the web view answers with that line and the next
/// one, which a screen reader then reads twice; laid out from the left, it answers with the line alone. Each such block
/// of lines alone is laid out from the left with its words in one span of its own direction, which draws every line as
/// the block did, its alignment kept on the side where its lines begin. A block whose sides, first line's indent or
/// justified lines would change with its direction is left as it is, and so is one whose spaces are kept, or that holds
/// words of a left-to-right script: laid out from the left, its lines break in other places.
function layRightToLeftLinesFromTheLeft() {
    // The page is right to left only where the body or an element of the book has a direction.
    if (getComputedStyle(document.body).direction !== "rtl" && !document.querySelector('[dir]:not([dir="ltr" i])'))
        return;
    const blocks = new Set();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, (text) =>
        /\S/.test(text.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP,
    );
    while (walker.nextNode()) {
        let block = walker.currentNode.parentElement;
        while (block && block !== document.body && isInline(block)) block = block.parentElement;
        if (block && block !== document.body) blocks.add(block);
    }
    const flowsInLines = (child) =>
        !(child instanceof Element) || child.localName === "br" || /^inline/.test(getComputedStyle(child).display);
    const leftToRightLetter =
        /(?![\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}])\p{L}/u;
    const sides = (style) =>
        ["marginLeft", "marginRight", "paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"]
            .map((side) => style[side])
            .join(" ");
    // All are looked at before any changes, and changed together after, so that the page's style is worked out once.
    const changed = [];
    for (const block of blocks) {
        const style = getComputedStyle(block);
        const isLines = style.display === "block" && [...block.childNodes].every(flowsInLines);
        if (style.direction !== "rtl" || !isLines || parseFloat(style.textIndent) !== 0) continue;
        // A justified line that cannot be stretched, as one of a single word, goes to the side where lines begin.
        if (style.textAlign === "justify" || leftToRightLetter.test(block.textContent)) continue;
        // Spaces that are kept stand at the other end of a line that breaks after them.
        if (/^(pre|pre-wrap|break-spaces)$/.test(style.whiteSpace)) continue;
        const { textAlign } = style;
        changed.push({ block, sides: sides(style), textAlign, styleAttribute: block.getAttribute("style") });
    }
    for (const { block } of changed) block.style.direction = "ltr";
    const kept = new Set(
        changed
            .filter(({ block, ...before }) => {
                const now = getComputedStyle(block);
                return now.direction === "ltr" && sides(now) === before.sides;
            })
            .map(({ block }) => block),
    );
    const fromStart = { start: "right", end: "left" };
    for (const { block, ...before } of changed) {
        if (!kept.has(block)) {
            if (before.styleAttribute === null) block.removeAttribute("style");
            else block.setAttribute("style", before.styleAttribute);
            continue;
        }
        block.style.textAlign = fromStart[before.textAlign] ?? before.textAlign;
        // Of a class and not of an attribute: the body takes its direction from the first words outside any element
        // that has one.
        const words = document.createElement("span");
        words.className = "rightToLeftWords";
        words.append(...block.childNodes);
        block.append(words);
    }
}

$(() => {
    // Before anything of the page could bring the web view to tell the screen reader of it.
    keepLargePageOutOfReach();
    colourThemeMarks();
    runInlineTextsOn();
    // The cover of a book without text is named as covers are, as the reader's first thing heard may be it.
    if (isBookOfType("audioOnly", "structuredAudioOnly")) {
        $("img.thumbnail").attr("alt", $.reader.coverAltText ?? "");
        markAudioBookFrame();
    }
    fillRepeatedPictures();
    nameUndescribedPictures();
    silenceUndescribedPictures();
    nameTitledDrawings();
    nameCaptionedPictures();
    giveNamedPicturesALine();
    keepObjectsFromTheLineEnd();
    setUpFormulas();
    writeItemNumbers();
    const refreshDelayMs = 250;
    if (isBookOfType("textOnly", "complexTextOnly", "textAndAudioWordSync")) setUpFocusLines();
    // A screen reader has the caret, and would take seconds to hear of every tab stop, saying nothing meanwhile.
    if (!$.reader.screenReaderRunning)
        document.querySelectorAll(".sentence").forEach((sentence, index) => (sentence.tabIndex = index));
    setUpInput();
    document.body.style.setProperty("-webkit-touch-callout", "none");
    if (isBookOfType("audioOnly", "structuredAudioOnly")) ust_setHeadingText_internal($.reader.initialHeadingText);

    setTimeout(updateHighlight_fragment, refreshDelayMs);
    setTimeout(() => {
        addLinkIcons();
        document.body.dir = "auto";
        // Only a screen reader asks for the lines.
        if ($.reader.screenReaderRunning) layRightToLeftLinesFromTheLeft();
        keepWordsFittedToTheirLines();
        sendCommand("ust_documentReady");
        sendCommand("updateHighlight");
        sendCommand("ust_documentLoadComplete");
    }, 1);
});
