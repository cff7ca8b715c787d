// Background scene loads: the scene is read on a worker thread while its progress rises by 0.3 a
// frame to 0.9; then it is switched in on the main thread.
#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
    const BuildEntry* e = findBuildEntry(name);
    if (!e) {
        log::error("Scene '", name, "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    AsyncEntry a;
    a.op = std::make_shared<AsyncLoad>();
    a.op->name_ = name;
    a.entry = e;
    a.result = std::make_shared<std::unique_ptr<PreparedScene>>();
    a.error = std::make_shared<std::string>();
    auto result = a.result;
    auto error = a.error;
    ScenePreparer prep = e->prepare;
    a.worker = std::make_shared<std::future<void>>(std::async(std::launch::async, [prep, result, error] {
        try {
            if (prep) *result = prep(*error);
            else *error = "the scene has no source";
        } catch (const std::exception& ex) {
            *error = ex.what();
        }
    }));
    asyncLoads_.push_back(std::move(a));
    return asyncLoads_.back().op;
}

void Engine::advanceAsyncLoads() {
    for (size_t i = 0; i < asyncLoads_.size();) {
        AsyncEntry& a = asyncLoads_[i];
        if (a.op->progress_ < 0.9f - 1e-6f) {
            a.op->progress_ = std::min(0.9f, a.op->progress_ + 0.3f);
            ++i;
            continue;
        }
        a.worker->wait();  // reading is done by now in practice; waiting keeps frame counts exact
        AsyncEntry done = std::move(a);
        asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
        if (*done.result) {
            switchTo(*done.entry, std::move(*done.result));
            done.op->progress_ = 1.0f;
        } else {
            log::error("Scene '", done.entry->name, "' couldn't be opened: ", *done.error);
            done.op->failed_ = true;
        }
        done.op->done_ = true;
    }
}

}  // namespace eng
