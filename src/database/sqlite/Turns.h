#pragma once
// The writer's turns, handed out in the order they were asked for.
#include <condition_variable>
#include <deque>
#include <mutex>

namespace database::sqlite {

/// A lock (BasicLockable, for std::lock_guard) that its callers get in the order they asked for it. A plain
/// mutex lets a caller that arrives as the lock is freed take it before those already waiting, so under a
/// steady queue some callers wait many turns; here each waits exactly for those ahead of it.
///
/// Made with `inOrder` false it is a plain mutex. The game's store keeps that: its transactions read and then
/// write in two turns of one thread, and a plain mutex mostly gives that thread its second turn at once, where
/// in order every thread waiting comes between the two, and several threads' transactions on one node keep
/// meeting each other's writes.
class Turns {
public:
    explicit Turns(bool inOrder = true) : inOrder_(inOrder) {}

    void lock() {
        if (!inOrder_) return plain_.lock();
        Take(false);
    }
    /// The next turn, before everyone waiting: for a short job that holds the turns' owners back briefly.
    void LockFirst() {
        if (!inOrder_) return plain_.lock();
        Take(true);
    }

    void unlock() {
        if (!inOrder_) return plain_.unlock();
        std::lock_guard l(m_);
        if (waiting_.empty()) {
            held_ = false;
            return;
        }
        // Handed straight to the first in line: the lock stays held, so nobody arriving now can pass it.
        Waiter* next = waiting_.front();
        waiting_.pop_front();
        next->granted = true;
        next->woken.notify_one();  // under the lock: the waiter, on its own stack, cannot leave before this
    }

private:
    struct Waiter {
        std::condition_variable woken;
        bool granted = false;
    };

    void Take(bool first) {
        std::unique_lock l(m_);
        if (!held_) {
            held_ = true;
            return;
        }
        Waiter me;
        if (first)
            waiting_.push_front(&me);
        else
            waiting_.push_back(&me);
        me.woken.wait(l, [&] { return me.granted; });
    }

    const bool inOrder_;
    std::mutex plain_;
    std::mutex m_;
    bool held_ = false;
    std::deque<Waiter*> waiting_;
};

}  // namespace database::sqlite
