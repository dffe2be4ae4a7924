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

$(() => {
    markFocus();
    fillRepeatedPictures();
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
