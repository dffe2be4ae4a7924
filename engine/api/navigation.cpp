#include <ust/navigation.h>

#include "api/open_book.h"
#include "document/navigation.h"

#include <algorithm>
#include <utility>

using namespace ust;

namespace {

bool step(int mode, Direction direction) {
    return guarded(false, [&] { return Navigation::navigate(reader(), mode, direction, true); });
}

int cycle(Direction direction) {
    return std::exchange(reader().navigationMode, Navigation::cycleMode(reader(), reader().navigationMode, direction));
}

} // namespace

bool ust_reader_navigation_modeSupported(int mode) {
    return std::ranges::count(Navigation::getSupportedModes(reader()), mode) > 0;
}

bool ust_reader_navigation_setMode(int mode) {
    const bool supported = ust_reader_navigation_modeSupported(mode);
    if (supported)
        reader().navigationMode = mode;
    return supported;
}

int ust_reader_navigation_getMode() {
    return reader().navigationMode;
}

int ust_reader_navigation_nextMode() {
    return cycle(Direction::Forward);
}

int ust_reader_navigation_prevMode() {
    return cycle(Direction::Backward);
}

bool ust_reader_navigation_next() {
    return step(reader().navigationMode, Direction::Forward);
}

bool ust_reader_navigation_prev() {
    return step(reader().navigationMode, Direction::Backward);
}

bool ust_reader_navigation_nextOfMode(int mode) {
    return step(mode, Direction::Forward);
}

bool ust_reader_navigation_prevOfMode(int mode) {
    return step(mode, Direction::Backward);
}

void ust_reader_navigation_block_onPosChange(bool block) {
    if (const auto engine = reader().engine())
        engine->setBlockPositionChange(block);
}
