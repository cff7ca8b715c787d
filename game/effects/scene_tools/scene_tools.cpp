/*
 * Edits a scene or template JSON file from the command line. parseArgs fills an Options and checks
 * it against the command table; run then hands it to a SceneFile, which loads the file, proves
 * that it loads in the game, and carries out one command on the parsed tree. Commands that edit
 * finish in save(), which checks the new text with the same loader and renames a temporary file
 * over the old one. A Refusal thrown before that rename leaves the scene as it was. parseArgs has
 * to come first, because the commands read required options without testing for them.
 */
#include "game/effects/scene_tools/scene_tools.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <stdexcept>

#include "engine/core/math.hpp"
#include "engine/data/catalogue.hpp"
#include "engine/data/scene_loader.hpp"

namespace game::scenetools {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Why a command cannot go on; run() reports it and writes nothing.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of the command table. The option names are stored without their dashes; parseArgs
// accepts just these for the command, and usage() prints them. A new command needs a row here and
// a branch in SceneFile::run.
struct Command {
    const char* name;
    std::vector<std::string> required;
    std::vector<std::string> optional;
    const char* help;
};

const std::vector<Command>& commands() {
    // Built once on the first call and kept until the program ends, so the pointer findCommand
    // returns into it stays valid.
    static const std::vector<Command> list = {
        {"count-materials", {"under", "material"}, {}, "count the direct children of PATH whose first renderer has the material"},
        {"change-materials", {"under", "from", "to"}, {}, "replace a material by another on the direct children of PATH"},
        {"list-materials", {"object"}, {}, "list the renderers of PATH that have its first renderer's material"},
        {"add-mesh-colliders", {"under"}, {}, "add a MeshCollider to each direct child of PATH that has a MeshCollider and a BoxCollider"},
        {"remove-by-prefix", {"under", "prefix"}, {}, "delete every object below PATH whose name starts with a prefix"},
        {"assign-material", {"material"}, {"tag"}, "give every renderer of the objects tagged TAG (\"Barrier\") the material"},
        {"replace-with-template", {"object", "template"}, {}, "put a copy of the template in place of PATH (same place, turn and name)"},
        {"copy-spawn-points", {"points"}, {"controller"}, "copy the points' positions and turns into the drift records, in order"},
        {"untag", {}, {"tag"}, "make the objects tagged TAG (\"Car\") untagged"},
        {"set-check-points", {"course"}, {"controller"}, "store the world positions of the course's children as the ring positions, and hide them"},
    };
    return list;
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

// The value a designer typed: JSON when it reads as JSON ([1, 0, 0], 3, true), else a text.
json valueOf(const std::string& text) {
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw. So 3
    // becomes a number and red, which is no JSON, becomes the text "red"; a text that looks like a
    // number must be typed with its quotes, "3".
    json v = json::parse(text, nullptr, false);
    return v.is_discarded() ? json(text) : v;
}

// Texts are printed bare, without the quotes dump() would add; other values are printed as compact
// JSON.
std::string show(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Carries out one command on one file. Lookups hand out references and pointers into doc_, so
// edits through them change the document directly. Objects and lists of an ordered_json are both
// kept in vectors, so adding a key or an entry can invalidate references into that same container.
class SceneFile {
public:
    SceneFile(const Options& o, std::ostream& out) : o_(o), out_(out) {}

    int run() {
        load();
        const std::string& c = o_.command;
        // The name was matched against the command table by parseArgs, so there is no branch for
        // an unknown one. count-materials and list-materials only report; the other commands call
        // save() themselves.
        if (c == "count-materials") countMaterials();
        else if (c == "change-materials") changeMaterials();
        else if (c == "list-materials") listMaterials();
        else if (c == "add-mesh-colliders") addMeshColliders();
        else if (c == "remove-by-prefix") removeByPrefix();
        else if (c == "assign-material") assignMaterial();
        else if (c == "replace-with-template") replaceWithTemplate();
        else if (c == "copy-spawn-points") copySpawnPoints();
        else if (c == "untag") untag();
        else if (c == "set-check-points") setCheckPoints();
        return 0;
    }

private:
    // ---- reading, checking, writing ----
    void load() {
        // The file named is the one written: a link would be replaced by a plain file and its
        // target left stale, and anything but a plain file is no scene.
        std::error_code ec;
        // symlink_status looks at the entry itself. A plain status would follow a link, and the
        // symlink test below could not catch it.
        const fs::file_status st = fs::symlink_status(o_.file, ec);
        if (fs::is_symlink(st)) throw Refusal("is a symbolic link; name the file it points to");
        if (ec || !fs::exists(st)) throw Refusal("no such file");
        if (!fs::is_regular_file(st)) throw Refusal("is not a plain file");
        std::string catalogue = o_.catalogue.empty() ? nearestCatalogue() : o_.catalogue;
        std::string error;
        // The catalogue comes before the scene because check() needs its template reader.
        catalogue_ = eng::data::Catalogue::load(catalogue, error);
        if (!catalogue_) throw Refusal("the catalogue cannot be read: " + error);
        if (!eng::data::readTextFile(o_.file, eng::data::LoadLimits{}.maxBytes, text_, error)) throw Refusal(error);
        // Checking the untouched file first means that a failed check in save() can be put down to
        // the edit.
        if (!check(text_, error)) throw Refusal("the file does not load as it is, so it is left alone: " + error);
        doc_ = json::parse(text_, nullptr, false);
        if (doc_.is_discarded()) throw Refusal(o_.file + ": malformed JSON");
        // A template holds a single root under "object", a scene a list under "objects". Path
        // lookup and the walks over the tree branch on this flag.
        isTemplate_ = doc_.contains("object");
    }

    std::string nearestCatalogue() const {
        std::error_code ec;
        // Climbs from the file's folder to the root: for /a/b/x.json it tries /a/b, then /a, then
        // /. The explicit test for the root ends the loop, because the parent of the root is the
        // root again and never becomes empty.
        for (fs::path dir = fs::absolute(o_.file, ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "catalogue.json", ec)) return (dir / "catalogue.json").string();
            if (dir == dir.root_path()) break;
        }
        throw Refusal("no catalogue.json in the folder of " + o_.file + " or above it (give one with --catalogue)");
    }

    // Takes text rather than doc_, so the same test serves the file as read and the edited result.
    // The loaded object is dropped; only whether there is one counts.
    bool check(const std::string& text, std::string& error) const {
        auto reader = catalogue_->templateReader();
        auto bp = isTemplateText(text) ? eng::data::loadTemplateText(text, o_.file, reader, error)
                                       : eng::data::loadSceneText(text, o_.file, reader, error);
        return bp != nullptr;
    }
    static bool isTemplateText(const std::string& text) {
        // Parses for itself because load() calls check() before doc_ is filled. Text that is not
        // JSON counts as a scene, which leaves it to the scene loader to report the error.
        json j = json::parse(text, nullptr, false);
        return !j.is_discarded() && j.is_object() && j.contains("object");
    }

    void save() {
        // One space of indent, with non-ASCII characters written as they are. Strict handling
        // throws on invalid UTF-8 rather than replacing it, and run() reports that before anything
        // is written.
        std::string text = doc_.dump(1, ' ', false, json::error_handler_t::strict) + "\n";
        // This compares bytes, not content: a file laid out with another indent is written anew in
        // this layout even if the command found nothing to change.
        if (text == text_) {
            out_ << "Nothing changed; " << o_.file << " is left as it was\n";
            return;
        }
        std::string error;
        // Stands before the dry-run exit, so a dry run also reports an edit that would not load.
        if (!check(text, error)) throw Refusal("the edit would make the file unloadable, so it is not written: " + error);
        if (o_.dryRun) {
            out_ << "Dry run: " << o_.file << " not written\n";
            return;
        }
        // A temporary file beside it, renamed over it: readers see the old file or the new one.
        fs::path target(o_.file);
        // The temporary file lies in the same folder because a rename cannot cross file systems.
        // The process id keeps two runs at the same time from choosing the same name.
        fs::path temp = target;
        temp += ".tmp-" + std::to_string(::getpid());
        writeNew(temp, text);
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) {
            fs::remove(temp, ec);
            throw Refusal("cannot replace " + o_.file + ": " + ec.message());
        }
        out_ << "Wrote " << o_.file << "\n";
    }

    // Creates `temp` afresh (never through a link or over a file already there), with the
    // permissions of the file it will replace.
    void writeNew(const fs::path& temp, const std::string& text) const {
        struct stat old {};
        // 07777 keeps the permission bits together with set-user, set-group and sticky, and drops
        // the file type. If the old file cannot be examined, 0644 is used.
        const mode_t mode = ::stat(o_.file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) throw Refusal("cannot create " + temp.string() + " beside it: " + std::strerror(errno));
        // The mode given to open() is reduced by the umask: 0664 under a umask of 022 would arrive
        // as 0644. fchmod sets the wanted bits exactly.
        bool ok = ::fchmod(fd, mode) == 0;
        // write() may take only part of the text, so the loop goes on from `done`. An interrupted
        // call is tried again; a return of 0 counts as failure, which keeps the loop from
        // spinning.
        for (std::size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        // The calls stand left of the && so that they run even after an earlier failure; otherwise
        // the descriptor would stay open. Syncing before the caller's rename puts the contents on
        // disk before the scene's name points to them.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(temp.c_str());
            throw Refusal("cannot write " + temp.string());
        }
    }

    // ---- the object tree ----
    // The entry at `path`, and the list holding it with its index there (no list for a template's
    // root, which paths name first).
    json& entryList(const std::string& path, std::size_t& index, json*& list) {
        // Splits at every slash and keeps empty parts, so "Yard//Car" gives "Yard", "" and "Car".
        // The loop below refuses the empty part instead of skipping it.
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            std::size_t slash = path.find('/', start);
            parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // `here` is the list in which the next part is looked up. It starts null for a template,
        // whose root is matched by name and lies in no list.
        json* here = isTemplate_ ? nullptr : &doc_["objects"];
        json* found = nullptr;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const std::string& name = parts[p];
            if (name.empty()) throw Refusal("the path '" + path + "' has an empty part");
            if (p == 0 && isTemplate_) {
                json& root = doc_["object"];
                if (nameOf(root) != name) throw Refusal("the template's root is '" + nameOf(root) + "', not '" + name + "'");
                found = &root;
                list = nullptr;
                index = 0;
            } else {
                if (!here || !here->is_array()) throw Refusal("no object at '" + path + "'");
                found = nullptr;
                // "#K" counts from 0, so "#2" is the third entry, and an index past the end is
                // refused as not found. An object whose own name starts with '#' can therefore be
                // reached only by its index.
                if (name[0] == '#') {
                    std::size_t k = std::strtoul(name.c_str() + 1, nullptr, 10);
                    if (k < here->size()) found = &(*here)[k], index = k;
                } else {
                    // The first entry with the name wins; later ones with the same name need the
                    // "#K" form.
                    for (std::size_t k = 0; k < here->size() && !found; ++k)
                        if (nameOf((*here)[k]) == name) found = &(*here)[k], index = k;
                }
                if (!found) throw Refusal("no object at '" + path + "' (nothing named '" + name + "' there)");
                list = here;
            }
            // Only children written in this document are followed. Those a placed template brings
            // along are in the template's file and cannot be named by a path.
            here = found->contains("children") ? &(*found)["children"] : nullptr;
        }
        return *found;
    }
    json& object(const std::string& path) {
        std::size_t index = 0;
        json* list = nullptr;
        return entryList(path, index, list);
    }

    // An entry's name: its own, or the root name of the template it places.
    std::string nameOf(const json& entry) {
        // An entry without any name gives "", which no path can match because empty parts are
        // refused.
        if (entry.contains("name") && entry["name"].is_string()) return entry["name"].get<std::string>();
        if (entry.contains("template") && entry["template"].is_string()) return templateRoot(entry["template"].get<std::string>()).value("name", "");
        return "";
    }
    const json& templateRoot(const std::string& name) {
        // Each template is read at most once. One that is not listed or cannot be read is
        // remembered as an empty object, so callers fall back to their defaults. The returned
        // reference stays good while more templates are added, since a std::map does not move its
        // elements.
        auto it = templates_.find(name);
        if (it != templates_.end()) return it->second;
        json root = json::object();
        for (const auto& t : catalogue_->templates())
            if (t.name == name) {
                std::string text, error;
                if (eng::data::readTextFile(catalogue_->pathOf(t.file), eng::data::LoadLimits{}.maxBytes, text, error)) {
                    json j = json::parse(text, nullptr, false);
                    if (!j.is_discarded() && j.contains("object")) root = j["object"];
                }
            }
        return templates_.emplace(name, root).first->second;
    }

    // Visits an entry before its children and looks the children up only after `fn` returns, so
    // `fn` may add or erase keys of the entry. It must not add or remove entries in the list being
    // walked.
    void forEachObject(json& list, const std::function<void(json&)>& fn) {
        if (!list.is_array()) return;
        for (json& e : list) {
            fn(e);
            if (e.contains("children")) forEachObject(e["children"], fn);
        }
    }
    void forEveryObject(const std::function<void(json&)>& fn) {
        if (isTemplate_) {
            fn(doc_["object"]);
            if (doc_["object"].contains("children")) forEachObject(doc_["object"]["children"], fn);
        } else {
            forEachObject(doc_["objects"], fn);
        }
    }
    // The pointers lead into the entry's own component list, in file order, and go stale when a
    // component is added to it. Components that come from a placed template are not seen.
    static std::vector<json*> componentsOf(json& entry, const std::string& type) {
        std::vector<json*> out;
        if (!entry.contains("components")) return out;
        for (json& c : entry["components"])
            if (c.value("type", "") == type) out.push_back(&c);
        return out;
    }
    static bool has(json& entry, const std::string& type) { return !componentsOf(entry, type).empty(); }

    json materialOf(json& renderer) const {
        // A renderer without the field yields JSON null. Typing null as the material therefore
        // matches exactly those that lack the field or have it set to null.
        if (renderer.contains("fields") && renderer["fields"].contains(o_.field)) return renderer["fields"][o_.field];
        return nullptr;
    }

    // ---- the commands ----
    void countMaterials() {
        const json wanted = valueOf(o_.value("material"));
        int found = 0;
        json& under = object(o_.value("under"));
        if (under.contains("children"))
            for (json& child : under["children"]) {
                auto r = componentsOf(child, "MeshRenderer");
                // Only the first renderer decides, so a child counts at most once. Numbers compare
                // by value: [1, 0, 0] matches [1.0, 0.0, 0.0].
                if (!r.empty() && materialOf(*r[0]) == wanted) ++found;
            }
        out_ << "total obj found: " << found << "\n";
    }

    void changeMaterials() {
        // Unlike the count, this looks at every MeshRenderer of each direct child, and `changed`
        // counts renderers rather than children. Grandchildren are not touched.
        const json from = valueOf(o_.value("from")), to = valueOf(o_.value("to"));
        int changed = 0;
        json& under = object(o_.value("under"));
        if (under.contains("children"))
            for (json& child : under["children"])
                for (json* r : componentsOf(child, "MeshRenderer"))
                    if (materialOf(*r) == from) {
                        (*r)["fields"][o_.field] = to;
                        ++changed;
                    }
        out_ << "Objects Material changed: " << changed << "\n";
        save();
    }

    void listMaterials() {
        auto renderers = componentsOf(object(o_.value("object")), "MeshRenderer");
        if (renderers.empty()) throw Refusal("'" + o_.value("object") + "' has no MeshRenderer");
        const json first = materialOf(*renderers[0]);
        // The printed number is the renderer's place among the object's renderers, so it can skip:
        // with materials A, B, A the lines are Material0 and Material2.
        for (std::size_t i = 0; i < renderers.size(); ++i)
            if (materialOf(*renderers[i]) == first)
                out_ << "Material" << i << " Name: " << (first.is_null() ? "(none: the renderer's default)" : show(first)) << "\n";
    }

    void addMeshColliders() {
        int added = 0;
        json& under = object(o_.value("under"));
        if (under.contains("children"))
            for (json& child : under["children"])
                if (has(child, "MeshCollider") && has(child, "BoxCollider")) {
                    // The child still has both colliders afterwards, so running the command again
                    // adds one more.
                    child["components"].push_back({{"type", "MeshCollider"}});
                    ++added;
                }
        out_ << "Mesh colliders added: " << added << "\n";
        save();
    }

    void removeByPrefix() {
        const std::vector<std::string>& prefixes = o_.values.at("prefix");
        int removed = 0;
        // Deletes a matching entry with everything below it and counts it once; objects inside it
        // are not counted. Other entries are searched further down. The object the search starts
        // from is itself never a candidate.
        std::function<void(json&)> prune = [&](json& entry) {
            if (!entry.contains("children")) return;
            json& kids = entry["children"];
            // Survivors move to a new list in their old order, which avoids erasing from the list
            // while it is being walked.
            json kept = json::array();
            for (json& k : kids) {
                std::string n = nameOf(k);
                bool match = false;
                // rfind with position 0 tests only the beginning of the name: "Cone" matches
                // "Cone_12" but not "BigCone". An empty prefix matches every name.
                for (const std::string& p : prefixes) match = match || n.rfind(p, 0) == 0;
                if (match) {
                    ++removed;
                    continue;
                }
                prune(k);
                kept.push_back(std::move(k));
            }
            kids = std::move(kept);
        };
        prune(object(o_.value("under")));
        out_ << "Objects deleted: " << removed << "\n";
        save();
    }

    void assignMaterial() {
        const std::string tag = o_.values.count("tag") ? o_.value("tag") : "Barrier";
        const json material = valueOf(o_.value("material"));
        int given = 0;
        forEveryObject([&](json& e) {
            // An entry without a tag key reads as "Untagged", so that tag can be asked for as
            // well.
            if (e.value("tag", "Untagged") != tag) return;
            auto renderers = componentsOf(e, "MeshRenderer");
            for (json* r : renderers) (*r)["fields"][o_.field] = material;
            // Adds 1 or 0, so an object with three renderers is counted once.
            given += !renderers.empty();
        });
        out_ << "Objects tagged \"" << tag << "\" given the material: " << given << "\n";
        save();
    }

    void replaceWithTemplate() {
        const std::string name = o_.value("template");
        bool listed = false;
        for (const auto& t : catalogue_->templates()) listed = listed || t.name == name;
        if (!listed) throw Refusal("the catalogue lists no template named '" + name + "'");
        std::size_t index = 0;
        json* list = nullptr;
        json& old = entryList(o_.value("object"), index, list);
        // The list is null only for a template's root, which has no slot that another entry could
        // take.
        if (!list) throw Refusal("a template file's root cannot be replaced");
        // What is to be kept is copied out first, because `old` refers to the very slot that is
        // overwritten below. The name is written explicitly so that paths to the object go on
        // working.
        json fresh = {{"template", name}, {"name", nameOf(old)}};
        if (old.contains("transform")) {
            json t = json::object();
            // Scale is left out on purpose of the new entry's own transform, as are the old
            // components, children and tag; the placed template supplies its own.
            for (const char* part : {"position", "rotation"})
                if (old["transform"].contains(part)) t[part] = old["transform"][part];
            if (!t.empty()) fresh["transform"] = t;
        }
        if (old.contains("active")) fresh["active"] = old["active"];
        (*list)[index] = std::move(fresh);
        out_ << "Replaced '" << o_.value("object") << "' by a copy of template '" << name << "'\n";
        save();
    }

    // World position and turn of an object, from the transforms along its path.
    void worldPlacement(const std::string& path, eng::Vec3& position, eng::Vec3& euler) {
        // These hold the placement accumulated over the ancestors handled so far. For "A/B/C" the
        // loop looks up "A", "A/B" and "A/B/C" in turn, each from the root.
        eng::Vec3 pos{}, scale{1, 1, 1};
        eng::Quat rot{};
        std::string sofar;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t slash = path.find('/', start);
            sofar = path.substr(0, slash);
            json& e = object(sofar);
            eng::Vec3 lp = part(e, "position", {0, 0, 0}), lr = part(e, "rotation", {0, 0, 0}), ls = part(e, "scale", {1, 1, 1});
            // The position has to be worked out before `rot` and `scale` take in this object's own
            // values, since an object's place depends only on its ancestors. With an unturned
            // parent at x = 10 and scale 2, a child at local x = 1 lands at 10 + 2 * 1 = 12.
            pos = pos + rot * eng::Vec3{scale.x * lp.x, scale.y * lp.y, scale.z * lp.z};
            rot = rot * eng::Quat::euler(lr);
            // Scales are multiplied axis by axis, without regard to any turn between parent and
            // child.
            scale = {scale.x * ls.x, scale.y * ls.y, scale.z * ls.z};
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        position = pos;
        euler = rot.eulerAngles();
    }
    eng::Vec3 part(json& e, const char* name, eng::Vec3 fallback) {
        const json* t = nullptr;
        // Each part is resolved by itself: the entry's own value, then that of the template root
        // it places, then the fallback. An entry can thus have its own position and still take its
        // rotation from the template.
        if (e.contains("transform") && e["transform"].contains(name)) t = &e["transform"][name];
        else if (e.contains("template")) {
            const json& root = templateRoot(e["template"].get<std::string>());
            if (root.contains("transform") && root["transform"].contains(name)) t = &root["transform"][name];
        }
        if (!t || !t->is_array() || t->size() != 3) return fallback;
        return {(*t)[0].get<float>(), (*t)[1].get<float>(), (*t)[2].get<float>()};
    }
    // For example 1.23456 becomes 12345.6, rounds to 12346 and gives 1.2346. A tiny negative such
    // as -0.00001 rounds to minus zero, which the test against 0 turns into a plain 0.0.
    static json rounded(eng::Vec3 v) {
        // Four decimals: a copied point reads as the designer placed it, without float noise.
        auto r = [](float x) { double d = std::round(static_cast<double>(x) * 1e4) / 1e4; return d == 0 ? 0.0 : d; };
        return json::array({r(v.x), r(v.y), r(v.z)});
    }

    void copySpawnPoints() {
        json* controller = nullptr;
        if (o_.values.count("controller")) {
            auto c = componentsOf(object(o_.value("controller")), "LevelsManagement");
            if (c.empty()) throw Refusal("'" + o_.value("controller") + "' has no LevelsManagement");
            controller = c[0];
        } else {
            // Without --controller the first LevelsManagement in document order is taken, even if
            // there are more.
            forEveryObject([&](json& e) {
                if (!controller)
                    if (auto c = componentsOf(e, "LevelsManagement"); !c.empty()) controller = c[0];
            });
            if (!controller) throw Refusal("the file has no drift level controller (LevelsManagement)");
        }
        json& records = (*controller)["fields"]["levelData"];
        const std::vector<std::string>& points = o_.values.at("points");
        const std::size_t have = records.is_array() ? records.size() : 0;
        // Tested before the loop, so no record is touched when there are too few. Surplus records
        // are left alone: three points and five records change records 0 to 2.
        if (have < points.size())
            throw Refusal("there are " + std::to_string(points.size()) + " spawn points but only " + std::to_string(have) +
                          " drift records; add the records first");
        for (std::size_t i = 0; i < points.size(); ++i) {
            eng::Vec3 p, r;
            worldPlacement(points[i], p, r);
            json& rec = records[i];
            // Both fields are lists, and only their first element is replaced; further elements
            // stay. A field that is missing, empty or no list becomes a list of one.
            for (auto [key, value] : {std::pair{"playerPosition", rounded(p)}, std::pair{"playerRotation", rounded(r)}}) {
                if (!rec.contains(key) || !rec[key].is_array() || rec[key].empty()) rec[key] = json::array({value});
                else rec[key][0] = value;
            }
        }
        out_ << "Spawn points copied: " << points.size() << "\n";
        save();
    }

    void untag() {
        const std::string tag = o_.values.count("tag") ? o_.value("tag") : "Car";
        int changed = 0;
        forEveryObject([&](json& e) {
            if (e.value("tag", "Untagged") != tag) return;
            e.erase("tag");  // no tag is "Untagged"
            ++changed;
        });
        out_ << "Objects untagged: " << changed << "\n";
        save();
    }

    // The ring course authoring step (CreateLevel_.SetCheckPoints) on the file: the course's
    // direct children, in order, become the ring controller's ringPosition and are hidden.
    void setCheckPoints() {
        json* controller = nullptr;
        if (o_.values.count("controller")) {
            auto c = componentsOf(object(o_.value("controller")), "LevelManager");
            if (c.empty()) throw Refusal("'" + o_.value("controller") + "' has no ring controller (LevelManager)");
            controller = c[0];
        } else {
            // Counts components rather than objects, so two on the same object are ambiguous too.
            // Unlike copySpawnPoints, this command refuses to choose between several.
            int found = 0;
            forEveryObject([&](json& e) {
                for (json* c : componentsOf(e, "LevelManager")) {
                    if (!controller) controller = c;
                    ++found;
                }
            });
            if (!controller) throw Refusal("the file has no ring controller (LevelManager)");
            if (found > 1) throw Refusal("the file has " + std::to_string(found) + " ring controllers; name one with --controller");
        }
        const std::string course = o_.value("course");
        json& courseObject = object(course);
        const std::size_t markers = courseObject.contains("children") && courseObject["children"].is_array() ? courseObject["children"].size() : 0;
        if (markers == 0) throw Refusal("'" + course + "' has no marker children to take ring positions from");
        json positions = json::array();
        for (std::size_t k = 0; k < markers; ++k) {
            eng::Vec3 p, r;
            // Markers are addressed by index because several may share a name, and a lookup by
            // name would return the first of them each time.
            worldPlacement(course + "/#" + std::to_string(k), p, r);
            positions.push_back(rounded(p));
        }
        // Looked up again: worldPlacement may have read templates, never the document's layout.
        json& kids = object(course)["children"];
        for (json& marker : kids) marker["active"] = false;
        // Indexing a value that is neither an object nor null with a key would throw, so anything
        // but an object is replaced before ringPosition is stored.
        if (!(*controller).contains("fields") || !(*controller)["fields"].is_object()) (*controller)["fields"] = json::object();
        (*controller)["fields"]["ringPosition"] = std::move(positions);
        out_ << "Ring positions set: " << markers << "\n";
        save();
    }

    const Options& o_;
    std::ostream& out_;
    std::shared_ptr<const eng::data::Catalogue> catalogue_;
    // The file exactly as read; save() compares against it to see whether there is anything to
    // write.
    std::string text_;
    json doc_;
    bool isTemplate_ = false;
    std::map<std::string, json> templates_;
};

}  // namespace

const std::string& Options::value(const std::string& name) const {
    // Static, so that the returned reference outlives the call. A missing option and an empty one
    // look the same here; callers that must tell them apart ask values.count().
    static const std::string none;
    auto it = values.find(name);
    return it == values.end() || it->second.empty() ? none : it->second.front();
}

std::string usage() {
    std::string s =
        "Usage: stuntline-scene-tool COMMAND FILE [options]\n\n"
        "Edits a scene or template file in place; the result is checked with the game's scene\n"
        "loader before it is written (a temporary file renamed over the old one).\n\nCommands:\n";
    for (const Command& c : commands()) {
        s += "  " + std::string(c.name);
        // The names shown as repeatable must agree with the exception for repeated options in
        // parseArgs.
        for (const std::string& r : c.required) s += " --" + r + " " + (r == "points" || r == "prefix" ? "PATH..." : "VALUE");
        for (const std::string& r : c.optional) s += " [--" + r + " VALUE]";
        s += "\n      " + std::string(c.help) + "\n";
    }
    s += "\nOptions for every command:\n"
         "  --field NAME       the MeshRenderer field that is the material (default: color)\n"
         "  --catalogue FILE   the scene catalogue (default: the nearest catalogue.json above FILE)\n"
         "  --dry-run          check and report, write nothing\n"
         "--points and --prefix may be given more than once. Paths are object names from a root,\n"
         "separated by '/' (\"#K\" picks child K). Material values are JSON ([1, 0, 0], \"#3a3d44\")\n"
         "or plain text.\n";
    return s;
}

bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Values left from an earlier call are cleared. When the result is false, `out` may be partly
    // filled and should not be used.
    out = Options{};
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            plain.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        if (name == "dry-run") {
            out.dryRun = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: in "--prefix --dry-run" the prefix is
        // "--dry-run" and no dry run is requested.
        std::string v = args[++i];
        // Other names are only collected here and judged after the loop, because the command may
        // stand behind its options. A repeated --field or --catalogue keeps the last value.
        if (name == "field") out.field = v;
        else if (name == "catalogue") out.catalogue = v;
        else out.values[name].push_back(v);
    }
    if (plain.size() != 2) {
        error = plain.empty() ? "no command given" : plain.size() == 1 ? "no scene file given" : "unexpected '" + plain[2] + "'";
        return false;
    }
    out.command = plain[0];
    out.file = plain[1];
    const Command* c = findCommand(out.command);
    if (!c) {
        error = "unknown command '" + out.command + "'";
        return false;
    }
    std::set<std::string> allowed(c->required.begin(), c->required.end());
    allowed.insert(c->optional.begin(), c->optional.end());
    for (const auto& [name, vals] : out.values) {
        if (!allowed.count(name)) {
            error = out.command + " takes no --" + name;
            return false;
        }
        if (vals.size() > 1 && name != "points" && name != "prefix") {
            error = "--" + name + " given more than once";
            return false;
        }
    }
    // This is what lets the commands call values.at() and value() on required options without a
    // test of their own.
    for (const std::string& r : c->required)
        if (!out.values.count(r)) {
            error = out.command + " needs --" + r;
            return false;
        }
    if (out.field.empty()) {
        error = "--field needs a field name";
        return false;
    }
    return true;
}

int run(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        // Returns 0 on success. Refusal has to be caught first: it is a std::exception as well,
        // and the general handler would label it as unexpected content. That second handler takes,
        // for instance, the JSON library's type errors.
        return SceneFile(options, out).run();
    } catch (const Refusal& r) {
        err << "stuntline-scene-tool: " << options.file << ": " << r.what() << "\n";
    } catch (const std::exception& e) {
        err << "stuntline-scene-tool: " << options.file << ": unexpected content: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace game::scenetools
