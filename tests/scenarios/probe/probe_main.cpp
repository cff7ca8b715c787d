// stuntline with the probe types: the program the engine-level scenario scripts run against.
#include "app/program.hpp"
#include "probe_types.hpp"

int main(int argc, char** argv) { return app::runProgram(argc, argv, registerProbeTypes); }
