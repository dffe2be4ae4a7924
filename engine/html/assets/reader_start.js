// Prepares the page once it has loaded, and tells the engine.

function isBookOfType(...types) {
    return types.some((type) => $.reader.bookType === `bookType_${type}`);
}

function addLinkIcons() {
    const links = '.ust_internalLink, .ust_externalLink:not([link=""]), .ust_navigationLink';
    for (const link of document.querySelectorAll(links))
        link.append($("<img>", { class: "hyperlink_container", alt: link.getAttribute("alt") ?? "" })[0]);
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

/// A picture whose description is empty is passed over in silence, as its empty alt means. The web view still leaves a
/// stand-in for such a picture in its paragraph's text, which a screen reader reads as an unnamed object; a drawing
/// hidden from the screen reader leaves none, and the caret moves past it as it moves past a picture. A picture with a
/// description stays as it is and is read by it.
function silenceUndescribedPictures() {
    const drawing = "http://www.w3.org/2000/svg";
    for (const picture of document.querySelectorAll('img[alt=""]')) {
        const frame = document.createElementNS(drawing, "svg");
        for (const name of ["id", "class", "style"])
            if (picture.hasAttribute(name)) frame.setAttribute(name, picture.getAttribute(name));
        frame.classList.add("silentPicture");
        frame.setAttribute("aria-hidden", "true");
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

/// The web view gives a caret that stands before a picture to the picture, which holds no text, and tells a screen
/// reader nothing of it: a line that begins with a picture would be passed in silence, and the key that came there
/// lost. A word joiner, which takes no room and is not heard, holds that caret in the picture's line, which the screen
/// reader then reads with the picture's description. It is given as the page loads: the marks that the page adds
/// later are named by what they do, and a joiner would become part of that name.
function giveNamedPicturesALine() {
    for (const picture of document.querySelectorAll('img:not([alt=""]), [role=img]')) picture.before("\u2060");
}

$(() => {
    markFocus();
    fillRepeatedPictures();
    silenceUndescribedPictures();
    giveNamedPicturesALine();
    setUpFormulas();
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
        sendCommand("ust_documentReady");
        sendCommand("updateHighlight");
        sendCommand("ust_documentLoadComplete");
    }, 1);
});
