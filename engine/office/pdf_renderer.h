/// Draws the pages of a PDF file as PNG data URIs. While one page is read, the next is drawn in the background, so that
/// turning to it does not hold up the speech. Any thread may call it.
#pragma once

#include "platform/pdf_file.h"

#include <future>
#include <mutex>

namespace ust {

class PdfRenderer {
public:
    struct Request {
        int pageIndex;
        platform::PdfRect region;
        /// Pixels to the point. It is lowered as far as it must be to keep the picture's size within bounds.
        double scale;

        bool operator==(const Request&) const = default;
    };

    explicit PdfRenderer(platform::PdfFile file) : file_(std::move(file)) {}

    /// Nothing when the page cannot be drawn, or the region is empty.
    std::optional<std::string> render(const Request& request);
    /// Starts on what is likely to be asked for next.
    void prepare(const Request& request);

private:
    std::optional<std::string> draw(const Request& request);

    /// Guards every call into the PDF library.
    std::mutex fileMutex_;
    platform::PdfFile file_;

    std::mutex preparedMutex_;
    std::optional<Request> preparedRequest_;
    /// Last, as its destructor waits for the drawing.
    std::shared_future<std::optional<std::string>> prepared_;
};

} // namespace ust
