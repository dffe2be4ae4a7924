/// Alerts above whatever is on screen. They return at once, and belong to the main thread. Each is shown when
/// `queue()` lets it: not while a menu is open or a quit is under way.
#pragma once

#include "shell/alert_queue.h"

#include <functional>
#include <string>
#include <vector>

namespace lq::LQAlert {

struct Button {
    /// A localisation key.
    std::string titleKey;
    std::function<void()> action;
};

/// Buttons run from the one that dismisses the alert, which Escape chooses too, to the default one.
void show(const std::string& title, const std::string& message, std::vector<Button> buttons);

void showOK(const std::string& title, const std::string& message);

/// A notice of something that a quit would lose, which the quit's question lists instead while a quit is under way.
void showLossNotice(const std::string& title, const std::string& message);

struct Prompt {
    std::string title;
    std::string message;
    std::string fieldName;
    /// What the field holds at first, selected so that typing replaces it.
    std::string text;
    /// A localisation key.
    std::string confirmKey = "general-ok";
};

void prompt(const Prompt& prompt, std::function<void(const std::string&)> entered);

void askForText(const std::string& title, const std::string& message, const std::string& fieldName,
                std::function<void(const std::string&)> entered, std::function<void()> cancelled);

void askForPassword(const std::string& title, const std::string& message, const std::string& fieldName,
                    std::function<void(const std::string&)> entered, std::function<void()> cancelled);

/// The rule that every alert keeps.
AlertQueue& queue();

} // namespace lq::LQAlert
