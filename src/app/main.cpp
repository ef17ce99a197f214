/*
 * Entry point: RunProgram does the work and supplies the exit code.
 */
#include "app/program.h"

int main(int argc, char** argv) { return zkv::RunProgram(argc, argv); }
