#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "driver/command_line.h"
#include "driver/heap_pages.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a write then fails and is reported, instead of the
  // signal ending the run between a temporary file and its rename.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine command = ParseCommandLine(argc, argv);
  if (command.action == Action::kGenerate) PrepareHeapFor(command.sample);
  const int status = RunCommandLine(command);
  // Everything is written and closed by now. The tables and the sample's tree
  // end with the process: freeing their millions of blocks one by one would
  // add a twentieth to the run on a large sample.
  std::fflush(nullptr);
  std::_Exit(status);
}
