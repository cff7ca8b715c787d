#pragma once
// The stuntline program: command line, headless play and the scenario runner. `extraTypes`
// registers more component types (a test build's probe types) before anything is read.
namespace app {

int runProgram(int argc, char** argv, void (*extraTypes)() = nullptr);

}  // namespace app
