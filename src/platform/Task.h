#pragma once
// The answer of an asynchronous request: running, then completed with a value, faulted with an error, or
// cancelled. The side doing the work holds the same task and finishes it once, from any thread; the game
// polls it once a frame and never blocks on it.
//
//   Task<Value> t = client.Get("Profile/u1");
//   co_await Until([t] { return t.IsDone(); });   // or WaitTask in the game's online layer
//   if (t.IsCompleted()) Use(t.Result());
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

enum class TaskStatus : int { running, completed, faulted, cancelled };

template <class T>
class Task {
public:
    /// A new running task.
    Task() : s_(std::make_shared<State>()) {}

    static Task Completed(T value) {
        Task t;
        t.Complete(std::move(value));
        return t;
    }
    static Task Faulted(std::string error) {
        Task t;
        t.Fail(std::move(error));
        return t;
    }

    TaskStatus status() const { return TaskStatus(s_->status.load(std::memory_order_acquire)); }
    bool IsDone() const { return status() != TaskStatus::running; }
    bool IsCompleted() const { return status() == TaskStatus::completed; }
    bool IsFaulted() const { return status() == TaskStatus::faulted; }
    bool IsCancelled() const { return status() == TaskStatus::cancelled; }

    /// The value; only meaningful once completed.
    const T& Result() const { return s_->value; }
    /// Why it faulted or was cancelled; empty otherwise.
    std::string Error() const {
        std::lock_guard lock(s_->m);
        return s_->error;
    }
    /// 0..1 while it runs, for requests that know their size.
    float Progress() const { return s_->progress.load(std::memory_order_relaxed); }

    // The working side. Each answers false when the task had already finished.
    bool Complete(T value) {
        std::lock_guard lock(s_->m);
        if (IsDone()) return false;
        s_->value = std::move(value);
        s_->progress = 1;
        s_->status.store(int(TaskStatus::completed), std::memory_order_release);
        return true;
    }
    bool Fail(std::string error) { return Finish(TaskStatus::faulted, std::move(error)); }
    bool Cancel(std::string why = "cancelled") { return Finish(TaskStatus::cancelled, std::move(why)); }
    void SetProgress(float p) { s_->progress.store(p, std::memory_order_relaxed); }

    bool operator==(const Task& o) const { return s_ == o.s_; }

private:
    struct State {
        std::atomic<int> status{int(TaskStatus::running)};
        std::atomic<float> progress{0};
        mutable std::mutex m;
        T value{};
        std::string error;
    };
    bool Finish(TaskStatus st, std::string error) {
        std::lock_guard lock(s_->m);
        if (IsDone()) return false;
        s_->error = std::move(error);
        s_->status.store(int(st), std::memory_order_release);
        return true;
    }
    std::shared_ptr<State> s_;
};

/// Runs `job` on a small pool of worker threads shared by the platform's requests.
void RunInBackground(std::function<void()> job);

}  // namespace platform
