// What a large page lets the screen reader hear of as it opens. The web view tells the screen reader of every object of
// a new page as the focus first comes to it, and the screen reader takes each in, one after another, before anything
// that comes after: on a chapter of a thousand paragraphs, a key pressed once the place reached had been read was
// heard seconds late. Such a page keeps its blocks out of the screen reader's reach as it opens, all but those around
// the place that takes the focus or the caret, and brings the others back once that place has been heard, the nearest
// first. The web view does not tell of a block that comes back, which the screen reader finds as it asks; they still
// come a few at a time, and wait while the reader presses keys, so that what a key does is told at once however much
// the web view has to do for them.

// The fewest blocks that make a page large, and how much comes back at a time, each block counted by the objects that
// it holds: at most about as many as the screen reader takes in meanwhile, were it told of them.
const blocksOfALargePage = 200;
const objectsInReachEachTime = 40;
const reachGrowsEveryMs = 100;
const reachWaitsAfterAKeyMs = 1000;
const reachWaitsAsThePageOpensMs = 2000;
// The blocks on either side of a place that come into reach with it.
const blocksAroundAPlace = 4;

// The page's blocks in order, each one's place among them, those out of reach, the block that the reach grows from and
// how far it has grown.
const reach = { blocks: [], indexOf: new WeakMap(), outOfReach: new Set(), centre: 0, radius: 0 };
let reachWaitsUntil = 0;
let reachGrows = 0;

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

// About the objects that a block makes for a screen reader: its own and those of the blocks, links and pictures in it.
function objectsOf(block) {
    const within = "p, li, dt, dd, h1, h2, h3, h4, h5, h6, a[href], img, svg, math, table, tr, td, th, figure, hr";
    return 1 + block.querySelectorAll(within).length;
}

function bringIntoReach(block) {
    if (!reach.outOfReach.delete(block)) return 0;
    block.removeAttribute("aria-hidden");
    block.removeAttribute("data-out-of-reach");
    return objectsOf(block);
}

function blockIndexOf(node) {
    for (let element = node instanceof Element ? node : node?.parentElement; element; element = element.parentElement) {
        const index = reach.indexOf.get(element);
        if (index !== undefined) return index;
    }
    return -1;
}

// Brings the place and the blocks around it into reach at once, and the rest grows from there.
function bringPlaceIntoReach(node) {
    if (reach.outOfReach.size === 0) return;
    const index = blockIndexOf(node);
    if (index < 0) return;
    const last = Math.min(index + blocksAroundAPlace, reach.blocks.length - 1);
    for (let at = Math.max(index - blocksAroundAPlace, 0); at <= last; ++at) bringIntoReach(reach.blocks[at]);
    reach.centre = index;
    reach.radius = 0;
}

// The block out of reach that lies nearest the centre, after each one nearer.
function nearestOutOfReach() {
    const { blocks, centre } = reach;
    for (; reach.radius <= Math.max(centre, blocks.length - 1 - centre); ++reach.radius) {
        for (const at of [centre + reach.radius, centre - reach.radius]) {
            if (at >= 0 && at < blocks.length && reach.outOfReach.has(blocks[at])) return blocks[at];
        }
    }
    return null;
}

function growReachLater(ms) {
    clearTimeout(reachGrows);
    reachGrows = reach.outOfReach.size > 0 ? setTimeout(growReach, ms) : 0;
}

// Waits while a place is on its way to the focus, which the screen reader is to hear before anything else.
function growReach() {
    const waitMs = reachWaitsUntil - performance.now();
    if (waitMs > 0) return growReachLater(waitMs);
    if (placementsOnTheirWay > 0) return growReachLater(reachGrowsEveryMs);
    for (let objects = 0; objects < objectsInReachEachTime; ) {
        const block = nearestOutOfReach();
        if (!block) break;
        objects += bringIntoReach(block);
    }
    growReachLater(reachGrowsEveryMs);
}

// Once the page has been set up, which reads what is hidden as the book hides it.
function keepLargePageOutOfReach() {
    if (!$.reader.screenReaderRunning) return;
    const holder = document.querySelector(".ust_page") ?? document.body;
    const blocks = blocksWithin(holder, []);
    if (blocks.length < blocksOfALargePage) return;
    reach.blocks = blocks;
    blocks.forEach((block, index) => {
        reach.indexOf.set(block, index);
        if (block.hasAttribute("aria-hidden")) return;
        block.setAttribute("aria-hidden", "true");
        block.setAttribute("data-out-of-reach", "");
        reach.outOfReach.add(block);
    });
    const waitAfterKey = () => (reachWaitsUntil = performance.now() + reachWaitsAfterAKeyMs);
    window.addEventListener("keydown", waitAfterKey, true);
    // The caret or the focus that comes to a block out of reach, as by the screen reader's own keys, brings it in.
    document.addEventListener("focusin", (event) => bringPlaceIntoReach(event.target), true);
    document.addEventListener("selectionchange", () => bringPlaceIntoReach(getSelection().focusNode));
    reachWaitsUntil = performance.now() + reachWaitsAsThePageOpensMs;
    growReachLater(reachWaitsAsThePageOpensMs);
}
