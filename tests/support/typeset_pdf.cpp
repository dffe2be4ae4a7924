#include "support/typeset_pdf.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>

namespace test {
namespace {

template <class T, void (*free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* value) { free(value); })>;

void unrefObject(GObject* object) {
    g_object_unref(object);
}

/// The file of an installed font, found by its exact family.
std::string fontFile(const std::string& family) {
    Owned<FcPattern, FcPatternDestroy> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), nullptr));
    Owned<FcObjectSet, FcObjectSetDestroy> properties(FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_STYLE, nullptr));
    Owned<FcFontSet, FcFontSetDestroy> fonts(FcFontList(nullptr, pattern.get(), properties.get()));
    std::string chosen;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file);
        const bool regular = FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) == FcResultMatch &&
                             (std::string_view(reinterpret_cast<char*>(style)) == "Regular" ||
                              std::string_view(reinterpret_cast<char*>(style)) == "Book");
        if (file && (chosen.empty() || regular))
            chosen = reinterpret_cast<char*>(file);
    }
    return chosen;
}

/// A font map that knows of the one font alone.
PangoFontMap* fontMapOf(const std::string& family) {
    const std::string file = fontFile(family);
    EXPECT_FALSE(file.empty()) << "the font " << family << " is not installed";
    FcConfig* config = FcConfigCreate();
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    return map;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void typeset(cairo_t* cairo, const TypesetText& text) {
    const Owned<GObject, unrefObject> map(G_OBJECT(fontMapOf(text.family)));
    const Owned<GObject, unrefObject> context(G_OBJECT(pango_font_map_create_context(PANGO_FONT_MAP(map.get()))));
    const Owned<GObject, unrefObject> layoutOwner(G_OBJECT(pango_layout_new(PANGO_CONTEXT(context.get()))));
    PangoLayout* layout = PANGO_LAYOUT(layoutOwner.get());

    const Owned<PangoFontDescription, pango_font_description_free> font(
        pango_font_description_from_string(text.family.c_str()));
    pango_font_description_set_absolute_size(font.get(), text.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font.get());
    if (text.width > 0) {
        pango_layout_set_width(layout, static_cast<int>(text.width * PANGO_SCALE));
        pango_layout_set_justify(layout, true);
    }
    pango_layout_set_indent(layout, static_cast<int>(text.indent * PANGO_SCALE));
    pango_layout_set_line_spacing(layout, static_cast<float>(text.lineSpacing));
    const Owned<PangoAttrList, pango_attr_list_unref> attributes(pango_attr_list_new());
    if (text.letterSpacing != 0)
        pango_attr_list_insert(attributes.get(),
                               pango_attr_letter_spacing_new(static_cast<int>(text.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes.get());
    pango_layout_set_text(layout, text.text.c_str(), -1);

    cairo_move_to(cairo, text.x, text.y);
    pango_cairo_show_layout(cairo, layout);
}

} // namespace

std::string typesetPdf(const std::vector<std::vector<TypesetText>>& pages) {
    std::string bytes;
    {
        const Owned<cairo_surface_t, cairo_surface_destroy> surface(
            cairo_pdf_surface_create_for_stream(append, &bytes, 612, 792));
        const Owned<cairo_t, cairo_destroy> cairo(cairo_create(surface.get()));
        for (const std::vector<TypesetText>& page : pages) {
            for (const TypesetText& text : page)
                typeset(cairo.get(), text);
            cairo_show_page(cairo.get());
        }
        cairo_surface_finish(surface.get());
    }
    return bytes;
}

} // namespace test
