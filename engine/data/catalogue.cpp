/*
 * Reads the catalogue's JSON into sorted scene entries and a template list, then hands the engine
 * callbacks that open the listed files on demand. parse checks everything up front and refuses the
 * whole catalogue at the first mistake, with a message that names the JSON path. Scenes go from
 * buildList through readScene to a BlueprintScene, whose instantiate fills the engine's scene;
 * templates go through readTemplate to a detached object. The callbacks hold a shared pointer to
 * the catalogue, so it lives as long as they do.
 */
#include "engine/data/catalogue.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>

#include "engine/core/log.hpp"
#include "engine/data/json_text.hpp"

namespace eng::data {

using namespace jsontext;

namespace {

// Carries the result of reading a file to the later step that makes the objects. The blueprint is
// const and shared, so instantiating it leaves it unchanged.
struct BlueprintScene final : PreparedScene {
    std::shared_ptr<const Blueprint> blueprint;
    void instantiate(Scene& scene) override { blueprint->instantiate(scene); }
};

// Thrown by parse's `refuse` and caught at the end of parse, so it doesn't reach callers.
struct Refused {
    std::string message;
};

}  // namespace

// Judges the text alone, part by part, without touching the disk. "a/../b" is refused for its ".."
// part even though it would end up inside the folder, and "a/" is refused for the empty part after
// the slash. Paths over 400 bytes are refused as well.
bool isContainedRelativePath(const std::string& path) {
    if (path.empty() || path.size() > 400 || path[0] == '/' || path.find('\\') != std::string::npos || hasControl(path))
        return false;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// A bare file name has no parent path, which leaves the folder empty; pathOf then uses listed
// names as they are.
std::shared_ptr<const Catalogue> Catalogue::load(const std::string& path, std::string& error, LoadLimits limits) {
    std::string text;
    if (!readTextFile(path, limits.maxBytes, text, error)) return nullptr;
    std::string folder = std::filesystem::path(path).parent_path().string();
    return parse(text, path, folder, error, limits);
}

// The checks throw from nested helpers, and the handlers at the end turn that into `error` and
// nullptr. A half-filled catalogue is dropped on the way out, so callers get a complete one or
// none.
std::shared_ptr<const Catalogue> Catalogue::parse(const std::string& text, const std::string& file,
                                                  const std::string& folder, std::string& error, LoadLimits limits) {
    error.clear();
    auto refuse = [&](const std::string& path, const std::string& what) { throw Refused{file + ": " + path + ": " + what}; };
    auto cat = std::make_shared<Catalogue>();
    cat->file_ = file;
    cat->folder_ = folder;
    cat->limits_ = limits;
    try {
        json doc;
        if (std::string why = parseWithin(text, limits, doc); !why.empty()) refuse("$", why);
        if (!doc.is_object()) refuse("$", "expected an object, found " + found(doc));
        // Refusing unknown keys makes a misspelt optional key, such as "template" for "templates",
        // an error instead of a list that is silently ignored.
        auto checkKeys = [&](const json& j, const std::string& path, std::vector<std::string> allowed) {
            for (auto it = j.begin(); it != j.end(); ++it)
                if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                    refuse(keyPath(path, it.key()), "unknown key " + quoteText(it.key()) + " (expected " + joinNames(allowed) + ")");
        };
        auto nonEmptyText = [&](const json& j, const std::string& key, const std::string& path) {
            // The test must come before the look-up, because operator[] on a const object requires
            // the key to exist.
            if (!j.contains(key)) refuse(path, "expected " + quoteText(key));
            const json& v = j[key];
            if (!v.is_string() || v.get<std::string>().empty())
                refuse(keyPath(path, key), "expected a non-empty text, found " + found(v));
            return v.get<std::string>();
        };
        auto fileName = [&](const json& j, const std::string& path) {
            std::string f = nonEmptyText(j, "file", path);
            if (!isContainedRelativePath(f))
                refuse(keyPath(path, "file"), "expected a file path inside the catalogue's folder (relative, without "
                                              "'..', '\\' or control characters), found " + found(j["file"]));
            return f;
        };
        checkKeys(doc, "$", {"version", "scenes", "templates"});
        // The version may be left out, but if present it must be the integer 1; 1.0 is a
        // floating-point number and is refused.
        if (doc.contains("version") && !(doc["version"].is_number_integer() && doc["version"].get<std::int64_t>() == 1))
            refuse("$.version", "expected the format version 1, found " + found(doc["version"]));
        if (!doc.contains("scenes")) refuse("$", "expected the build list under \"scenes\"");
        const json& scenes = doc["scenes"];
        if (!scenes.is_array()) refuse("$.scenes", "expected a list of scenes, found " + found(scenes));
        // Both maps keep where an entry was first seen, so a duplicate's message can point to the
        // earlier one.
        std::map<int, std::string> byIndex;        // index -> JSON path of its entry
        std::map<std::string, std::string> byName;
        for (size_t i = 0; i < scenes.size(); ++i) {
            std::string path = indexPath("$.scenes", i);
            const json& e = scenes[i];
            if (!e.is_object()) refuse(path, "expected an object {\"index\", \"name\", \"file\"}, found " + found(e));
            checkKeys(e, path, {"index", "name", "file"});
            if (!e.contains("index")) refuse(path, "expected \"index\", the scene's build index");
            const json& ix = e["index"];
            // The range is checked at 64 bits before narrowing to int, so 3000000000 is refused
            // instead of wrapping to another index. Unsigned values beyond the signed 64-bit range
            // turn negative in the conversion and fail the same test.
            if (!ix.is_number_integer() || ix.get<std::int64_t>() < 0 || ix.get<std::int64_t>() > INT_MAX)
                refuse(keyPath(path, "index"), "expected a build index (an integer from 0), found " + found(ix));
            SceneEntry s;
            s.index = static_cast<int>(ix.get<std::int64_t>());
            s.name = nonEmptyText(e, "name", path);
            if (hasControl(s.name)) refuse(keyPath(path, "name"), "expected a scene name without control characters");
            s.file = fileName(e, path);
            if (auto it = byIndex.find(s.index); it != byIndex.end())
                refuse(keyPath(path, "index"), "duplicate build index " + std::to_string(s.index) + " (already used at " + it->second + ")");
            if (auto it = byName.find(s.name); it != byName.end())
                refuse(keyPath(path, "name"), "duplicate scene name " + quoteText(s.name) + " (already used at " + it->second + ")");
            // Recorded only after both duplicate checks, since an entry noted earlier would clash
            // with itself.
            byIndex[s.index] = path;
            byName[s.name] = path;
            cat->scenes_.push_back(std::move(s));
        }
        // The file may list scenes in any order, and gaps are allowed: 5, 0, 2 becomes 0, 2, 5. A
        // build index is therefore not a position in this vector. Indices are unique by now, so
        // the order is fully determined.
        std::sort(cat->scenes_.begin(), cat->scenes_.end(), [](auto& a, auto& b) { return a.index < b.index; });
        // Templates are optional and keep the order of the file. Their names need only be unique
        // among themselves, so a template may share a scene's name.
        if (doc.contains("templates")) {
            const json& ts = doc["templates"];
            if (!ts.is_array()) refuse("$.templates", "expected a list of templates, found " + found(ts));
            std::map<std::string, std::string> seen;
            for (size_t i = 0; i < ts.size(); ++i) {
                std::string path = indexPath("$.templates", i);
                const json& e = ts[i];
                if (!e.is_object()) refuse(path, "expected an object {\"name\", \"file\"}, found " + found(e));
                checkKeys(e, path, {"name", "file"});
                TemplateEntry t;
                t.name = nonEmptyText(e, "name", path);
                if (!isAcceptableTemplateName(t.name))
                    refuse(keyPath(path, "name"), "expected a template name without '/', '\\', '..' or control characters, found " +
                                                      found(e["name"]));
                t.file = fileName(e, path);
                if (auto it = seen.find(t.name); it != seen.end())
                    refuse(keyPath(path, "name"), "duplicate template name " + quoteText(t.name) + " (already used at " + it->second + ")");
                seen[t.name] = path;
                cat->templates_.push_back(std::move(t));
            }
        }
    } catch (const Refused& r) {
        error = r.message;
        return nullptr;
    } catch (const std::exception& e) {
        // Covers standard exceptions raised during the checks, such as those of the JSON library;
        // no exact place is known, so the message points at the root.
        error = file + ": $: " + e.what();
        return nullptr;
    }
    return cat;
}

// The pointer leads into scenes_ and is valid only while the catalogue is alive.
const Catalogue::SceneEntry* Catalogue::scene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

// Searches by build index, not by position, because indices may have gaps.
const Catalogue::SceneEntry* Catalogue::scene(int index) const {
    for (auto& s : scenes_)
        if (s.index == index) return &s;
    return nullptr;
}

std::string Catalogue::pathOf(const std::string& file) const {
    if (folder_.empty()) return file;
    return (std::filesystem::path(folder_) / file).string();
}

// shared_from_this needs the catalogue to be owned by a shared_ptr already, as load and parse
// arrange; on a plain object it throws. The same holds for buildList and templateResolver.
TemplateReader Catalogue::templateReader() const {
    std::shared_ptr<const Catalogue> self = shared_from_this();
    return [self](const std::string& name, std::string& file, std::string& text, std::string& error) {
        // The name is checked again because it now comes from a caller and not from the catalogue.
        if (!isAcceptableTemplateName(name)) {
            error = "template names may not hold '/', '\\', '..' or control characters";
            return false;
        }
        auto it = std::find_if(self->templates_.begin(), self->templates_.end(), [&](auto& t) { return t.name == name; });
        if (it == self->templates_.end()) {
            error = "the catalogue " + self->file_ + " lists no template named " + quoteText(name);
            return false;
        }
        // The path is set before reading, so the caller has it even when the read fails.
        file = self->pathOf(it->file);
        return readTextFile(file, self->limits_.maxBytes, text, error);
    };
}

// The template reader goes along so that the loader can fetch templates by name while it reads the
// scene. The catalogue's own limits apply to the scene text too.
std::shared_ptr<const Blueprint> Catalogue::readScene(const SceneEntry& entry, std::string& error) const {
    std::string path = pathOf(entry.file);
    std::string text;
    if (!readTextFile(path, limits_.maxBytes, text, error)) return nullptr;
    return loadSceneText(text, path, templateReader(), error, limits_);
}

// Uses the reader for the look-up, so a template asked for directly passes the same checks as one
// asked for by the loader.
std::shared_ptr<const Blueprint> Catalogue::readTemplate(const std::string& name, std::string& error) const {
    std::string file, text;
    if (!templateReader()(name, file, text, error)) return nullptr;
    return loadTemplateText(text, file, templateReader(), error, limits_);
}

// No scene file is opened here: each entry reads its file when its callback is called, so a
// missing or broken scene shows up only then. The callback has its own copy of the scene entry and
// shares the catalogue for folder, limits and templates.
std::vector<BuildEntry> Catalogue::buildList() const {
    std::shared_ptr<const Catalogue> self = shared_from_this();
    std::vector<BuildEntry> out;
    for (const SceneEntry& s : scenes_) {
        SceneEntry entry = s;
        out.push_back({s.index, s.name, [self, entry](std::string& error) -> std::unique_ptr<PreparedScene> {
                           auto bp = self->readScene(entry, error);
                           // `error` was filled by readScene, and the null result passes the
                           // failure on.
                           if (!bp) return nullptr;
                           auto prepared = std::make_unique<BlueprintScene>();
                           prepared->blueprint = std::move(bp);
                           return prepared;
                       }});
    }
    return out;
}

// The file is read and checked anew on each call; nothing is cached, so each result is a separate
// object tree owned by the caller.
Engine::TemplateResolver Catalogue::templateResolver() const {
    std::shared_ptr<const Catalogue> self = shared_from_this();
    return [self](const std::string& name, std::string& error) -> std::unique_ptr<GameObject> {
        auto bp = self->readTemplate(name, error);
        if (!bp) return nullptr;
        // Only the first root is built. at() throws if there is none, where [] would read past the
        // end.
        return bp->buildDetached(bp->roots.at(0));
    };
}

// The build list goes first: if the engine refuses it, its template resolver is left as it was.
bool Catalogue::install(Engine& engine) const {
    if (!engine.setBuildList(buildList())) return false;
    engine.setTemplateResolver(templateResolver());
    return true;
}

}  // namespace eng::data
