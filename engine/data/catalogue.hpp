#pragma once
// The scene catalogue: the build list (index and name of every scene, and its file) and the
// index of templates by name. File names are relative to the catalogue's folder and may not
// leave it; template names are only ever looked up here, never turned into paths.
//
// A catalogue is immutable once read. The build entries it makes for the engine share it, so
// their preparers (which run on the background loader thread) read files and the registry only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/scene_loader.hpp"

namespace eng::data {

class Catalogue : public std::enable_shared_from_this<Catalogue> {
public:
    struct SceneEntry {
        int index = 0;
        std::string name;
        std::string file;  // as written, relative to the catalogue's folder
    };
    struct TemplateEntry {
        std::string name;
        std::string file;
    };

    // Reads the catalogue file; nullptr and one message in `error` if it is refused.
    static std::shared_ptr<const Catalogue> load(const std::string& path, std::string& error, LoadLimits limits = {});
    // The same from text; `file` names it in messages, `folder` is where its files are.
    static std::shared_ptr<const Catalogue> parse(const std::string& text, const std::string& file,
                                                  const std::string& folder, std::string& error,
                                                  LoadLimits limits = {});

    const std::string& file() const { return file_; }
    const std::string& folder() const { return folder_; }
    const std::vector<SceneEntry>& scenes() const { return scenes_; }  // by build index
    const std::vector<TemplateEntry>& templates() const { return templates_; }
    const SceneEntry* scene(const std::string& name) const;
    const SceneEntry* scene(int index) const;
    // The path of a listed file, as opened.
    std::string pathOf(const std::string& file) const;

    // Read and check a scene or template file (any thread).
    std::shared_ptr<const Blueprint> readScene(const SceneEntry& entry, std::string& error) const;
    std::shared_ptr<const Blueprint> readTemplate(const std::string& name, std::string& error) const;
    TemplateReader templateReader() const;

    // One build entry per scene; each preparer reads its file when the scene is opened.
    std::vector<BuildEntry> buildList() const;
    // Makes a listed template as an object outside any scene (for Engine::loadTemplate).
    Engine::TemplateResolver templateResolver() const;
    // Gives the engine the build list and the template resolver. False (logged) if refused.
    bool install(Engine& engine) const;

private:
    std::string file_;
    std::string folder_;
    LoadLimits limits_;
    std::vector<SceneEntry> scenes_;
    std::vector<TemplateEntry> templates_;
};

// A relative path that stays inside its folder: not empty, no leading '/', no '\\', no empty,
// "." or ".." part, no control characters.
bool isContainedRelativePath(const std::string& path);

}  // namespace eng::data
