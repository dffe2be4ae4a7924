// Where the PDF page lies in the window: fitting, panning and zooming. The descriptor's boxes are in page units, with
// the origin at the top left; the window is in CSS pixels.

const dp = (length) => length * devicePixelRatio;
const easeInOutSine = (progress) => (1 - Math.cos(Math.PI * progress)) / 2;
const easeOutSine = (progress) => Math.sin((Math.PI * progress) / 2);
const between = (from, to, progress) => from + (to - from) * progress;

// Runs one animation at a time: starting another abandons the first.
class Animator {
    start(milliseconds, ease, step, done = () => {}) {
        this.stop();
        const startTime = performance.now();
        const frame = () => {
            const progress = Math.min((performance.now() - startTime) / milliseconds, 1);
            step(ease(progress));
            if (progress < 1) this.frame = requestAnimationFrame(frame);
            else done();
        };
        frame();
    }

    stop() {
        cancelAnimationFrame(this.frame);
    }
}

// Why the page came to rest.
const Move = Object.freeze({ byReader: 0, byHighlight: 1, verticallyByHighlight: 2 });

class PageView {
    static lowestZoom = 1;
    static highestZoom = 2;
    static zoomedOutScale = 1.05;

    // `onChange()` follows every movement, and `onRest(move)` its end.
    constructor(element, onChange, onRest) {
        Object.assign(this, { element, onChange, onRest });
        this.page = { width: 1, height: 1 };
        this.zoom = PageView.lowestZoom;
        this.x = 0;
        this.y = 0;
        this.animator = new Animator();
    }

    get scale() {
        return this.zoom ** 3;
    }

    get pixelsPerUnit() {
        return (innerWidth / this.page.width) * this.scale;
    }

    get width() {
        return this.page.width * this.pixelsPerUnit;
    }

    get height() {
        return this.page.height * this.pixelsPerUnit;
    }

    get isZoomedOut() {
        return this.scale <= PageView.zoomedOutScale;
    }

    toPage({ x, y }) {
        return { x: (x - this.x) / this.pixelsPerUnit, y: (y - this.y) / this.pixelsPerUnit };
    }

    toWindow(box) {
        const k = this.pixelsPerUnit;
        return new DOMRect(this.x + box.x * k, this.y + box.y * k, (box.x2 - box.x) * k, (box.y2 - box.y) * k);
    }

    showPage(page) {
        this.page = page;
        this.x = this.y = 0;
        this.fit();
    }

    fit() {
        this.animator.stop();
        $(this.element).css({ width: this.width / this.scale, height: this.height / this.scale });
        this.place(this.clamped(this));
        this.onRest(Move.byReader);
    }

    // The page covers the window where it can, and is centred where it cannot.
    clamped({ x, y }) {
        const along = (offset, spare) => (spare >= 0 ? spare / 2 : clamp(offset, spare, 0));
        // Focus lines show the middle of the window, which the first and the last line must be able to reach.
        const vertical =
            focusLineCount() > 0
                ? clamp(y, innerHeight / 2 - this.height, innerHeight / 2)
                : along(y, innerHeight - this.height);
        return { x: along(x, innerWidth - this.width), y: vertical };
    }

    place({ x, y }) {
        Object.assign(this, { x, y });
        this.element.style.transform = `translate(${x}px, ${y}px) scale(${this.scale})`;
        this.onChange();
    }

    // A zoomed-out page follows a sideways drag, and `settle` brings it back.
    drag(dx, dy) {
        this.animator.stop();
        const target = this.clamped({ x: this.x + dx, y: this.y + dy });
        this.place(this.isZoomedOut ? { x: this.x + dx, y: target.y } : target);
    }

    settle() {
        const centringMs = 250;
        this.glideBy(0, 0, centringMs, easeInOutSine, Move.byReader);
    }

    scrollBy(dx, dy) {
        this.animator.stop();
        this.place(this.clamped({ x: this.x - dx, y: this.y - dy }));
        this.onRest(Move.byReader);
    }

    glideBy(dx, dy, milliseconds, ease, move) {
        const from = { x: this.x, y: this.y };
        const to = this.clamped({ x: this.x + dx, y: this.y + dy });
        const step = (progress) => this.place({ x: between(from.x, to.x, progress), y: between(from.y, to.y, progress) });
        this.animator.start(milliseconds, ease, step, () => this.onRest(move));
    }

    // The point of the page under `anchor` stays there.
    zoomBy(delta, anchor) {
        if (!anchor || focusLineCount() > 0) anchor = { x: innerWidth / 2, y: innerHeight / 2 };
        const fixed = this.toPage(anchor);
        this.zoom = clamp(this.zoom + delta, PageView.lowestZoom, PageView.highestZoom);
        this.scrollBy(this.x - anchor.x + fixed.x * this.pixelsPerUnit, this.y - anchor.y + fixed.y * this.pixelsPerUnit);
    }

    // Brings the whole box into the window with a margin on every side, or, where it is larger than the window, the
    // word within it, and the box's start where there is no word. Focus lines and a centred word centre the word.
    reveal(box, word, milliseconds) {
        const margin = dp(20);
        const whole = this.toWindow(box);
        const part = word ? this.toWindow(word) : null;
        const toCentre = (start, end, size) => (size - start - end) / 2;
        const toInside = (start, end, partStart, partEnd, size) => {
            const room = size - 2 * margin;
            if (end - start > room && part) [start, end] = [partStart, partEnd];
            if (start >= margin && end <= size - margin) return 0;
            return start < margin || end - start > room ? margin - start : size - margin - end;
        };
        const centred = part ?? whole;
        const hasLines = focusLineCount() > 0;
        const dx =
            hasLines && centresWords()
                ? toCentre(centred.left, centred.right, innerWidth)
                : toInside(whole.left, whole.right, part?.left, part?.right, innerWidth);
        const dy =
            hasLines || centresWords()
                ? toCentre(centred.top, centred.bottom, innerHeight)
                : toInside(whole.top, whole.bottom, part?.top, part?.bottom, innerHeight);
        if (dx !== 0 || dy !== 0)
            this.glideBy(dx, dy, milliseconds, easeInOutSine, dy !== 0 ? Move.verticallyByHighlight : Move.byHighlight);
    }

    isAtEdge(forward) {
        const edgeMargin = dp(20);
        return this.isZoomedOut || (forward ? this.x + this.width - innerWidth : -this.x) <= edgeMargin;
    }
}

// Asks the engine for a sharper picture of what a zoomed page shows, and lays it over the page.
class AreaRendering {
    static smallestScale = 1.5;

    constructor(image, view) {
        Object.assign(this, { image, view });
        this.lastRequestTime = -Infinity;
        this.forget();
    }

    forget() {
        clearTimeout(this.timer);
        this.requested = null;
        $(this.image).removeAttr("src").hide();
    }

    get isUseful() {
        return this.view.scale >= AreaRendering.smallestScale;
    }

    update() {
        $(this.image).toggle(this.isUseful && this.image.hasAttribute("src"));
    }

    wantedArea(move) {
        const top = this.view.toPage({ x: 0, y: 0 }).y;
        const height = innerHeight / this.view.pixelsPerUnit;
        const start = move === Move.byReader ? top - height / 2 : top;
        const onPage = (y) => Math.round(clamp(y, 0, this.view.page.height));
        return { x: 0, y: onPage(start), x2: this.view.page.width, y2: onPage(start + 2 * height) };
    }

    schedule(move) {
        const delayMs = move === Move.verticallyByHighlight ? 0 : 400;
        const pauseMs = 1200;
        clearTimeout(this.timer);
        if (!this.isUseful) return;
        const wait = Math.max(delayMs, this.lastRequestTime + pauseMs - performance.now());
        this.timer = setTimeout(() => this.request(this.wantedArea(move)), wait);
    }

    request(area) {
        if (area.y === this.requested?.y && area.y2 === this.requested?.y2) return;
        this.requested = area;
        this.lastRequestTime = performance.now();
        sendCommand("renderArea", area.x, area.y, area.x2, area.y2, this.view.scale.toFixed(3));
    }

    show(uri) {
        if (!this.requested) return;
        $(this.image).attr("src", uri).css(percentBounds(this.requested, this.view.page));
        this.update();
    }
}

function percentBounds(box, page) {
    const percent = (length, whole) => `${(100 * length) / whole}%`;
    return {
        left: percent(box.x, page.width),
        top: percent(box.y, page.height),
        width: percent(box.x2 - box.x, page.width),
        height: percent(box.y2 - box.y, page.height),
    };
}
