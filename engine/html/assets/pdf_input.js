// Turns the mouse, fingers and keys into clicks, drags, throws, swipes and zooming on a PdfLayout.

const distanceBetween = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const pointOf = ({ clientX, clientY }) => ({ x: clientX, y: clientY, time: performance.now() });

// One press of a button or a finger, up to its release.
class Press {
    constructor(start, view) {
        this.start = start;
        this.trail = [start];
        this.farthest = 0;
        this.direction = null;
        // Dragging a zoomed page to its edge must not also turn it.
        this.startedAtEdge = { left: view.isAtEdge(true), right: view.isAtEdge(false) };
    }

    get last() {
        return this.trail.at(-1);
    }

    get isStill() {
        return this.farthest <= dp(10);
    }

    add(point) {
        const longestTrail = 25;
        this.trail = [...this.trail, point].slice(-longestTrail);
        this.farthest = Math.max(this.farthest, distanceBetween(point, this.start));
        this.direction ??= this.currentDirection();
    }

    currentDirection() {
        const dx = this.last.x - this.start.x;
        const dy = this.last.y - this.start.y;
        const isAlong = (travelled, deviation) =>
            Math.abs(travelled) >= dp(100) && Math.abs(deviation) <= Math.abs(travelled) / 2;
        if (isAlong(dx, dy)) return dx < 0 ? "left" : "right";
        if (isAlong(dy, dx)) return dy < 0 ? "up" : "down";
        return null;
    }

    get gesture() {
        return this.direction === this.currentDirection() ? this.direction : null;
    }

    // In pixels a millisecond; null when the press ended too slowly for a throw.
    get throwVelocity() {
        const shortestTrail = 5;
        const first = this.trail[0];
        const duration = performance.now() - first.time;
        const velocity = { x: (this.last.x - first.x) / duration, y: (this.last.y - first.y) / duration };
        return this.trail.length >= shortestTrail && Math.hypot(velocity.x, velocity.y) > dp(1) ? velocity : null;
    }
}

class PdfInput {
    constructor(layout) {
        this.layout = layout;
        this.view = layout.view;
        this.press = null;
        this.lastClick = null;
        this.listenToMouse();
        this.listenToFingers();
        listen("keydown", (event) => {
            if (!isModifierKey(event.key)) this.leaveCaret();
            if (!hasModifier(event) && this.onKey(event)) event.preventDefault();
        });
        // A step made elsewhere, as from a list of search results, or by a click or a touch, is the page's to tell.
        for (const type of ["mousedown", "touchstart", "blur"]) window.addEventListener(type, () => this.leaveCaret());
        layout.labels.on("click", ".loadNext", () => layout.turnPage(true));
        followCaret((element) => this.readFrom(element));
        for (const type of ["focus", "blur"]) window.addEventListener(type, () => this.markLineOfCaret());
        document.addEventListener("selectionchange", () => this.markLineOfCaret());
    }

    // Where a screen reader runs, the caret is where the reader is, and the web view takes the focus from the line
    // that had it as soon as the caret moves, whether the screen reader or the page moved it: while no line has the
    // focus, the line that holds the caret is marked as a focused line is, so that the reader's place stays in sight.
    markLineOfCaret() {
        const node = getSelection().focusNode;
        const element = node instanceof Element ? node : node?.parentElement;
        const line = document.hasFocus() ? element?.closest("#accessibilityContainer > *") : null;
        for (const marked of this.layout.labels[0].querySelectorAll(".holdsCaret"))
            if (marked !== line) marked.classList.remove("holdsCaret");
        line?.classList.add("holdsCaret");
    }

    // The line that the caret reached has been read already, so the position moves there without the focus.
    readFrom(element) {
        const box = $(element).closest("div").data("box");
        if (!box || box === this.layout.focusedBox) return;
        this.layout.focusedBox = box;
        this.layout.caretBox = box;
        this.layout.navigateTo(box);
    }

    leaveCaret() {
        this.layout.caretBox = null;
    }

    listenToMouse() {
        const leftButton = 0;
        const rightButton = 2;
        listen("mousedown", (event) => {
            if (event.button !== leftButton || event.target.matches(".loadNext")) return;
            event.preventDefault();
            this.begin(pointOf(event));
        });
        listen("mousemove", (event) => this.move(pointOf(event)));
        listen("mouseup", () => this.end());
        listen("contextmenu", (event) => {
            const atPointer = event.button === rightButton && this.layout.openBookmarkMenu(pointOf(event));
            if (atPointer || this.layout.openBookmarkMenu(null)) event.preventDefault();
        });

        const moveLines = atMostEvery(150, (forward) => this.layout.moveByFocusLines(forward));
        listen("wheel", (event) => {
            const zoomDivider = 3000;
            const scrollDivider = 4;
            event.preventDefault();
            if (event.ctrlKey) this.view.zoomBy(-event.deltaY / zoomDivider, pointOf(event));
            else if (focusLineCount() > 0 && event.deltaY !== 0) moveLines(event.deltaY > 0);
            else this.view.scrollBy(event.deltaX / scrollDivider, event.deltaY / scrollDivider);
        });
    }

    listenToFingers() {
        const pinchDivider = 300;
        let spread = 0;
        listen("touchstart", (event) => {
            const [first, second] = [...event.touches].map(pointOf);
            event.preventDefault();
            if (second) {
                this.cancel();
                spread = distanceBetween(first, second);
            } else this.begin(first);
        });
        listen("touchmove", (event) => {
            const [first, second] = [...event.touches].map(pointOf);
            if (!second) {
                this.move(first);
                return;
            }
            const previous = spread;
            spread = distanceBetween(first, second);
            const middle = { x: between(first.x, second.x, 0.5), y: between(first.y, second.y, 0.5) };
            this.view.zoomBy((spread - previous) / pinchDivider, middle);
        });
        listen("touchend", () => this.end());
        listen("touchcancel", () => this.cancel());
    }

    begin(point) {
        this.cancel();
        this.press = new Press(point, this.view);
        this.longPress = setTimeout(() => {
            if (this.press.isStill && this.layout.openBookmarkMenu(point)) this.cancel();
        }, LONG_PRESS_MS);
    }

    cancel() {
        clearTimeout(this.longPress);
        this.press = null;
    }

    move(point) {
        if (!this.press) return;
        const previous = this.press.last;
        this.press.add(point);
        if (!this.press.isStill) this.view.drag(point.x - previous.x, focusLineCount() > 0 ? 0 : point.y - previous.y);
    }

    end() {
        const longestClickMs = 1000;
        const press = this.press;
        this.cancel();
        if (!press) return;
        if (!press.isStill) this.endDrag(press);
        else if (performance.now() - press.start.time <= longestClickMs) this.click(press.start);
    }

    click(point) {
        const last = this.lastClick;
        const continues = last && point.time - last.time <= 350 && distanceBetween(point, last) <= dp(50);
        this.lastClick = { ...point, count: continues ? last.count + 1 : 1 };
        this.layout.click(point, this.lastClick.count);
    }

    endDrag(press) {
        const gesture = press.gesture;
        const velocity = focusLineCount() > 0 ? null : press.throwVelocity;
        if (velocity) this.throwPage(velocity);
        else this.view.settle();

        if (press.startedAtEdge[gesture]) this.layout.turnPage(gesture === "left");
        else if (focusLineCount() > 0 && (gesture === "up" || gesture === "down"))
            this.layout.moveByFocusLines(gesture === "up");
    }

    throwPage(velocity) {
        const deceleration = dp(5) / 1000;
        const duration = Math.hypot(velocity.x, velocity.y) / deceleration;
        this.view.glideBy((velocity.x * duration) / 2, (velocity.y * duration) / 2, duration, easeOutSine, Move.byReader);
    }

    // Whether the key was used. With a screen reader the arrow keys are left to the caret.
    onKey({ key, target }) {
        const step = dp(40);
        const forward = ["ArrowRight", "ArrowDown", "PageDown"].includes(key);
        const distance = forward ? step : -step;
        const box = $(target).data("box");
        if (key === "Enter" && box) this.layout.navigateTo(box);
        else if (key === "Enter" && target.matches(".loadNext")) target.click();
        else if (key === "PageDown" || key === "PageUp") this.layout.turnPage(forward);
        else if (!key.startsWith("Arrow") || $.reader.screenReaderRunning) return false;
        else if (key === "ArrowLeft" || key === "ArrowRight") {
            if (this.view.isAtEdge(forward)) this.layout.turnPage(forward);
            else this.view.scrollBy(distance, 0);
        } else if (focusLineCount() > 0) this.layout.moveByFocusLines(forward);
        else this.view.scrollBy(0, distance);
        return true;
    }
}
