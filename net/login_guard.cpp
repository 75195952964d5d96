// Failed logins per address, and the block that follows too many.
#include "net/login_guard.h"

#include <algorithm>

namespace sola::net {

// Failures are stored in time order, so dropping from the front is enough. A record without
// failures still stays while its block lasts, since the block is kept in it.
void LoginGuard::forget_old(Ms now) {
    for (auto it = records_.begin(); it != records_.end();) {
        Record& r = it->second;
        while (!r.failures.empty() && now - r.failures.front() >= FAILURE_WINDOW_MS)
            r.failures.pop_front();
        if (r.failures.empty() && now >= r.blocked_until) {
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
}

bool LoginGuard::blocked(const std::string& address, Ms now) const {
    const auto it = records_.find(address);
    return it != records_.end() && now < it->second.blocked_until;
}

// Adds running checks to failures still inside the window. With 7 such failures and 2 checks
// running, 9 is below 10 and one more may start; with 3 running, none may.
bool LoginGuard::may_check(const std::string& address, Ms now) const {
    if (blocked(address, now)) return false;
    const auto running = checking_.find(address);
    int used = running == checking_.end() ? 0 : running->second;
    if (const auto r = records_.find(address); r != records_.end()) {
        used += static_cast<int>(std::count_if(r->second.failures.begin(), r->second.failures.end(),
                                               [&](Ms t) { return now - t < FAILURE_WINDOW_MS; }));
    }
    return used < FAILURES_TO_BLOCK;
}

// The entry goes when its count reaches zero, so the map holds just the addresses with checks
// under way.
void LoginGuard::check_ended(const std::string& address) {
    const auto it = checking_.find(address);
    if (it != checking_.end() && --it->second <= 0) checking_.erase(it);
}

bool LoginGuard::failed(const std::string& address, Ms now) {
    forget_old(now);
    // Only a new address needs room. The record whose latest failure is oldest makes way for it.
    if (!records_.contains(address) && records_.size() >= MAX_ADDRESSES) {
        records_.erase(std::min_element(records_.begin(), records_.end(), [](auto& a, auto& b) {
            return a.second.last < b.second.last;
        }));
    }
    Record& r = records_[address];
    r.last = now;
    r.failures.push_back(now);
    if (static_cast<int>(r.failures.size()) < FAILURES_TO_BLOCK || now < r.blocked_until)
        return false;
    r.blocked_until = now + BLOCK_MS;
    // The block now stands in blocked_until, so counting starts afresh from zero.
    r.failures.clear();
    return true;
}

}  // namespace sola::net
