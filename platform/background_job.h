#pragma once
// One worker thread beside the caller that runs one job at a time: the animation writers read the
// next frame and write the last one on it while the caller renders the current one. Without a
// thread (for comparing, or where threads do not pay) each job runs at once in Start, and the
// caller sees the same order of results and errors.
//
// Errors: a job's exception is kept and thrown again by Wait on the caller's thread. Of several
// jobs that fail before a Wait, the first one's is thrown, threaded or not.
//
// Threads: Start, Wait and the destructor belong to the thread that owns the job (the caller);
// the job itself runs on the worker. The caller touches nothing the job in hand uses until Wait
// returns, and the job calls nothing of its TBackgroundJob.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/first_error.h"

class TBackgroundJob {
 public:
  explicit TBackgroundJob(bool threaded = true) : threaded_(threaded) {}
  ~TBackgroundJob();  // waits for the job in hand; its exception is dropped
  TBackgroundJob(const TBackgroundJob&) = delete;
  TBackgroundJob& operator=(const TBackgroundJob&) = delete;

  // Waits for the job in hand (keeping its exception for Wait), then starts `job`.
  void Start(std::function<void()> job);
  // Waits for the job in hand; throws the first kept exception, if any, once.
  void Wait();

 private:
  void Loop();
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  const bool threaded_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // set while a job waits or runs
  bool stopping_ = false;
  TFirstError errors_;
};
