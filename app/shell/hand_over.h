/// A second start of the program, as a file manager makes one, hands what it was given (books, links or nothing) to
/// the program that runs, over the session bus. The program answers at once that it has them in hand, and later that
/// it has taken them: each book is on the shelf, or the reader has been told why it is not. A program that quits takes
/// nothing more, and gives back what it has in hand and has not taken; the second start then hands it to the program
/// that holds the name next, or takes the name itself and becomes the program. Each side belongs to one thread: the
/// receiver to the one whose main context is the default for its thread when it is made.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lq {

/// What a second start handed over: files and links as URIs, none for a window alone, and the platform data of that
/// start, which lets the window that comes take the keyboard from it.
using HandedOver = std::function<void(const std::vector<std::string>& uris, GVariant* platformData)>;
/// Called at once after `HandedOver`: calls `taken` once the reader has what was just handed over, at once or later.
using WhenTaken = std::function<void(std::function<void()> taken)>;

/// The program's side. It takes what comes while it lives, and gives back, as it ends, what it has not taken.
class HandOverReceiver {
public:
    HandOverReceiver(GDBusConnection* bus, HandedOver open, WhenTaken whenTaken);
    ~HandOverReceiver();
    HandOverReceiver(const HandOverReceiver&) = delete;
    HandOverReceiver& operator=(const HandOverReceiver&) = delete;

    /// The program quits: what it has in hand and has not taken, and what comes from now on, is given back.
    void refuse();

private:
    struct State;
    std::shared_ptr<State> state_;
    GDBusConnection* bus_ = nullptr;
    unsigned registration_ = 0;
};

enum class HandOverResult {
    /// The program that runs has taken what was handed over, and this start is done.
    Taken,
    /// None runs, or the one that ran has ended: this start holds the name now and is the program. Or one runs that
    /// takes hand-overs only as the application does by itself, which then hands them over.
    ThisIsTheProgram,
    /// A program runs that did not answer in time, or stopped answering before it took them, or that answered what no
    /// program of this kind answers.
    Unanswered,
};

/// The second start's side: hands `uris` and `platformData` to the program that holds `name` on `bus`, or, where
/// none does, takes the name. Each answer that shows the program alive is waited for at most `limit`: that it has
/// them in hand, and, once it gave them back, that it has ended. Its taking them is waited for as long as it takes
/// while it answers: a program that has them in hand and then answers nothing for `limit` did not answer.
HandOverResult handOver(GDBusConnection* bus, const char* name, const std::vector<std::string>& uris,
                        GVariant* platformData, std::chrono::milliseconds limit);

} // namespace lq
