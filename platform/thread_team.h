#pragma once
// Threads of our own for work spread over the cores. Between calls they sleep in the kernel:
// OpenMP's threads spin for milliseconds after each region, burning the core that the serial
// work in between (reading, writing a file) needs, and its wait policy can only be set in the
// environment before the program starts.
//
// One call at a time has the team; a call made while it is busy (from another thread, or from
// inside a call) runs its parts one after the other on its own thread. So parts must not wait
// for one another.
#include <cstddef>

namespace thread_team {
void Run(int parts, void (*part)(void* context, int index), void* context);
}

// Calls part(i) for every i in [0, parts), part 0 on the calling thread and the others on the
// team's threads when it is free; returns once every part has returned. A part must not throw.
template <class TPart>
void RunOnTeam(int parts, TPart&& part) {
  thread_team::Run(
      parts, [](void* context, int index) { (*static_cast<TPart*>(context))(index); },
      const_cast<void*>(static_cast<const void*>(&part)));
}

// True inside every part (on the team's threads always): work started there runs on one thread.
bool InThreadTeam();
