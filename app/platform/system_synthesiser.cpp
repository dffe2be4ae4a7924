#include "platform/system_synthesiser.h"

#include "platform/main_thread.h"
#include "platform/speech_connection.h"
#include "platform/ssml.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace lq {

/// Owns the connection. The server's notifications join the same queue as the requests, so none can overtake the reply
/// that tells its message's id.
class SystemSynthesiser::Worker {
public:
    using Job = std::function<void(Worker&)>;

    Worker(SystemSynthesiser& owner, Role role)
        : owner_(owner), ownerTurn_(owner.turn_), role_(role),
          connection_(role == Role::Reading ? "reading" : "sample", {onEnded, onMarked}) {
        const std::scoped_lock lock(everyone().mutex);
        everyone().workers.insert(this);
    }

    ~Worker() {
        {
            const std::scoped_lock lock(everyone().mutex);
            everyone().workers.erase(this);
        }
        thread_.request_stop();
        thread_.join();
        stop();
    }

    void enqueue(Job job) {
        const std::scoped_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    SpeechConnection& connection() { return connection_; }

    void speak(Utterance utterance, unsigned turn) {
        stop();
        current_ = Speech{std::move(utterance), turn};
        send();
    }

    void stop() {
        if (std::exchange(current_, std::nullopt))
            connection_.cancel();
    }

private:
    struct Speech {
        Utterance utterance;
        unsigned turn = 0;
        std::optional<std::size_t> messageId;
        std::optional<std::size_t> lastMark;
    };

    /// Notifications carry no context, so all workers hear each. Message ids are unique across the server.
    struct Everyone {
        std::mutex mutex;
        std::set<Worker*> workers;
    };

    /// Lets a burst of interruptions pass, such as a screen reader that follows a held key.
    static constexpr std::chrono::milliseconds resumeDelay{250};

    static Everyone& everyone() {
        static auto* const all = new Everyone; // Outlives every static that owns a synthesiser.
        return *all;
    }

    static void broadcast(const Job& job) {
        const std::scoped_lock lock(everyone().mutex);
        for (Worker* worker : everyone().workers)
            worker->enqueue(job);
    }

    static void onEnded(std::size_t message, std::size_t, SPDNotificationType type) {
        broadcast([=](Worker& worker) { worker.ended(message, type == SPD_EVENT_END); });
    }

    static void onMarked(std::size_t message, std::size_t, SPDNotificationType, char* name) {
        const std::string_view text = name;
        std::size_t mark = 0;
        if (std::from_chars(text.begin(), text.end(), mark).ec == std::errc())
            broadcast([=](Worker& worker) { worker.marked(message, mark); });
    }

    void run(const std::stop_token& stopping) {
        while (!stopping.stop_requested()) {
            std::unique_lock lock(mutex_);
            const auto hasJob = [this] { return !jobs_.empty(); };
            const bool interrupted = current_ && !current_->messageId;
            if (interrupted ? wake_.wait_for(lock, stopping, resumeDelay, hasJob)
                            : wake_.wait(lock, stopping, hasJob)) {
                const Job job = std::move(jobs_.front());
                jobs_.pop_front();
                lock.unlock();
                job(*this);
            } else if (!stopping.stop_requested()) {
                lock.unlock();
                send();
            }
        }
    }

    void send() {
        current_->messageId =
            connection_.say(toSsml(current_->utterance, current_->lastMark), current_->utterance.style,
                            current_->utterance.language, role_ == Role::Reading ? SPD_TEXT : SPD_MESSAGE);
        if (!current_->messageId) {
            report([](Synthesiser& owner) { owner.failed(); });
            current_.reset();
        }
    }

    void marked(std::size_t message, std::size_t mark) {
        if (!current_ || current_->messageId != message || mark >= current_->utterance.marks.size())
            return;
        current_->lastMark = mark;
        report([mark](Synthesiser& owner) { owner.markReached(mark); });
    }

    void ended(std::size_t message, bool completed) {
        if (!current_ || current_->messageId != message)
            return;
        if (completed)
            report([](Synthesiser& owner) { owner.finished(); });
        if (completed || role_ == Role::Sample)
            current_.reset();
        else
            current_->messageId.reset();
    }

    void report(std::function<void(Synthesiser&)> emit) {
        postToMainThread([&owner = owner_, ownerTurn = ownerTurn_, turn = current_->turn, emit = std::move(emit)] {
            if (const auto now = ownerTurn.lock(); now && *now == turn)
                emit(owner);
        });
    }

    SystemSynthesiser& owner_;
    const std::weak_ptr<unsigned> ownerTurn_;
    const Role role_;
    SpeechConnection connection_;
    std::optional<Speech> current_;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    std::jthread thread_{[this](const std::stop_token& stopping) { run(stopping); }};
};

SystemSynthesiser::SystemSynthesiser(Role role) : worker_(std::make_unique<Worker>(*this, role)) {}

SystemSynthesiser::~SystemSynthesiser() = default;

void SystemSynthesiser::prepare(SpeechStyle style) {
    worker_->enqueue([style = std::move(style)](Worker& worker) { worker.connection().prepare(style); });
}

void SystemSynthesiser::speak(Utterance utterance) {
    worker_->enqueue([utterance = std::move(utterance), turn = ++*turn_](Worker& worker) mutable {
        worker.speak(std::move(utterance), turn);
    });
}

void SystemSynthesiser::stop() {
    ++*turn_;
    worker_->enqueue(&Worker::stop);
}

void SystemSynthesiser::listVoices(std::function<void(const std::vector<SystemVoice>&)> done) {
    worker_->enqueue([done = std::move(done)](Worker& worker) {
        postToMainThread([done, voices = worker.connection().voices()] { done(voices); });
    });
}

} // namespace lq
