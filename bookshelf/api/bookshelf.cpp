#include "api/bookshelf.h"

#include <cstring>

namespace bs::dll {
namespace {

Message* toRecord(RecordArena& arena, const Question& question) {
    auto* message = arena.make<Message>();
    message->kind = question.kind;
    message->title = question.title ? arena.copyString(*question.title) : nullptr;
    message->text = question.text ? arena.copyString(*question.text) : nullptr;
    message->params = linkedList(question.options, [&](const Question::Option& option) {
        auto* param = arena.make<MessageParam>();
        param->name = arena.copyString(option.name);
        param->value = option.takesText ? arena.buffer(messageInputSize) : arena.copyString(option.value);
        param->selected = option.selected;
        return param;
    });
    return message;
}

} // namespace

CbResult Bookshelf::callback(CallbackType type, Handle handle) {
    return host_ ? host_(type, handle) : 0;
}

void Bookshelf::postCallback(CallbackType type, Handle handle) {
    post(this, [this, type, handle] {
        if (!handle || handles().find(handle))
            callback(type, handle);
    });
}

void Bookshelf::signalDebugString(const QString& text) {
    // At once on the engine's thread, and queued from any other.
    QMetaObject::invokeMethod(this, Parcel([this, text] {
                                  const auto copy = [&](RecordArena& arena) { return arena.copyString(text); };
                                  callback(CallbackType::DebugString, addResult(HandleType::DebugString, copy));
                              }));
}

Question Bookshelf::ask(Question question) {
    const Handle handle = addResult(HandleType::Message, [&](RecordArena& arena) { return toRecord(arena, question); });
    // Held here, because the host may release the handle before it returns.
    const auto message = handles().find<Result<Message>>(handle);
    callback(CallbackType::ShowMessage, handle);

    question.answer = message->record->answer;
    const MessageParam* param = message->record->params;
    for (Question::Option& option : question.options) {
        option.selected = param->selected;
        if (option.takesText)
            option.value = QString::fromUtf8(param->value, static_cast<int>(strnlen(param->value, messageInputSize)));
        param = param->next;
    }
    if (question.kind != Message_Input)
        handles().release(handle);
    return question;
}

} // namespace bs::dll
