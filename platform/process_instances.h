#pragma once
// Single instance through /proc: the other running copies of a program are the processes of the
// same user whose executable has the same file name, without its folder and compared without
// regard to case, wherever it lies.
#include <sys/types.h>

#include <string>
#include <vector>

// The process ids of the other copies of the program at `ownExecutable` (the calling process
// itself is never listed). Processes that vanish while being looked at are skipped.
std::vector<pid_t> OtherInstances(const std::string& ownExecutable);
// Sends SIGTERM to each of them, so the copy started last survives. Returns how many were sent.
int EndOtherInstances(const std::string& ownExecutable);
// The executable of the calling process (/proc/self/exe); empty when it cannot be read.
std::string OwnExecutable();
