// What the start-up benchmark starts for the editor: zkvedit's own main, with
// the idle probe (idle_probe.h) that ends it once its window is idle.
#include "app/program.h"
#include "idle_probe.h"

int main(int argc, char** argv) { return zkv::RunProgram(argc, argv); }
