#include "settings/step_slider.h"

#include "shell/label_layout.h"
#include "shell/widgets.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lq {
namespace {

/// Null once the widget has gone.
StepScale* scaleOf(AtkValue* accessible) {
    return dynamic_cast<StepScale*>(Glib::wrap(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible))));
}

void initValueInterface(void* table, void*) {
    auto& interface = *static_cast<AtkValueIface*>(table);
    interface.get_value_and_text = [](AtkValue* accessible, double* value, char** text) {
        const StepScale* scale = scaleOf(accessible);
        *value = scale ? scale->value() * scale->range.factor : 0;
        if (text)
            *text = scale ? g_strdup(scale->text().c_str()) : nullptr;
    };
    interface.get_range = [](AtkValue* accessible) -> AtkRange* {
        const StepScale* scale = scaleOf(accessible);
        if (!scale)
            return nullptr;
        const SliderValues& range = scale->range;
        return atk_range_new(range.values.front() * range.factor, range.values.back() * range.factor, nullptr);
    };
    interface.set_value = [](AtkValue* accessible, double value) {
        if (StepScale* scale = scaleOf(accessible))
            scale->moveTo(value / scale->range.factor);
    };
}

/// A screen reader speaks the value text of this attribute, with its unit, where it would otherwise round the number.
void addValueText(void* accessibleClass, void*) {
    static AtkAttributeSet* (*inherited)(AtkObject*) = nullptr;
    auto& atkClass = *static_cast<AtkObjectClass*>(accessibleClass);
    inherited = atkClass.get_attributes;
    atkClass.get_attributes = [](AtkObject* accessible) {
        AtkAttributeSet* attributes = inherited ? inherited(accessible) : nullptr;
        if (const StepScale* scale = scaleOf(ATK_VALUE(accessible))) {
            auto* valueText = g_new(AtkAttribute, 1);
            valueText->name = g_strdup("valuetext");
            valueText->value = g_strdup(scale->text().c_str());
            attributes = g_slist_prepend(attributes, valueText);
        }
        return attributes;
    };
}

void useListedValues(void* widgetClass, void*) {
    const GType type = g_type_register_static_simple(GTK_TYPE_SCALE_ACCESSIBLE, "LQStepScaleAccessible",
                                                     sizeof(GtkScaleAccessibleClass), addValueText,
                                                     sizeof(GtkScaleAccessible), nullptr, GTypeFlags{});
    const GInterfaceInfo valueInterface{initValueInterface, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_VALUE, &valueInterface);
    gtk_widget_class_set_accessible_type(static_cast<GtkWidgetClass*>(widgetClass), type);
}

} // namespace

std::vector<int> steps(int first, int last, int step) {
    std::vector<int> values;
    for (int value = first; value <= last; value += step)
        values.push_back(value);
    return values;
}

StepScale::StepScale(SliderValues values)
    : Glib::ObjectBase("LQStepScale"), Glib::ExtraClassInit(useListedValues), range(std::move(values)) {
    const int count = static_cast<int>(range.values.size());
    set_range(0, count - 1);
    set_increments(1, std::max(1, count / 10));
    set_draw_value(false);
    set_round_digits(0);
}

int StepScale::value() const {
    return range.values.at(std::lround(get_value()));
}

void StepScale::moveTo(double value) {
    const auto nearest =
        std::ranges::min_element(range.values, {}, [value](int listed) { return std::abs(listed - value); });
    set_value(static_cast<double>(nearest - range.values.begin()));
}

std::string StepScale::text() const {
    return Glib::ustring::sprintf("%g", value() * range.factor).raw() + range.unit;
}

StepSlider::StepSlider(const std::string& name, SliderValues values, std::function<void(int)> moved)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, controlSpacing), scale_(std::move(values)), valueLabel_(scale_.text()) {
    constexpr int shortestTrack = 160;
    constexpr int widestValue = 6;
    scale_.set_size_request(shortestTrack);
    setAccessibleName(scale_, name);
    // Beside the track, the value is as wide as the widest that it shows, so that the track keeps its length as the
    // value changes; below it, as in very large text, it is no wider than its text, which may be all that the screen
    // has room for.
    const auto fitValue = [this] {
        valueLabel_.set_width_chars(get_orientation() == Gtk::ORIENTATION_HORIZONTAL ? widestValue : -1);
    };
    fitValue();
    property_orientation().signal_changed().connect(fitValue);
    valueLabel_.signal_size_allocate().connect([this](Gtk::Allocation& given) { fitValueTo(given.get_width()); });
    valueLabel_.set_xalign(1);
    pack_start(scale_);
    pack_end(valueLabel_, Gtk::PACK_SHRINK);
    scale_.signal_value_changed().connect([this] { valueLabel_.set_text(scale_.text()); });
    moved_ = scale_.signal_value_changed().connect([this, moved = std::move(moved)] { moved(scale_.value()); });
}

int StepSlider::trackHeight() const {
    int track = 0;
    int natural = 0;
    scale_.get_preferred_height(track, natural);
    return track + get_spacing();
}

int StepSlider::valueHeight() {
    int width = 0;
    int height = 0;
    // The value's text at the size of the slider's own, whatever the label draws it at now.
    valueLabel_.create_pango_layout(valueLabel_.get_text())->get_pixel_size(width, height);
    return height;
}

void StepSlider::fitValueTo(int width) {
    // The value's text at the size of the slider's own, as above.
    const Glib::RefPtr<Pango::Layout> whole = valueLabel_.create_pango_layout(valueLabel_.get_text());
    int textWidth = 0;
    int textHeight = 0;
    whole->get_pixel_size(textWidth, textHeight);
    // In hundredths, so that the label, laid out again at the size that it is given, comes to rest.
    constexpr double steps = 100;
    const bool below = get_orientation() == Gtk::ORIENTATION_VERTICAL;
    double scale = below && width > 0 && textWidth > width ? std::floor(steps * width / textWidth) / steps : 1;
    if (below && mostHeight_ > 0 && textHeight > 0) {
        const int room = mostHeight_ - trackHeight();
        if (textHeight > room)
            scale = std::min(scale, std::max(1.0, std::floor(steps * room / textHeight)) / steps);
    }
    drawFittedAt(valueLabel_.gobj(), scale);
}

void StepSlider::fitWithinHeight(int height) {
    // Before the value is laid out, at its first allocation.
    const int most = std::max(0, height);
    if (std::exchange(mostHeight_, most) != most && valueLabel_.get_mapped())
        fitValueTo(valueLabel_.get_allocated_width());
}

void StepSlider::setValue(int value) {
    moved_.block();
    scale_.moveTo(value);
    moved_.unblock();
}

} // namespace lq
