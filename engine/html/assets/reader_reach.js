// What a large page lets the screen reader hear of as it opens. The web view tells the screen reader of every object of
// a new page as the focus first comes to it, and the screen reader takes each in, one after another, before anything
// that comes after: on a chapter of a thousand paragraphs, a key pressed once the place reached had been read was
// heard seconds late. Such a page keeps its blocks out of the screen reader's reach as it opens, all but those around
// the place that the focus or the caret comes to, and brings the others back once that place has taken the focus, and
// no sooner than two seconds after the page opens: the web view does not tell of a block that comes back, which the
// screen reader finds as it asks.

const blocksOfALargePage = 200;
// The blocks on either side of a place that come into reach with it.
const blocksAroundAPlace = 4;
const reachWaitsAsThePageOpensMs = 2000;
const reachWaitsForAPlacementMs = 100;

// The page's blocks in order, each one's place among them, and those out of reach.
const reach = { blocks: [], indexOf: new WeakMap(), outOfReach: new Set() };

// Divisions that only hold blocks, whose blocks are each one of the page's; any other element is a block of its own.
const HOLDERS_OF_BLOCKS = new Set(["DIV", "SECTION", "ARTICLE", "ASIDE", "MAIN", "HEADER", "FOOTER", "NAV",
    "BLOCKQUOTE"]);

function blocksWithin(holder, blocks) {
    for (const child of holder.children) {
        const holdsBlocks =
            HOLDERS_OF_BLOCKS.has(child.tagName) && !child.hasAttribute("role") && child.childElementCount > 1;
        if (holdsBlocks) blocksWithin(child, blocks);
        else blocks.push(child);
    }
    return blocks;
}

function bringIntoReach(block) {
    if (!reach.outOfReach.delete(block)) return;
    block.removeAttribute("aria-hidden");
    block.removeAttribute("data-out-of-reach");
}

function blockIndexOf(node) {
    for (let element = node instanceof Element ? node : node?.parentElement; element; element = element.parentElement) {
        const index = reach.indexOf.get(element);
        if (index !== undefined) return index;
    }
    return -1;
}

// Brings the place and the blocks around it into reach.
function bringPlaceIntoReach(node) {
    if (reach.outOfReach.size === 0) return;
    const index = blockIndexOf(node);
    if (index < 0) return;
    const last = Math.min(index + blocksAroundAPlace, reach.blocks.length - 1);
    for (let at = Math.max(index - blocksAroundAPlace, 0); at <= last; ++at) bringIntoReach(reach.blocks[at]);
}

// Not while a place is on its way to the focus, which the screen reader is to hear first.
function bringAllIntoReach() {
    if (placeIsOnItsWay()) return setTimeout(bringAllIntoReach, reachWaitsForAPlacementMs);
    reach.outOfReach.forEach(bringIntoReach);
}

// As the page opens: what the page then reads as hidden from a screen reader leaves these blocks out.
function keepLargePageOutOfReach() {
    if (!$.reader.screenReaderRunning) return;
    const holder = document.querySelector(".ust_page") ?? document.body;
    const blocks = blocksWithin(holder, []);
    if (blocks.length < blocksOfALargePage) return;
    reach.blocks = blocks;
    blocks.forEach((block, index) => {
        reach.indexOf.set(block, index);
        // A picture, which the page itself shows to a screen reader or hides from it, stays as the page has it.
        if (block.hasAttribute("aria-hidden") || block.matches("img, svg")) return;
        block.setAttribute("aria-hidden", "true");
        block.setAttribute("data-out-of-reach", "");
        reach.outOfReach.add(block);
    });
    // The caret or the focus that comes to a block out of reach, as by the screen reader's own keys, brings it in.
    document.addEventListener("focusin", (event) => bringPlaceIntoReach(event.target), true);
    document.addEventListener("selectionchange", () => bringPlaceIntoReach(getSelection().focusNode));
    setTimeout(bringAllIntoReach, reachWaitsAsThePageOpensMs);
}
