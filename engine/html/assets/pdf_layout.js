// The shown PDF page: its picture, its text boxes, the outlines of what is being read, and the bookmark marks.

// A rounded rectangle that glides from box to box, and fades where it has no box to come from or go to.
class Outline {
    constructor(milliseconds, redraw) {
        Object.assign(this, { milliseconds, redraw });
        this.animator = new Animator();
        this.clear();
    }

    clear() {
        this.animator.stop();
        this.target = this.box = null;
        this.opacity = 0;
    }

    moveTo(target) {
        if (target === this.target) return;
        const from = this.box ?? target;
        const to = target ?? from;
        const startOpacity = this.opacity;
        this.target = target;
        this.animator.start(this.milliseconds, easeInOutSine, (progress) => {
            const edges = ["x", "y", "x2", "y2"].map((edge) => [edge, between(from[edge], to[edge], progress)]);
            this.opacity = between(startOpacity, target ? 1 : 0, progress);
            this.box = target || this.opacity > 0 ? Object.fromEntries(edges) : null;
            this.redraw();
        });
    }

    // The rectangle drawn round a box: a quarter of the box's height above and below it.
    static around({ x, y, x2, y2 }) {
        const padding = (y2 - y) / 4;
        return { x, y: y - padding, x2, y2: y2 + padding };
    }

    // What the outline of a box covers, its line included, in page units, of which a CSS pixel is `pixel`.
    static extent(box, pixel) {
        const { x, y, x2, y2 } = Outline.around(box);
        const half = Outline.lineWidth(pixel) / 2;
        return { x: x - half, y: y - half, x2: x2 + half, y2: y2 + half };
    }

    static lineWidth(pixel) {
        return dp(2) * pixel;
    }

    // The context is in page units, of which a CSS pixel is `pixel`.
    draw(context, colour, pixel) {
        if (!this.box) return;
        const { x, y, x2, y2 } = Outline.around(this.box);
        Object.assign(context, {
            globalAlpha: this.opacity,
            strokeStyle: outlineColourOf(colour),
            lineWidth: Outline.lineWidth(pixel),
        });
        context.beginPath();
        context.roundRect(x, y, x2 - x, y2 - y, 4 * pixel);
        context.stroke();
    }
}

// The paper of a printed page, under the outlines.
const paperColour = [255, 255, 255];

// The colour of an outline: the highlight's, made darker where it stands out from the paper by less than 3:1, as the
// themes' yellow and orange do from white, until it stands out so. Its hue tells the sentence from the word as before,
// and black within white stays the keyboard's focus alone.
function outlineColourOf(colour) {
    const leastContrast = 3.1;
    const darkening = 0.95;
    let rgb = rgbOf(colour);
    while (contrast(rgb, paperColour) < leastContrast) rgb = rgb.map((part) => Math.floor(part * darkening));
    return `rgb(${rgb.join(", ")})`;
}

// A descriptor is JSON, Base64 of JSON, or the address of JSON.
async function readDescriptor(text) {
    const fromBase64 = () => new TextDecoder().decode(Uint8Array.from(atob(text), (byte) => byte.charCodeAt(0)));
    const fromAddress = async () => (await fetch(`${text}?${Math.random()}`)).text();
    for (const read of [() => text, fromBase64, fromAddress]) {
        try {
            const descriptor = JSON.parse(await read());
            if (descriptor.boxes) return descriptor;
        } catch {
            // It is in one of the other forms.
        }
    }
    return null;
}

class PdfLayout {
    constructor() {
        this.buildElements();
        this.page = { id: "fake", width: 1, height: 1, boxes: {} };
        this.boxes = [];
        this.loads = 0;
        this.uidByBoxId = new Map();
        this.speaksNextWord = false;
        // The line that the caret last reached, until the next key, click or touch, or until the keys leave the page.
        this.caretBox = null;
        this.view = new PageView(
            this.pageElement[0],
            () => this.onViewChange(),
            (move) => this.area.schedule(move),
        );
        this.area = new AreaRendering(this.areaImage[0], this.view);
        this.sentence = new Outline(150, () => this.draw());
        this.word = new Outline(50, () => this.draw());
        // The rest of a word cut at the end of its line.
        this.wordRest = new Outline(50, () => this.draw());
        this.markImage = $("<img>", { src: $.reader.bookmark_src }).on("load", () => this.draw())[0];
    }

    buildElements() {
        const picture = (tag, id) => $(tag, { id, class: "no-click", "aria-hidden": true });
        const overlay = (id) => $("<div>", { id, class: "focusOverlay no-click" });
        this.image = picture("<img>", "PdfPageImage");
        this.areaImage = picture("<img>", "PdfRenderAreaImage");
        this.canvas = picture("<canvas>")[0];
        this.labels = $("<div>", { id: "accessibilityContainer", class: "no-touch-drag" });
        this.pageElement = $("<div>", { class: "page" }).append(this.image, this.areaImage, this.canvas, this.labels);
        this.overlays = overlay("focusLinesOverlayTop").add(overlay("focusLinesOverlayBottom"));

        let container = $("#pdfContainer");
        if (container.length === 0) container = $("<div>", { id: "pdfContainer", class: "container" }).appendTo("body");
        container.append(this.pageElement, this.overlays);
    }

    async load() {
        const fadeMs = 125;
        const load = ++this.loads;
        this.pageElement.css("opacity", 0);
        this.area.forget();
        await new Promise((resolve) => setTimeout(resolve, fadeMs));
        const { pdfImage, pdfLayout } = $.reader;
        if (!pdfLayout || load !== this.loads) return;

        const image = this.image[0];
        await new Promise((resolve) => {
            image.onload = image.onerror = resolve;
            image.removeAttribute("src");
            image.src = pdfImage;
        });
        const placeholder = { id: "fake", width: image.naturalWidth || 1, height: image.naturalHeight || 1, boxes: {} };
        const page = (await readDescriptor(pdfLayout)) ?? placeholder;
        if (load === this.loads) this.show(page);
    }

    show(page) {
        this.page = page;
        this.boxes = Object.entries(page.boxes).map(([id, box]) => ({ ...box, id }));
        this.caretBox = null;
        this.sentence.clear();
        this.word.clear();
        this.wordRest.clear();
        this.canvas.width = this.image[0].naturalWidth;
        this.canvas.height = this.image[0].naturalHeight;
        this.view.showPage(page);
        this.buildLabels();
        this.pageElement.css("opacity", 1);
        this.draw();
        sendCommand("updateHighlight");
    }

    // A label for each line of the page, for the screen reader. A box that reads on in the line of the box before it,
    // as a row of a matrix does in its formula's line, is of that line's label, which spans them both and is named by
    // the first: the rows are read in their formula's line, and each box keeps its own outline.
    buildLabels() {
        const lines = [];
        for (const box of this.boxes) {
            const line = lines.at(-1);
            if (line && box.joins !== undefined) {
                line.text += box.joins + box.text;
                line.bounds = {
                    x: Math.min(line.bounds.x, box.x),
                    y: Math.min(line.bounds.y, box.y),
                    x2: Math.max(line.bounds.x2, box.x2),
                    y2: Math.max(line.bounds.y2, box.y2),
                };
            } else lines.push({ first: box, text: box.text, bounds: box });
            box.line = lines.at(-1).first;
        }
        const labels = lines.map(({ first, text, bounds }) =>
            $("<div>", { id: `${first.parId}#${first.id}`, tabindex: 0, text })
                .data("box", first)
                .css({
                    ...percentBounds(bounds, this.page),
                    fontSize: `${(100 * (first.y2 - first.y)) / this.page.width}vw`,
                }),
        );
        // The last page ends as the book's text does, with the words that say so, which a line step comes to last.
        if (this.page.nextId)
            labels.push($("<div>", { class: "loadNext", role: "button", tabindex: 0, text: "Load next" }));
        else if ($.reader.lastDocumentText)
            labels.push($("<div>", { class: "lastDocument_prompt", text: $.reader.lastDocumentText }));
        // A caret in a label that goes is put by the view at the start of the new page, where a screen reader reads its
        // line before the focus brings it there to be read again.
        const selection = getSelection();
        if (selection.rangeCount > 0 && this.labels[0].contains(selection.anchorNode)) selection.removeAllRanges();
        this.labels.empty().append(labels);
    }

    findBox(id) {
        return this.boxes.find((box) => box.id === id) ?? null;
    }

    // Each mark is a box of its own, with the bookmark's uid.
    get marks() {
        const unitsPerImagePixel = this.page.width / (this.canvas.width || 1);
        const width = (this.markImage.naturalWidth / 4) * unitsPerImagePixel;
        const height = (this.markImage.naturalHeight / 4) * unitsPerImagePixel;
        return this.boxes
            .filter((box) => this.uidByBoxId.has(box.id))
            .map(({ id, x, y }) => ({
                uid: this.uidByBoxId.get(id),
                x: x - 1.5 * width,
                y,
                x2: x - width / 2,
                y2: y + height,
            }));
    }

    // A CSS pixel of the window, in page units, at the page's fitting width.
    get pixel() {
        return this.page.width / innerWidth;
    }

    draw() {
        const context = this.canvas.getContext("2d");
        const pixel = this.pixel;
        context.setTransform(this.canvas.width / this.page.width, 0, 0, this.canvas.height / this.page.height, 0, 0);
        context.clearRect(0, 0, this.page.width, this.page.height);
        context.globalAlpha = 1;
        if (this.markImage.naturalWidth > 0)
            for (const { x, y, x2, y2 } of this.marks) context.drawImage(this.markImage, x, y, x2 - x, y2 - y);
        this.sentence.draw(context, $.reader.sentenceBackgroundColor, pixel);
        if (isTrue($.reader.wordBackgroundColorOn))
            for (const word of [this.word, this.wordRest]) word.draw(context, $.reader.wordBackgroundColor, pixel);
        this.sizeOverlays();
    }

    sizeOverlays() {
        const box = this.sentence.box;
        const band = box && focusLineCount() > 0 ? this.view.toWindow(box).height * focusLineCount() : innerHeight;
        this.overlays.height(Math.max((innerHeight - band) / 2, 0));
    }

    onViewChange() {
        this.area.update();
        this.sizeOverlays();
    }

    // `span` is the word's x and x2 on the box's line, or null; `rest`, for a word cut at the end of the line, the id,
    // x and x2 of where it goes on.
    highlight(id, span, rest = null) {
        const box = this.findBox(id);
        if (span && this.speaksNextWord) {
            this.speaksNextWord = false;
            sendCommand("ttsSpeak", "");
        }
        const word = box && span && { ...box, ...span };
        const restBox = rest && this.findBox(rest.id);
        const light = () => {
            this.sentence.moveTo(box);
            this.word.moveTo(word);
            this.wordRest.moveTo(restBox && { ...restBox, x: rest.x, x2: rest.x2 });
            this.revealHighlight();
        };
        // While the book plays it says each line in its own voice, over which the screen reader would read the line
        // that took the focus: the line is lit and kept in sight as without one, and takes the focus once the playing
        // stops. So is a line lit as the playing began, before the page learnt of it.
        if (!$.reader.screenReaderRunning) return light();
        if (!$.reader.isPlaying) return this.focusSoon(box, light);
        this.caretBox = null;
        this.focusedBox = box?.line ?? box;
        light();
    }

    // What is brought into view is the outline as it is drawn, which stands clear of the box it goes round.
    revealHighlight() {
        const box = this.sentence.target;
        const word = this.word.target;
        const pixel = this.pixel;
        if (box)
            this.view.reveal(
                Outline.extent(box, pixel),
                word && Outline.extent(word, pixel),
                this.sentence.milliseconds,
            );
    }

    // The page moves the focus of itself to each new line lit, and holds the keys as the host does for a step. The lines
    // lit as the position follows the caret are not: the paragraph's first line, or the line before, where a word that
    // the caret's line goes on with begins (a bracket bound to its phrase, a hyphenated word), would send the screen
    // reader back there, and its next line step would come to the caret's line again.
    focusSoon(lit, lightWhilePlaying) {
        const box = lit?.line ?? lit;
        if (box && this.caretBox && this.leadsTo(box, this.caretBox)) return;
        this.caretBox = null;
        const isNew = box !== this.focusedBox;
        this.focusedBox = box;
        if (!box || !isNew) return;
        beginOwnPlacement();
        this.placeFocus(lightWhilePlaying);
    }

    // True where `box` is `line` or a line before it in its paragraph.
    leadsTo(box, line) {
        return box.parId === line.parId && this.boxes.indexOf(box) <= this.boxes.indexOf(line);
    }

    // Where the host has the page bring the screen reader to the reading position.
    focusCurrentBox() {
        beginPlacement();
        this.placeFocus();
    }

    // Ends the placement that the caller began. The line that takes the focus is brought into sight, with the margin
    // that a lit line has, as the focus itself moves nothing. `lightWhilePlaying` lights the line instead where the
    // book plays by then.
    placeFocus(lightWhilePlaying) {
        setTimeout(() => {
            const box = this.focusedBox;
            if (lightWhilePlaying && $.reader.isPlaying) {
                lightWhilePlaying();
                return endPlacement();
            }
            this.sentence.moveTo(null);
            this.word.moveTo(null);
            this.wordRest.moveTo(null);
            if (box) this.view.reveal(Outline.extent(box, this.pixel), null, this.sentence.milliseconds);
            focusForScreenReader(box && document.getElementById(`${box.parId}#${box.id}`));
        }, SCREEN_READER_FOCUS_DELAY_MS);
    }

    turnPage(forward) {
        if (forward ? this.page.nextId : this.page.prevId) navigateByMode("nav_Page", forward);
    }

    navigateTo(box, point) {
        sendCommand("navigateId", box.id, box.parId, point && `${Math.round(point.x)}:${Math.round(point.y)}`);
    }

    moveByFocusLines(forward) {
        const index = this.boxes.indexOf(this.sentence.target) + (forward ? 1 : -1) * focusLineCount();
        if (this.boxes.length > 0) this.navigateTo(this.boxes[clamp(index, 0, this.boxes.length - 1)]);
    }

    // The nearest of the boxes that are within reach of a point of the window.
    nearest(boxes, { x, y }) {
        const reach = dp(20);
        let best = null;
        for (const box of boxes) {
            const shown = this.view.toWindow(box);
            const dx = Math.max(shown.left - x, x - shown.right, 0);
            const dy = Math.max(shown.top - y, y - shown.bottom, 0);
            const distance = Math.hypot(dx, dy);
            if (dx <= reach && dy <= reach && (!best || distance < best.distance)) best = { box, distance };
        }
        return best?.box;
    }

    click(point, count) {
        const turnMargin = dp(50);
        const mark = this.nearest(this.marks, point);
        const box = this.nearest(this.boxes, point);
        if (mark) sendCommand("ust_bookmark", mark.uid);
        else if (box) {
            this.speaksNextWord = count === 2;
            this.navigateTo(box, this.view.toPage(point));
        } else if (point.x < turnMargin || point.x > innerWidth - turnMargin) this.turnPage(point.x >= turnMargin);
    }

    // Opens the menu of the mark at the point or, without a point, of the current line's mark. False if there is none.
    openBookmarkMenu(point) {
        const current = $(document.activeElement).data("box") ?? this.sentence.target;
        const uid = point ? this.nearest(this.marks, point)?.uid : this.uidByBoxId.get(current?.id);
        if (uid !== undefined) sendCommand("ust_bookmarkMenu", uid);
        return uid !== undefined;
    }
}
