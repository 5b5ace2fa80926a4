#pragma once

#include <exception>
#include <mutex>

namespace tessik::engine {

// A mutex that remembers when a holder was unwound by an exception while it
// held the lock: the guarded data may be half changed, so every later holder
// sees the poisoned flag and gives up in its own way. Nothing clears the flag.
class PoisonMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonMutex& mutex)
        : mutex_(mutex), lock_(mutex.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) {
        mutex_.poisoned_ = true;
      }
    }

    bool poisoned() const { return mutex_.poisoned_; }

   private:
    PoisonMutex& mutex_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
};

}  // namespace tessik::engine
