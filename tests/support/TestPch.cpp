// The source of the target that builds the test programs' shared
// precompiled header (tests/CMakeLists.txt); it has nothing of its own.
