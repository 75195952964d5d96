// The worker thread and the pipe that wakes the poll loop for its results.
#include "net/worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace sola::net {

Worker::Worker() {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this] { run(); });
}

Worker::~Worker() {
    {
        // Set under the lock, so that the thread cannot miss it between testing its wait condition
        // and falling asleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    more_.notify_one();
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void Worker::post(std::function<void()> job, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(Job{std::move(job), std::move(done)});
    }
    more_.notify_one();
}

void Worker::run() {
    for (;;) {
        Job j;
        {
            std::unique_lock lock(mutex_);
            more_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
            // Tested before the queue: at shutdown the jobs still waiting are dropped, while one
            // already running ends first, as the destructor joins.
            if (stopping_) return;
            j = std::move(todo_.front());
            todo_.pop_front();
        }
        j.job();
        {
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(j));
        }
        const char one = 1;
        [[maybe_unused]] const ssize_t n =
            ::write(wake_[1], &one, 1);  // full: a wake is due anyway
    }
}

void Worker::finish() {
    char drain[64];
    // The pipe is emptied before finished_ is taken: a job that ends in between writes a new byte,
    // so its wake is not lost.
    while (::read(wake_[0], drain, sizeof drain) > 0) {
    }
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    // Run without the lock, so that a `done` may call post().
    for (Job& j : done) j.done();
}

}  // namespace sola::net
