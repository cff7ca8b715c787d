#pragma once
// Reads scene and template files (JSON, docs/scene_format.md) into blueprints. Everything a file
// can get wrong is found here, and the first fault refuses the whole file with one message:
// "<file>: <JSON path>: <what was expected>". Reads only the registry (which must not change
// while loads run), so it is safe on the background loader thread. Nothing here throws.
#include <functional>
#include <memory>
#include <string>

#include "engine/data/blueprint.hpp"

namespace eng::data {

struct LoadLimits {
    size_t maxBytes = 32u << 20;   // larger files are refused before parsing
    int maxNesting = 128;          // JSON arrays and objects inside each other
    size_t maxObjects = 200000;    // per file, placed templates included
    int maxTemplateDepth = 8;      // templates placing templates
};

// Finds the text of a template by its name. Sets `file` (the name to use in messages) and
// `text`, or returns false with `error` saying why there is none. Called on the loader thread.
using TemplateReader =
    std::function<bool(const std::string& name, std::string& file, std::string& text, std::string& error)>;

// A template name that can be looked up: not empty, at most 200 bytes, no '/', '\\', ".." or
// control characters. Names are mapped to files through an index, never used as paths.
bool isAcceptableTemplateName(const std::string& name);

// A scene file: {"version": 1, "objects": [...]}.
std::shared_ptr<const Blueprint> loadSceneText(const std::string& text, const std::string& file,
                                               const TemplateReader& templates, std::string& error,
                                               const LoadLimits& limits = {});
// A template file: {"version": 1, "object": {...}}; its one root is node 0.
std::shared_ptr<const Blueprint> loadTemplateText(const std::string& text, const std::string& file,
                                                  const TemplateReader& templates, std::string& error,
                                                  const LoadLimits& limits = {});

// Reads a whole regular file of at most `maxBytes`; false with a reason otherwise.
bool readTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

}  // namespace eng::data
