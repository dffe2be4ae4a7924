#include "platform/pdf_file.h"

#include "foundation/text.h"
#include "platform/gobject_ptr.h"

#include <cpp/poppler-document.h>
#include <cpp/poppler-page.h>
#include <poppler.h>

#include <algorithm>
#include <cstring>

namespace ust::platform {
namespace {

// A damaged outline may lead to the same entries again and again.
constexpr int deepestOutline = 32;
constexpr std::size_t longestOutline = 100'000;

/// Poppler reports a file under an unknown security scheme like one that needs its password. The scheme's name always
/// stands in the clear.
bool namesPasswordSecurity(std::string_view contents) {
    constexpr std::string_view name = "/Standard";
    for (std::size_t at; (at = contents.find(name)) != std::string_view::npos;) {
        contents.remove_prefix(at + name.size());
        if (!contents.empty() && !isAsciiAlphanumeric(contents.front()))
            return true;
    }
    return false;
}

/// Tries without a password first: one that was meant for another file would lock one that is only protected against
/// changes. `contents` is asked for only when the file is locked.
template <class Open, class Contents>
std::variant<PopplerDocument*, PdfFile::Failure> openWith(const std::string& password, Open open, Contents contents) {
    for (const char* attempt : {static_cast<const char*>(nullptr), password.c_str()}) {
        GError* error = nullptr;
        if (PopplerDocument* document = open(attempt, &error))
            return document;
        const Owned<GError, g_error_free> errorOwner(error);
        if (!g_error_matches(error, POPPLER_ERROR, POPPLER_ERROR_ENCRYPTED))
            return PdfFile::Failure::Unreadable;
    }
    return namesPasswordSecurity(contents()) ? PdfFile::Failure::NeedsPassword : PdfFile::Failure::UnknownSecurity;
}

int destinationPage(PopplerDocument* document, const PopplerAction& action) {
    const PopplerDest* destination = action.type == POPPLER_ACTION_GOTO_DEST ? action.goto_dest.dest : nullptr;
    Owned<PopplerDest, poppler_dest_free> named;
    if (destination && destination->type == POPPLER_DEST_NAMED) {
        named.reset(poppler_document_find_dest(document, destination->named_dest));
        destination = named.get();
    }
    return destination ? destination->page_num - 1 : -1;
}

/// Takes over the iterator, which may be null.
void readOutline(PopplerDocument* document, PopplerIndexIter* first, int depth, std::vector<PdfOutlineEntry>& entries) {
    const Owned<PopplerIndexIter, poppler_index_iter_free> entry(first);
    if (!entry || depth > deepestOutline)
        return;
    do {
        const Owned<PopplerAction, poppler_action_free> action(poppler_index_iter_get_action(entry.get()));
        if (action)
            entries.push_back({action->any.title ? action->any.title : "", depth, destinationPage(document, *action)});
        readOutline(document, poppler_index_iter_get_child(entry.get()), depth + 1, entries);
    } while (entries.size() < longestOutline && poppler_index_iter_next(entry.get()));
}

/// The same file once more, for its words. Poppler's two interfaces read a password alike, as UTF-8 or as Latin-1.
std::shared_ptr<poppler::document> openText(std::shared_ptr<poppler::document> document, const std::string& password) {
    if (document && document->is_locked()) {
        const std::string latin1 = takeString(
            g_convert(password.c_str(), std::ssize(password), "ISO-8859-1", "UTF-8", nullptr, nullptr, nullptr));
        // Each gives back whether the document is still locked.
        if (document->unlock(password, password) && (latin1.empty() || document->unlock(latin1, latin1)))
            return nullptr;
    }
    return document;
}

PdfRect rectOf(const poppler::rectf& rect) {
    return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

PdfRect extent(const PdfWord& word) {
    PdfRect rect = word.characters.front().box;
    for (const PdfCharacter& character : word.characters)
        rect = {std::min(rect.left, character.box.left), std::min(rect.top, character.box.top),
                std::max(rect.right, character.box.right), std::max(rect.bottom, character.box.bottom)};
    return rect;
}

/// The word list does not say where Poppler's lines end. Within one the words follow each other along it, level.
bool continuesLine(const PdfWord& previous, const PdfWord& next) {
    if (previous.rotation != next.rotation)
        return false;
    const PdfRect a = extent(previous);
    const PdfRect b = extent(next);
    const bool upright = next.rotation % 2 == 0;
    const double across = upright ? std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2
                                  : std::abs((a.left + a.right) - (b.left + b.right)) / 2;
    const double thinner = upright ? std::min(a.height(), b.height()) : std::min(a.width(), b.width());
    const bool follows = next.rotation == 0   ? b.left >= a.left
                         : next.rotation == 1 ? b.top >= a.top
                         : next.rotation == 2 ? b.right <= a.right
                                              : b.bottom <= a.bottom;
    return follows && across <= thinner / 2;
}

std::vector<std::vector<PdfWord>> readLines(const poppler::document& document, int index) {
    const std::unique_ptr<poppler::page> page(document.create_page(index));
    std::vector<std::vector<PdfWord>> lines;
    for (const poppler::text_box& box : page ? page->text_list() : std::vector<poppler::text_box>()) {
        PdfWord word{.rotation = box.rotation(), .spaceAfter = box.has_space_after()};
        // Poppler gives a box for each character, and the text in UTF-16.
        const poppler::ustring text = box.text();
        for (std::size_t at = 0; at < text.size(); ++at) {
            char32_t code = text[at];
            if (code >= 0xD800 && code < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                text[at + 1] < 0xE000)
                code = 0x10000 + ((code - 0xD800) << 10) + (text[++at] - 0xDC00);
            word.characters.push_back({code, rectOf(box.char_bbox(word.characters.size()))});
        }
        if (word.characters.empty())
            continue;
        const PdfRect rect = extent(word);
        word.fontSize = word.rotation % 2 == 0 ? rect.height() : rect.width();
        if (lines.empty() || !continuesLine(lines.back().back(), word))
            lines.emplace_back();
        lines.back().push_back(std::move(word));
    }
    return lines;
}

/// Cairo keeps a pixel as one number in the machine's byte order.
void cairoPixelsToRgba(std::vector<std::uint8_t>& pixels) {
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        std::uint32_t argb;
        std::memcpy(&argb, &pixels[at], sizeof argb);
        pixels[at] = static_cast<std::uint8_t>(argb >> 16);
        pixels[at + 1] = static_cast<std::uint8_t>(argb >> 8);
        pixels[at + 2] = static_cast<std::uint8_t>(argb);
        pixels[at + 3] = 0xFF;
    }
}

} // namespace

PdfFile::PdfFile(PopplerDocument* document, std::shared_ptr<poppler::document> text)
    : document_(document, g_object_unref), text_(std::move(text)) {}

std::variant<PdfFile, PdfFile::Failure> PdfFile::adopt(const std::variant<PopplerDocument*, Failure>& opened,
                                                       std::shared_ptr<poppler::document> text) {
    if (auto* const* document = std::get_if<PopplerDocument*>(&opened))
        return PdfFile(*document, std::move(text));
    return std::get<Failure>(opened);
}

std::variant<PdfFile, PdfFile::Failure> PdfFile::open(const std::string& path, const std::string& password) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    Owned<GMappedFile, g_mapped_file_unref> mapped;
    const auto opened = openWith(
        password,
        [&](const char* attempt, GError** error) {
            return poppler_document_new_from_gfile(file.get(), attempt, nullptr, error);
        },
        [&] {
            mapped.reset(g_mapped_file_new(path.c_str(), false, nullptr));
            return mapped ? std::string_view(g_mapped_file_get_contents(mapped.get()),
                                             g_mapped_file_get_length(mapped.get()))
                          : std::string_view();
        });
    if (std::holds_alternative<Failure>(opened))
        return std::get<Failure>(opened);
    return adopt(opened,
                 openText(std::shared_ptr<poppler::document>(poppler::document::load_from_file(path)), password));
}

std::variant<PdfFile, PdfFile::Failure> PdfFile::openContents(std::string contents, const std::string& password) {
    if (contents.empty())
        return Failure::Unreadable;
    // Poppler reads from the bytes for as long as either document lives, and lets them go with the last.
    auto kept = std::make_shared<const std::string>(std::move(contents));
    const Owned<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        kept->data(), kept->size(),
        [](gpointer owner) { delete static_cast<std::shared_ptr<const std::string>*>(owner); },
        new std::shared_ptr<const std::string>(kept)));
    // Poppler's own reader of bytes falls over a locked file; its reader of streams does not.
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto opened = openWith(
        password,
        [&](const char* attempt, GError** error) {
            return poppler_document_new_from_stream(stream.get(), static_cast<goffset>(kept->size()), attempt, nullptr,
                                                    error);
        },
        [&] { return std::string_view(*kept); });
    if (std::holds_alternative<Failure>(opened))
        return std::get<Failure>(opened);
    std::shared_ptr<poppler::document> text(
        poppler::document::load_from_raw_data(kept->data(), static_cast<int>(kept->size())),
        [kept](poppler::document* document) { delete document; });
    return adopt(opened, openText(std::move(text), password));
}

int PdfFile::pageCount() const {
    return poppler_document_get_n_pages(document_.get());
}

std::optional<PdfPageText> PdfFile::readPage(int index) const {
    const GObjectPtr<PopplerPage> page(poppler_document_get_page(document_.get(), index));
    if (!page)
        return std::nullopt;
    PdfPageText text{.label = takeString(poppler_page_get_label(page.get()))};
    if (text_)
        text.lines = readLines(*text_, index);
    poppler_page_get_size(page.get(), &text.width, &text.height);
    return text;
}

std::vector<PdfOutlineEntry> PdfFile::outline() const {
    std::vector<PdfOutlineEntry> entries;
    readOutline(document_.get(), poppler_index_iter_new(document_.get()), 0, entries);
    return entries;
}

std::optional<Bitmap> PdfFile::render(int index, const PdfRect& region, double scale) const {
    const GObjectPtr<PopplerPage> page(poppler_document_get_page(document_.get(), index));
    Bitmap bitmap{static_cast<int>(region.width() * scale), static_cast<int>(region.height() * scale)};
    if (!page || bitmap.width <= 0 || bitmap.height <= 0)
        return std::nullopt;

    const int stride = bitmap.width * 4;
    bitmap.pixels.assign(static_cast<std::size_t>(stride) * bitmap.height, 0xFF);
    const Owned<cairo_surface_t, cairo_surface_destroy> surface(cairo_image_surface_create_for_data(
        bitmap.pixels.data(), CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    const Owned<cairo_t, cairo_destroy> cairo(cairo_create(surface.get()));
    cairo_scale(cairo.get(), scale, scale);
    cairo_translate(cairo.get(), -region.left, -region.top);
    poppler_page_render(page.get(), cairo.get());
    cairo_surface_finish(surface.get());
    cairoPixelsToRgba(bitmap.pixels);
    return bitmap;
}

} // namespace ust::platform
