#include "platform/thread_team.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

thread_local bool inTeam = false;

// The caller posts a call by raising `generation_`; every thread of the team wakes, runs its
// part (if the call has one for it) and counts itself off in `pending_`.
class TTeam {
 public:
  bool TryRun(int parts, void (*part)(void*, int), void* context) {
    std::unique_lock<std::mutex> lock(busy_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    Grow(parts - 1);
    part_ = part;
    context_ = context;
    parts_ = parts;
    pending_.store(threads_, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    inTeam = true;
    part(context, 0);
    for (int i = threads_ + 1; i < parts; ++i) part(context, i);  // threads the system refused
    inTeam = false;
    for (int left = pending_.load(std::memory_order_acquire); left != 0;
         left = pending_.load(std::memory_order_acquire))
      pending_.wait(left, std::memory_order_acquire);
    return true;
  }

 private:
  void Grow(int threads) {
    for (; threads_ < threads; ++threads_) {
      const int index = threads_ + 1;
      const unsigned seen = generation_.load(std::memory_order_relaxed);
      try {
        std::thread([this, index, seen] { Loop(index, seen); }).detach();
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Loop(int index, unsigned seen) {
    inTeam = true;
    for (;;) {
      generation_.wait(seen, std::memory_order_acquire);
      seen = generation_.load(std::memory_order_acquire);
      if (index < parts_) part_(context_, index);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
  }

  std::mutex busy_;
  int threads_ = 0;
  std::atomic<unsigned> generation_{0};
  std::atomic<int> pending_{0};
  // Written by the caller before `generation_` is raised, read by the team after it.
  void (*part_)(void*, int) = nullptr;
  void* context_ = nullptr;
  int parts_ = 0;
};

// Never destroyed: its threads sleep until the process ends, and work in static destructors
// may still use it. A child made by fork has none of the parent's threads: it starts a team of
// its own (the old one, with its lock perhaps held by a thread that is not there, is left).
TTeam* team = nullptr;

TTeam& Team() {
  static const bool made = [] {
    team = new TTeam;
    pthread_atfork(nullptr, nullptr, [] { team = new TTeam; });
    return true;
  }();
  (void)made;
  return *team;
}

}  // namespace

namespace thread_team {

void Run(int parts, void (*part)(void*, int), void* context) {
  if (parts > 1 && !inTeam && Team().TryRun(parts, part, context)) return;
  const bool was = std::exchange(inTeam, true);
  for (int i = 0; i < parts; ++i) part(context, i);
  inTeam = was;
}

}  // namespace thread_team

bool InThreadTeam() { return inTeam; }
