#include "library/engine_messages.h"

#include "library/bookshelf_module.h"
#include "library/bookshelf_thread.h"
#include "platform/main_thread.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/picker.h"
#include "shell/router.h"
#include "shell/text_format.h"

#include <cstring>
#include <future>

namespace lq {

using namespace bs::dll;

namespace {

/// Has the main thread ask, and waits. None when the reader gives no answer or the program ends meanwhile.
template <typename Answer>
std::optional<Answer> askReader(std::function<void(std::function<void(Answer)> answer)> ask) {
    using namespace std::chrono_literals;
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    // A question that is closed unanswered drops the promise, which ends the wait too.
    postToMainThread(
        [ask, promise = std::move(promise)] { ask([promise](Answer given) { promise->set_value(given); }); });
    while (answer.wait_for(100ms) != std::future_status::ready) {
        if (BookshelfThread::instance().isStopping())
            return {};
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return {};
    }
}

void hideHud() {
    LQRouter::instance().hud().hideProgress();
}

void askForText(Message& message) {
    const std::optional<Prompt> prompt = readMsg(message);
    if (!prompt)
        return;
    const auto ask = [title = prompt->text](auto answer) { LQAlert::askForText(title, "", title, answer, hideHud); };
    writeAnswer(message, *prompt, askReader<std::string>(ask).value_or(""));
}

void askForChoice(Message& message) {
    PickerChoices choices{.tittle = textOrEmpty(message.text), .shouldDismissOnPick = true};
    std::vector<std::int64_t> answers;
    for (const MessageParam* param = message.params; param; param = param->next) {
        choices.dataSource.push_back(textOrEmpty(param->value));
        answers.push_back(static_cast<std::int64_t>(leadingNumber(textOrEmpty(param->name))));
        if (param->selected)
            choices.selectedValue = choices.dataSource.back();
    }
    const auto ask = [choices, answers](std::function<void(std::int64_t)> answer) mutable {
        if (LQRouter::instance().hud().isProgressVisible()) {
            hideHud();
            return answer(0);
        }
        choices.itemSelected = [answers, answer](int row) { answer(answers.at(row)); };
        LQPickerV::showPicker(std::move(choices));
    };
    constexpr std::int64_t declined = -1;
    message.answer = askReader<std::int64_t>(ask).value_or(declined);
}

/// The last parameter is "Confirm"; without it the engine starts no download.
void askForGroup(Message& message) {
    PickerChoices choices{.tittle = LocalizedString("library-choose_group"), .shouldDismissOnPick = true};
    std::vector<MessageParam*> groups;
    MessageParam* confirm = message.params;
    for (; confirm && confirm->next; confirm = confirm->next) {
        groups.push_back(confirm);
        choices.dataSource.push_back(textOrEmpty(confirm->value));
    }
    if (!confirm)
        return;
    const auto ask = [choices](std::function<void(int)> answer) mutable {
        choices.itemSelected = std::move(answer);
        LQPickerV::showPicker(std::move(choices));
    };
    if (groups.empty()) {
        confirm->selected = true;
    } else if (const std::optional<int> row = askReader<int>(ask)) {
        groups.at(*row)->selected = true;
        confirm->selected = true;
    }
}

} // namespace

void answerEngineMessage(Handle handle) {
    Message* message = bs_getMessage(handle);
    if (!message)
        return;
    switch (message->kind) {
    case Message_FailedLogin:
        return postToMainThread(
            [failure = loginFailureOf(*message)] { LQBookShelfModule::instance().loginSignal(failure); });
    case Message_Input: {
        // The engine still reads the record after this callback; the release is queued behind that.
        const HandleOwner owner = BookshelfThread::instance().own(handle);
        return askForText(*message);
    }
    case Message_ChooseGroup:
        return askForGroup(*message);
    case Message_ChooseMember:
        return askForChoice(*message);
    default:
        return;
    }
}

LoginFailure loginFailureOf(const Message& message) {
    // The engine's codes: 0 another refusal, 1 wrong credentials, 2 an outage, 3 blocked, 4 a library that this version
    // cannot sign in to. A refusal comes with the library's own text, the last with the engine's, and an outage with
    // the engine's where it knows why, such as an answer that passed its bounds.
    constexpr char unanswered[] = "2";
    constexpr char unsupported[] = "4";
    const std::string code = message.params ? textOrEmpty(message.params->name) : "";
    const std::string reason = textOrEmpty(message.text);
    if (code == unanswered && !reason.empty())
        return {reason, false};
    std::string text =
        code == "0" || code == "1" || code == unanswered ? LocalizedString("general-login-error-" + code) : "";
    if (!reason.empty() && code != unanswered)
        text += (text.empty() ? "" : "\n\n") + reason;
    return {text, code != unanswered && code != unsupported};
}

std::optional<Prompt> readMsg(const Message& message) {
    std::map<std::string, std::string> params;
    for (const MessageParam* param = message.params; param; param = param->next)
        params.emplace(textOrEmpty(param->name), textOrEmpty(param->value));
    params.erase("Type");
    params.erase("MultiSelect");
    for (const auto& [name, value] : params) {
        if (params.contains(value))
            return Prompt{name, value};
    }
    return {};
}

void writeAnswer(Message& message, const Prompt& prompt, std::string answer) {
    while (answer.size() >= messageInputSize)
        answer.resize(g_utf8_prev_char(answer.c_str() + answer.size()) - answer.c_str());
    for (MessageParam* param = message.params; param && !answer.empty(); param = param->next) {
        if (param->value && textOrEmpty(param->name) == prompt.target) {
            std::memcpy(param->value, answer.c_str(), answer.size() + 1);
            param->selected = true;
            return;
        }
    }
}

} // namespace lq
