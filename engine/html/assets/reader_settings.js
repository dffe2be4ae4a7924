// The settings that take effect on the shown page.

function restyle(styles) {
    $(document.documentElement).css(styles);
    fitWordsToTheirLines();
    colourThemeMarks();
    // Whether a highlight's fill stands out depends on the page's background.
    sentenceHighlight.paint();
    wordHighlight.paint();
    updateHighlight_fragment();
}

function ust_setTextSize_internal(percent) {
    $(document.documentElement).css("font-size", `${percent}%`);
    fitWordsToTheirLines();
    if ($.reader.doFocus) bringIntoView(sentenceHighlight.element);
    updateHighlight_fragment();
}

function ust_setFont_internal(family) {
    restyle({ fontFamily: family });
}

function ust_setMargins_internal(percent) {
    restyle({ marginLeft: `${percent}%`, marginRight: `${percent}%` });
}

function ust_setLineHeight_internal(percent) {
    restyle({ lineHeight: `${percent}%` });
}

function ust_setLetterSpacing_internal(points) {
    restyle({ letterSpacing: `${points}pt` });
}

function ust_setWordSpacing_internal(percent) {
    restyle({ wordSpacing: `${percent}%` });
}

function ust_setTextColor_internal(colour) {
    restyle({ color: colour });
}

function ust_setBackgroundColor_internal(colour) {
    restyle({ backgroundColor: colour });
}

function ust_setSentenceTextColor_internal(colour) {
    sentenceHighlight.change("TextColor", colour);
}

function ust_setSentenceHighlightColor_internal(colour) {
    sentenceHighlight.change("BackgroundColor", colour);
}

function ust_setSentenceTextStatus_internal(isOn) {
    sentenceHighlight.change("TextColorOn", isOn);
}

function ust_setSentenceHighlightStatus_internal(isOn) {
    sentenceHighlight.change("BackgroundColorOn", isOn);
}

function ust_setWordTextColor_internal(colour) {
    wordHighlight.change("TextColor", colour);
}

function ust_setWordHighlightColor_internal(colour) {
    wordHighlight.change("BackgroundColor", colour);
}

function ust_setWordTextStatus_internal(isOn) {
    wordHighlight.change("TextColorOn", isOn);
}

function ust_setWordHighlightStatus_internal(isOn) {
    wordHighlight.change("BackgroundColorOn", isOn);
}

function ust_setFocusLines_internal(count) {
    $.reader.focusLines = count;
    updateHighlight_fragment();
}

function ust_setScrollType_internal(type) {
    $.reader.scrollType = type;
    if (centresWords()) updateHighlight_fragment();
    else bringIntoView(sentenceHighlight.element);
}

function ust_setThumbnailImage_internal(uri) {
    $("img.thumbnail").attr("src", uri);
}

function ust_setHeadingText_internal(text) {
    $(".heading").text(text);
    fitAudioBookCaption();
}

function ust_setShowAltText_internal(isShown) {
    const shown = { display: "block", borderBottom: "solid 1px var(--ust-rule)" };
    $(".alttext, aside").css(isShown === "true" ? shown : { display: "none" });
    nameCaptionedPictures();
    // A picture's words in a heading are the heading's too.
    fitWordsToTheirLines();
}

// The page has more room or less, as when a sheet beside it takes part of the window: what is being read stays in sight.
function didReorient() {
    if (leadingHighlight().element) updateHighlight_fragment();
    else bringIntoView(sentenceHighlight.element);
}
