/*
 * Hands jobs to a worker thread started by the first threaded Start, through job_ under one mutex
 * and condition variable. Start and Wait block until job_ is empty again, and the destructor
 * drains the job in hand before it stops the loop.
 */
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
    errors_.Run(job);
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
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
  }
  errors_.Rethrow();
}

void TBackgroundJob::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || stopping_; });
    if (stopping_) return;
    // The lock is released while the job runs, so the caller's waits do not hold the mutex for the
    // length of a job.
    lock.unlock();
    errors_.Run(job_);
    lock.lock();
    job_ = nullptr;
    changed_.notify_all();
  }
}
