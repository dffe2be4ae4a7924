/// The desktop's text size, as a desktop's settings daemon tells it to the programs on the display: the X settings
/// that the toolkit follows while it runs, where a desktop's text scaling factor ends up. The test's own; one at a time
/// on a display, for as long as it lives.
#pragma once

#include <memory>

namespace test {

class DesktopTextSize {
public:
    /// Takes over the display's settings, in text of the usual size, unless another manager holds them.
    DesktopTextSize();
    ~DesktopTextSize();
    DesktopTextSize(const DesktopTextSize&) = delete;
    DesktopTextSize& operator=(const DesktopTextSize&) = delete;

    /// Whether the settings are this one's to tell.
    bool managing() const;
    /// Text `factor` times its usual size, as the reader sets it while the programs run.
    void scaleBy(double factor);

private:
    struct Display;
    std::unique_ptr<Display> display_;
    unsigned serial_ = 0;
};

} // namespace test
