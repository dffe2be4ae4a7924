/// Requests to the desktop. They belong to the main thread.
#pragma once

#include <string>

namespace lq {

/// Whether the address is http or https, the only kinds that a library may have the desktop open.
bool isWebAddress(const std::string& url);

/// Hands the address to whichever program the reader has chosen for it.
void openUrl(const std::string& url);

/// Asks the session not to blank the screen or go idle, or takes the request back.
void keepDisplayOn(bool on);

/// The same for suspending the machine.
void keepMachineAwake(bool on);

} // namespace lq
