/// Requests to the desktop. They belong to the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lq {

/// Whether the address is http or https, the only kinds that a library may have the desktop open.
bool isWebAddress(const std::string& url);

/// A program that the desktop lists for a kind of file, by the name of its desktop entry.
struct OtherApplication {
    std::string id;
    std::string name;
};

/// The type of the file, as its name tells it.
std::string guessedType(const std::string& path);

/// The programs that open files of the type, the reader's choice first. This program is never among them: a file that
/// it handed over would only come back to it.
std::vector<OtherApplication> applicationsFor(const std::string& mimeType);

/// Opens the file in the program. `failed` runs later, on the main thread, when the program could not be started.
void openWith(const std::string& applicationId, const std::string& path, std::function<void()> failed);

/// Hands the address to the program that the reader has chosen for it. `failed` runs later, on the main thread, when
/// no other program takes such addresses or the one chosen could not be started.
void openUrl(const std::string& url, std::function<void()> failed);

/// Asks the session not to blank the screen or go idle, or takes the request back.
void keepDisplayOn(bool on);

/// The same for suspending the machine.
void keepMachineAwake(bool on);

} // namespace lq
