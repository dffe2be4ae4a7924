#include "app/support/keyboard_reader.h"
#include "support/book_builder.h"

#include <atspi/atspi.h>

namespace {

using namespace test;

/// Listens as a screen reader does to what comes and goes, and asks the name of each.
class BookNavigation : public KeyboardReaderTest {
protected:
    BookNavigation() {
        atspi_init();
        for (const char* kind : events)
            atspi_event_listener_register_from_callback(heard, nullptr, nullptr, kind, nullptr);
    }
    ~BookNavigation() override {
        for (const char* kind : events)
            atspi_event_listener_deregister_from_callback(heard, nullptr, kind, nullptr);
    }

private:
    static void heard(AtspiEvent* event, void*) {
        g_free(atspi_accessible_get_name(event->source, nullptr));
        if (G_VALUE_HOLDS_OBJECT(&event->any_data)) {
            if (auto* child = ATSPI_ACCESSIBLE(g_value_get_object(&event->any_data)))
                g_free(atspi_accessible_get_name(child, nullptr));
        }
    }
    static constexpr const char* events[] = {"object:children-changed", "object:state-changed",
                                             "object:property-change"};
};

TEST_F(BookNavigation, OpensAndClosesUnderAScreenReaderWithoutAComplaintFromTheToolkit) {
    const Epub epub{.chapters = {"<h1>Opening</h1><p>Words of the book.</p>", "<h1>Later</h1><p>More words.</p>"}};
    const auto book = folder.write("two.epub", epub.files().zipped());
    start();
    outputOf({buildFolder() / "bin/lumenquill", book});
    seeContent("Words of the book.");
    for (int round = 0; round < 2; ++round) {
        press("alt+h");
        seeFocusOn("Level 1, 4%");
        press("Escape");
        seeNo("Level 1, 4%");
    }
    // The toolkit's complaints fail the test as it ends.
}

} // namespace
