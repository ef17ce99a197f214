// Made only to be linked: tests/CMakeLists.txt links every object of the core
// library into it without the GUI library, so that the build fails when a
// core file calls GUI code.
int main() { return 0; }
