// A stand-in program for the single-instance tests: with "end-others" it ends the other copies of
// itself, then it writes its marker file and waits (at most 30 s) to be ended.
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/process_instances.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc > 2 && std::strcmp(argv[2], "end-others") == 0) EndOtherInstances(OwnExecutable());
  std::ofstream(argv[1]) << "ready";
  for (int i = 0; i < 300; ++i) usleep(100000);
  return 0;
}
