#include "office/pdf_renderer.h"

#include "foundation/identifiers.h"
#include "foundation/log.h"

#include <spng.h>

#include <algorithm>
#include <cmath>

namespace ust {
namespace {

constexpr double mostPixels = 16 << 20;
constexpr double longestSide = 8192;

std::optional<std::string> makePngDataUri(const platform::Bitmap& bitmap) {
    constexpr int fastestCompression = 1;
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> encoder(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_ihdr header{.width = static_cast<std::uint32_t>(bitmap.width),
                     .height = static_cast<std::uint32_t>(bitmap.height),
                     .bit_depth = 8,
                     .color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA};
    spng_set_option(encoder.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(encoder.get(), SPNG_IMG_COMPRESSION_LEVEL, fastestCompression);
    // Print is mostly blank paper, on which trying the filters takes longer than all the rest and gains nothing.
    spng_set_option(encoder.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
    spng_set_ihdr(encoder.get(), &header);

    int error = spng_encode_image(encoder.get(), bitmap.pixels.data(), bitmap.pixels.size(), SPNG_FMT_PNG,
                                  SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    const std::unique_ptr<void, decltype(&std::free)> png(
        error ? nullptr : spng_get_png_buffer(encoder.get(), &size, &error), std::free);
    if (!png) {
        ustLog(LogLevel::Error, "makePngDataUri", "spng_encode_image() error: %s", spng_strerror(error));
        return std::nullopt;
    }
    return "data:image/png;base64," + base64Encode({static_cast<const char*>(png.get()), size});
}

} // namespace

std::optional<std::string> PdfRenderer::render(const Request& request) {
    std::unique_lock lock(preparedMutex_);
    if (preparedRequest_ == request)
        return prepared_.get();
    lock.unlock();
    return draw(request);
}

void PdfRenderer::prepare(const Request& request) {
    const std::lock_guard lock(preparedMutex_);
    if (preparedRequest_ == request)
        return;
    prepared_ = std::async(std::launch::async, &PdfRenderer::draw, this, request);
    preparedRequest_ = request;
}

std::optional<std::string> PdfRenderer::draw(const Request& request) {
    const double width = request.region.width();
    const double height = request.region.height();
    if (!(width > 0 && height > 0 && request.scale > 0 && std::isfinite(width * height)))
        return std::nullopt;
    const double scale =
        std::min({request.scale, std::sqrt(mostPixels / (width * height)), longestSide / std::max(width, height)});

    std::unique_lock lock(fileMutex_);
    const auto bitmap = file_.render(request.pageIndex, request.region, scale);
    lock.unlock();
    return bitmap ? makePngDataUri(*bitmap) : std::nullopt;
}

} // namespace ust
