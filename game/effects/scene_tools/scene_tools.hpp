#pragma once
// Level designers' tools over scene and template files: count and replace materials among an
// object's children, list an object's materials, add mesh colliders, delete objects by name
// prefix, give "Barrier" objects a material, swap an object for a template, copy spawn points
// into the drift records, and untag cars. Each command reads the file, edits it, checks the
// result with the game's own scene loader and only then writes it back (a temporary file
// renamed over the old one), so a file is never left half written or unloadable.
//
// Our renderers have no material assets: a renderer's material is the value of one of its
// MeshRenderer fields, "color" unless --field names another.
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace game::scenetools {

struct Options {
    std::string command;
    std::string file;
    std::string catalogue;  // empty: the nearest catalogue.json in the file's folder or above
    std::string field = "color";
    bool dryRun = false;
    std::map<std::string, std::vector<std::string>> values;  // --name VALUE, repeatable
    const std::string& value(const std::string& name) const;
};

// The command line after the program's name. False with `error` when it does not make a command.
bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

// Runs the command: 0 done, 1 refused (the reason on `err`, the file untouched).
int run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace game::scenetools
