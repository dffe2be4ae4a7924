#pragma once

#include <atomic>

namespace ust {

template <class Signature>
class HostCallback;

/// A function pointer that the host may set at any time, and that any thread may call.
template <class Result, class... Parameters>
class HostCallback<Result(Parameters...)> {
public:
    using Function = Result (*)(Parameters...);

    void set(Function function) { function_ = function; }
    explicit operator bool() const { return function_ != nullptr; }

    /// While none is set, this gives false or 0.
    Result operator()(Parameters... arguments) const {
        const Function function = function_;
        return function ? function(arguments...) : Result();
    }

private:
    std::atomic<Function> function_ = nullptr;
};

} // namespace ust
