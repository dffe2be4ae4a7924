// Keeps what is being read in view.

const SCROLL_MARGIN = 20;

// The last click, which tells a double click and holds the page still under the pointer.
const lastClick = { element: null, time: 0 };

function isVisible(element) {
    return element.getClientRects().length > 0;
}

// The element's box, measured from the top left of the page.
function pageBox(element) {
    const { left, top, width, height } = element.getBoundingClientRect();
    return new DOMRect(left + scrollX, top + scrollY, width, height);
}

function middleOf(element) {
    const box = pageBox(element);
    return box.top + box.height / 2;
}

function scrollPageTo(left, top) {
    const page = $(document.scrollingElement).stop(true);
    if ($.reader.isPlaying && top > scrollY) page.animate({ scrollLeft: left, scrollTop: top });
    else scrollTo(left, top);
}

// Right after a click the page must not move, or a second click would miss.
function scrollSoon(scroll) {
    const justClickedMs = 50;
    const delayMs = 500;
    if ($.reader.isFingerReading) return;
    if (Date.now() - lastClick.time < justClickedMs) setTimeout(scroll, delayMs);
    else scroll();
}

function bringIntoView(element) {
    if (!element) return;
    scrollSoon(() => {
        const box = pageBox(element);
        let top = scrollY;
        if (box.bottom + SCROLL_MARGIN > scrollY + innerHeight) top = box.top - SCROLL_MARGIN;
        else if (box.top - SCROLL_MARGIN < scrollY)
            top = Math.min(box.bottom + SCROLL_MARGIN - innerHeight, box.top - SCROLL_MARGIN);

        let left = scrollX;
        if (box.left < scrollX || box.right > scrollX + innerWidth)
            left = box.right <= innerWidth ? 0 : box.left - SCROLL_MARGIN;
        if (left !== scrollX || top !== scrollY) scrollPageTo(left, top);
    });
}

function bringTopIntoView(element) {
    const isOutside = (box) => box.top - SCROLL_MARGIN < scrollY || box.bottom > scrollY + innerHeight;
    scrollSoon(() => {
        const box = pageBox(element);
        if (isOutside(box)) scrollPageTo(box.left - SCROLL_MARGIN, box.top - SCROLL_MARGIN);
    });
}

function centre(element) {
    const closeEnough = 5;
    if (!element) return;
    scrollSoon(() => {
        const top = middleOf(element) - innerHeight / 2;
        if (Math.abs(top - scrollY) > closeEnough) scrollPageTo(pageBox(element).left - SCROLL_MARGIN, top);
    });
}
