#include "engine/support/printed_pdf.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>

namespace test {
namespace {

constexpr const char* fontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
};

PangoFontMap* newFontMap() {
    FcConfig* config = FcConfigCreate();
    for (const char* file : fontFiles)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    return map;
}

} // namespace

struct PrintedPdf::Drawing {
    std::string bytes;
    PangoFontMap* fonts = newFontMap();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, 595, 842);
    cairo_t* cairo = cairo_create(surface);

    ~Drawing() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
        g_object_unref(fonts);
    }

    /// Laid out in `length` along its lines.
    PangoLayout* layout(const std::string& text, const Style& style, double length, bool vertical) {
        PangoContext* context = pango_font_map_create_context(fonts);
        if (vertical) {
            pango_context_set_base_gravity(context, PANGO_GRAVITY_EAST);
            pango_context_set_gravity_hint(context, PANGO_GRAVITY_HINT_STRONG);
        }
        PangoLayout* layout = pango_layout_new(context);
        g_object_unref(context);
        PangoFontDescription* font = pango_font_description_from_string(style.font.c_str());
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        if (style.bold)
            pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_width(layout, static_cast<int>(length * PANGO_SCALE));
        pango_layout_set_justify(layout, style.justified);
        pango_layout_set_indent(layout, static_cast<int>(style.indent * PANGO_SCALE));
        pango_layout_set_text(layout, text.c_str(), -1);
        return layout;
    }
};

PrintedPdf::PrintedPdf() : drawing_(std::make_unique<Drawing>()) {}

PrintedPdf::~PrintedPdf() = default;

double PrintedPdf::text(double left, double top, double width, const std::string& text, const Style& style) {
    PangoLayout* layout = drawing_->layout(text, style, width, false);
    cairo_move_to(drawing_->cairo, left, top);
    pango_cairo_show_layout(drawing_->cairo, layout);
    int layoutWidth = 0;
    int height = 0;
    pango_layout_get_size(layout, &layoutWidth, &height);
    g_object_unref(layout);
    return static_cast<double>(height) / PANGO_SCALE;
}

void PrintedPdf::verticalText(double right, double top, double height, const std::string& text, const Style& style) {
    cairo_t* cairo = drawing_->cairo;
    cairo_save(cairo);
    // A quarter turn clockwise: the lines run down the page and follow each other to the left.
    cairo_translate(cairo, right, top);
    cairo_rotate(cairo, M_PI / 2);
    PangoLayout* layout = drawing_->layout(text, style, height, true);
    pango_cairo_update_context(cairo, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    cairo_move_to(cairo, 0, 0);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
    cairo_restore(cairo);
}

void PrintedPdf::nextPage() {
    cairo_show_page(drawing_->cairo);
}

std::string PrintedPdf::bytes() {
    cairo_surface_finish(drawing_->surface);
    return drawing_->bytes;
}

} // namespace test
