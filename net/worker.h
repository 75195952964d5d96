// A thread for the work that would stall the poll loop: password hashes
// (a tenth of a second each) and name lookups. Jobs run one at a time in
// the order given, so eight logins at once cost one hash's memory; each
// job's `done` then runs on the poll loop's thread, from finish().
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sola::net {

class Worker {
  public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job, std::function<void()> done);
    // Readable while finished jobs wait for finish().
    int fd() const { return wake_[0]; }
    void finish();

  private:
    struct Job {
        std::function<void()> job, done;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<Job> todo_;
    std::deque<Job> finished_;
    bool stopping_ = false;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace sola::net
