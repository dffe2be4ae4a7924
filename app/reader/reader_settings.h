/// Passes the reader's settings to the open book. The reader bridge owns it, and it belongs to the main thread.
/// Without an open book, only the reading options take effect.
#pragma once

#include "reader/colour.h"

#include <sigc++/signal.h>

namespace lq {

class ReaderSettings {
public:
    /// Sends everything that is stored, as each layout needs.
    void applyAll();

    /// In per cent: this device's own size or, while that is 0, the synchronised one.
    static int storedTextSize();

    void setTextSize(int percent);
    /// An index into the list of fonts.
    void setTextFont(int index);
    void setMargins(int percent);
    void setLetterSpacing(int points);
    void setLineSpacing(int percent);
    /// Focus lines decide the scrolling while they are on.
    void setScrollCenter(bool centre);
    void showAltText(bool show);
    /// An index into the list of focus-line counts.
    void showLines(int index);

    void setTextColor(const Colour& colour);
    void setBackgroundColor(const Colour& colour);
    void setSentenceTextColor(const Colour& colour);
    void setSentenceHighlightColor(const Colour& colour);
    void setWordTextColor(const Colour& colour);
    void setWordHighlightColor(const Colour& colour);
    /// Sends the six stored colours.
    void setColors();
    /// Stores and sends the theme's colours. An unknown id changes nothing.
    void setColorsByTheme(int themeId);

    void setAudioSpeed(int percent);
    void setMathSettings();
    void setLexicon();
    void setupSkippability();

    /// Whether the open book is a PDF that is shown as page images.
    bool isPdfViewShown() const;

    /// The page's background colour has been sent: what shows around the page and while one loads should match.
    sigc::signal<void(const Colour&)> backgroundChanged;

    bool inPDFView = false;
    /// Start playing after every jump.
    bool playOnNavigate = false;
    bool playSoundOnBookmark = false;
};

} // namespace lq
