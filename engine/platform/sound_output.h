#pragma once

#include "audio/playback_device.h"

#include <memory>

namespace ust::platform {

/// An output to the desktop's sound server, PulseAudio or PipeWire. It connects when it is opened, and again after the
/// server was lost. Any thread may call it except its own, from which its reports come.
std::shared_ptr<PlaybackDeviceInterface> makeSoundOutput();

} // namespace ust::platform
