#pragma once
// The first exception of work spread over threads, kept to be thrown again on the caller's
// thread once the work is over. An exception must not leave a worker thread or a part run on the
// thread team (that ends the program); later ones are dropped, since the first says what went
// wrong.
#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

class TFirstError {
 public:
  // Runs `work` on this thread; false when it threw (its exception is kept if it is the first).
  template <class TWork>
  bool Run(TWork&& work) noexcept {
    try {
      std::forward<TWork>(work)();
      return true;
    } catch (...) {
      Keep(std::current_exception());
      return false;
    }
  }
  void Keep(std::exception_ptr error) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = std::move(error);
    failed_.store(true, std::memory_order_relaxed);
  }
  // Whether something failed since the last Rethrow: the other threads stop early on it.
  bool Failed() const noexcept { return failed_.load(std::memory_order_relaxed); }
  // Throws the kept exception, if any, once; the keeper is then empty again.
  void Rethrow() {
    std::exception_ptr error;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      std::swap(error, error_);
      failed_.store(false, std::memory_order_relaxed);
    }
    if (error) std::rethrow_exception(error);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
  std::atomic<bool> failed_{false};
};
