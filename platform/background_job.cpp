#include "platform/background_job.h"

#include <utility>

TBackgroundJob::~TBackgroundJob() {
  if (!worker_.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void TBackgroundJob::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !job_; });
}

void TBackgroundJob::Start(std::function<void()> job) {
  if (!threaded_) {
    try {
      job();
    } catch (...) {
      error_ = std::current_exception();
    }
    return;
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { Loop(); });
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    job_ = std::move(job);
  }
  changed_.notify_all();
}

void TBackgroundJob::Wait() {
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    std::swap(error, error_);
  }
  if (error) std::rethrow_exception(error);
}

void TBackgroundJob::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || stopping_; });
    if (stopping_) return;
    lock.unlock();
    std::exception_ptr error;
    try {
      job_();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !error_) error_ = error;
    job_ = nullptr;
    changed_.notify_all();
  }
}
