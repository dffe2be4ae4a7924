/// Counts the open requests of an exchange, to tell when it starts and when its last reply is in.
#pragma once

#include "sync/service.h"

namespace datasync {

class WorkCounter {
public:
    /// `onActivity` gets true at the first begin and false at the last end.
    explicit WorkCounter(std::function<void(bool active)> onActivity) : onActivity_(std::move(onActivity)) {}

    void begin() {
        if (count_++ == 0)
            onActivity_(true);
    }

    void end() {
        if (count_ > 0 && --count_ == 0)
            onActivity_(false);
    }

    /// Synchronises a setting as one piece of work, which also ends when the request does not start.
    void sync(Service& service, SettingStore& store, const std::string& group, const std::string& name) {
        begin();
        if (!service.sync(store, group, name, service.then([this] { end(); })))
            end();
    }

private:
    std::function<void(bool)> onActivity_;
    int count_ = 0;
};

} // namespace datasync
