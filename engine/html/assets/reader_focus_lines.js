// Focus lines: all but a band around the current word is covered, and a swipe, the wheel or an arrow key moves the
// reading position instead of the page.

const swipe = { isInProgress: false, wasForward: false, lastFailed: false };
let swipeTargets = null;

function hasFocusLines() {
    return document.documentElement.classList.contains("focus-lines");
}

function bandHeight(element) {
    const lineHeight = parseFloat(getComputedStyle(element).lineHeight) || 0;
    return Math.max(lineHeight, $(element).height()) * focusLineCount() + 2;
}

function applyFocusLines(element) {
    const isOn = focusLineCount() > 0;
    if (isOn ? !element : !hasFocusLines()) return;
    // The class changes the layout, so it comes before anything is measured.
    document.documentElement.classList.toggle("focus-lines", isOn);
    $(document.body)
        .children(".overlay-spacer, .overlay-spacer-bottom")
        .height(isOn ? innerHeight / 2 : 0);
    const overlays = $(document.body).children(".overlay").toggle(isOn);
    if (!isOn) return;

    const middle = middleOf(element);
    const halfBand = bandHeight(element) / 2;
    overlays.filter(".top").height(Math.max(middle - halfBand, 0));
    overlays.filter(".bottom").css("top", middle + halfBand);
}

// The shown targets that follow or precede `current`, up to one line past `line`. A long page is never measured whole.
function targetsUpTo(line, current, forward) {
    swipeTargets ??= [...document.getElementsByClassName(isWordSynchronised() ? "text" : clickTargetClass())];
    const step = forward ? 1 : -1;
    const lineHeight = pageBox(current).height;
    const found = [];
    for (let index = swipeTargets.indexOf(current) + step; swipeTargets[index]; index += step) {
        const element = swipeTargets[index];
        if (!isVisible(element)) continue;
        const middle = middleOf(element);
        const previous = found.at(-1);
        if (previous && (previous.middle - line) * step > 0 && (middle - previous.middle) * step > lineHeight / 2) break;
        found.push({ element, middle });
    }
    return forward ? found : found.reverse();
}

// The first target of the line that is nearest to `line`, among those past the current line.
function swipeTarget(line, current, forward) {
    const own = pageBox(current);
    const others = targetsUpTo(line, current, forward).filter(({ middle }) =>
        forward ? middle > own.bottom : middle < own.top,
    );
    if (others.length === 0) return null;
    const distance = (target) => Math.abs(target.middle - line);
    const nearest = pageBox(others.reduce((best, other) => (distance(other) < distance(best) ? other : best)).element);
    return others.find(({ middle }) => middle >= nearest.top && middle <= nearest.bottom).element;
}

// The first swipe past the end of the page stays there, and the second one turns it.
function swipePastEnd(forward) {
    const refreshDelayMs = 300;
    const turnsPage = swipe.lastFailed;
    swipe.lastFailed = true;
    setTimeout(() => {
        updateHighlight_fragment();
        if (turnsPage) navigateByMode("nav_Document", forward);
    }, refreshDelayMs);
}

function moveByFocusLines(forward) {
    const current = leadingHighlight().element;
    swipe.wasForward = forward;
    if (!current) {
        // The position is in hidden text, so the engine steps on until a word shows.
        swipe.isInProgress = true;
        navigateByMode(isWordSynchronised() ? "nav_Default" : "nav_Word", forward);
        return;
    }
    const line = middleOf(current) + bandHeight(current) * (forward ? 1 : -1);
    const target = swipeTarget(line, current, forward);
    if (!target) {
        swipePastEnd(forward);
        return;
    }
    swipe.lastFailed = false;
    activate(target);
    lastClick.time = 0;
}

function setUpFocusLines() {
    const shortestSwipe = 50;
    const wheelPauseMs = 150;
    const element = (classes) => $("<div>", { class: classes, "aria-hidden": true });
    $(document.body)
        .prepend(element("overlay-spacer"))
        .append(element("overlay-spacer-bottom"), element("overlay top").hide(), element("overlay bottom").hide());

    const whileOn = (type, listener) => listen(type, (event) => hasFocusLines() && listener(event));
    const turnWheel = atMostEvery(wheelPauseMs, moveByFocusLines);
    whileOn("wheel", (event) => {
        event.preventDefault();
        if (event.deltaY !== 0) turnWheel(event.deltaY > 0);
    });
    whileOn("keydown", (event) => {
        if (!event.key.startsWith("Arrow") || hasModifier(event)) return;
        event.preventDefault();
        if (event.key === "ArrowDown" || event.key === "ArrowUp") moveByFocusLines(event.key === "ArrowDown");
    });

    let startY = 0;
    whileOn("touchstart", (event) => (startY = event.changedTouches[0].clientY));
    whileOn("touchmove", (event) => event.preventDefault());
    whileOn("touchend", (event) => {
        const upwards = startY - event.changedTouches[0].clientY;
        if (Math.abs(upwards) > shortestSwipe) moveByFocusLines(upwards > 0);
    });
}
