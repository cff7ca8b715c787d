// stuntline-scene-tool: edits a scene or template file for a level designer (see
// docs/scene_tools.md).
#include <iostream>

#include "app/game_app.hpp"
#include "engine/core/log.hpp"
#include "game/effects/scene_tools/scene_tools.hpp"

// Turns the command line into options and hands them to the scene tools, whose result becomes the
// exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << game::scenetools::usage();
        // No arguments prints the same usage but exits with 2, like a bad argument; asking for
        // help exits with 0.
        return args.empty() ? 2 : 0;
    }
    game::scenetools::Options options;
    std::string error;
    if (!game::scenetools::parseArgs(args, options, error)) {
        std::cerr << "stuntline-scene-tool: " << error << " (see --help)\n";
        return 2;
    }
    eng::log::setStderrLevel(eng::log::Level::Warning);
    app::registerAllTypes();
    return game::scenetools::run(options, std::cout, std::cerr);
}
