#include "engine/support/printed_pdf.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <ust/gobject_ptr.h>

#include <cmath>
#include <map>
#include <string_view>

namespace test {
namespace {

/// A font map that knows of the regular and bold faces of one installed family alone.
PangoFontMap* newFontMap(const std::string& family) {
    ust::Owned<FcPattern, FcPatternDestroy> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), nullptr));
    ust::Owned<FcObjectSet, FcObjectSetDestroy> properties(FcObjectSetBuild(FC_FILE, FC_STYLE, nullptr));
    ust::Owned<FcFontSet, FcFontSetDestroy> fonts(FcFontList(nullptr, pattern.get(), properties.get()));
    FcConfig* config = FcConfigCreate();
    bool found = false;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) != FcResultMatch)
            continue;
        const std::string_view name(reinterpret_cast<char*>(style));
        if (name == "Regular" || name == "Book" || name == "Bold") {
            FcConfigAppFontAddFile(config, file);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "the font " << family << " is not installed";
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    return map;
}

} // namespace

struct PrintedPdf::Drawing {
    std::string bytes;
    std::map<std::string, ust::GObjectPtr<GObject>> fontMaps;
    ust::Owned<cairo_surface_t, cairo_surface_destroy> surface{cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, 595, 842)};
    ust::Owned<cairo_t, cairo_destroy> cairo{cairo_create(surface.get())};

    PangoFontMap* fontMap(const std::string& family) {
        ust::GObjectPtr<GObject>& map = fontMaps[family];
        if (!map)
            map.reset(G_OBJECT(newFontMap(family)));
        return PANGO_FONT_MAP(map.get());
    }

    /// Laid out in `length` along its lines, or unwrapped when `length` is 0.
    ust::GObjectPtr<GObject> layout(const std::string& text, const Style& style, double length, bool vertical) {
        const ust::GObjectPtr<GObject> context(G_OBJECT(pango_font_map_create_context(fontMap(style.font))));
        if (vertical) {
            pango_context_set_base_gravity(PANGO_CONTEXT(context.get()), PANGO_GRAVITY_EAST);
            pango_context_set_gravity_hint(PANGO_CONTEXT(context.get()), PANGO_GRAVITY_HINT_STRONG);
        }
        pango_context_set_base_dir(PANGO_CONTEXT(context.get()),
                                   style.rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        ust::GObjectPtr<GObject> owner(G_OBJECT(pango_layout_new(PANGO_CONTEXT(context.get()))));
        PangoLayout* layout = PANGO_LAYOUT(owner.get());
        pango_layout_set_auto_dir(layout, style.ownDirection);
        // Pango turns a side about for a paragraph that reads from the right.
        constexpr PangoAlignment alignments[] = {PANGO_ALIGN_LEFT, PANGO_ALIGN_CENTER, PANGO_ALIGN_RIGHT};
        pango_layout_set_alignment(layout, alignments[static_cast<int>(style.alignment)]);
        const ust::Owned<PangoFontDescription, pango_font_description_free> font(
            pango_font_description_from_string(style.font.c_str()));
        pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
        if (style.bold)
            pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_width(layout, length > 0 ? static_cast<int>(length * PANGO_SCALE) : -1);
        pango_layout_set_justify(layout, style.justified);
        pango_layout_set_indent(layout, static_cast<int>(style.indent * PANGO_SCALE));
        if (style.letterSpacing != 0) {
            const ust::Owned<PangoAttrList, pango_attr_list_unref> attributes(pango_attr_list_new());
            pango_attr_list_insert(attributes.get(),
                                   pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
            pango_layout_set_attributes(layout, attributes.get());
        }
        pango_layout_set_text(layout, text.c_str(), -1);
        return owner;
    }
};

PrintedPdf::PrintedPdf() : drawing_(std::make_unique<Drawing>()) {}

PrintedPdf::~PrintedPdf() = default;

double PrintedPdf::text(double left, double top, double width, const std::string& text, const Style& style) {
    const ust::GObjectPtr<GObject> layout = drawing_->layout(text, style, width, false);
    cairo_move_to(drawing_->cairo.get(), left, top);
    pango_cairo_show_layout(drawing_->cairo.get(), PANGO_LAYOUT(layout.get()));
    int layoutWidth = 0;
    int height = 0;
    pango_layout_get_size(PANGO_LAYOUT(layout.get()), &layoutWidth, &height);
    return static_cast<double>(height) / PANGO_SCALE;
}

void PrintedPdf::verticalText(double right, double top, double height, const std::string& text, const Style& style) {
    cairo_t* cairo = drawing_->cairo.get();
    cairo_save(cairo);
    // A quarter turn clockwise: the lines run down the page and follow each other to the left.
    cairo_translate(cairo, right, top);
    cairo_rotate(cairo, M_PI / 2);
    const ust::GObjectPtr<GObject> layout = drawing_->layout(text, style, height, true);
    pango_cairo_update_context(cairo, pango_layout_get_context(PANGO_LAYOUT(layout.get())));
    pango_layout_context_changed(PANGO_LAYOUT(layout.get()));
    cairo_move_to(cairo, 0, 0);
    pango_cairo_show_layout(cairo, PANGO_LAYOUT(layout.get()));
    cairo_restore(cairo);
}

void PrintedPdf::nextPage() {
    cairo_show_page(drawing_->cairo.get());
}

std::string PrintedPdf::bytes() {
    cairo_surface_finish(drawing_->surface.get());
    return drawing_->bytes;
}

} // namespace test
