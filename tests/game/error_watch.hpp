#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace gametest {

// Fails the test on every error logged while it lives that the test did not announce with
// expectError, and on an announced error that never came. Checked when it goes, after everything
// constructed after it (a fixture's engine) is gone.
class ErrorWatch {
public:
    ErrorWatch() = default;
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;
    ~ErrorWatch() { checkErrors(); }

    // An error whose text contains `text` is expected, once or more, before the next check.
    void expectError(std::string text) { expected_.push_back({std::move(text), false}); }
    // Checks what was logged so far against what was announced, then starts afresh.
    void checkErrors() {
        for (const auto& e : capture_.entries()) {
            if (e.level != eng::log::Level::Error) continue;
            bool announced = false;
            for (auto& x : expected_)
                if (e.text.find(x.text) != std::string::npos) announced = x.seen = true;
            if (!announced) ADD_FAILURE() << "error logged that the test did not expect: " << e.text;
        }
        for (const auto& x : expected_)
            if (!x.seen) ADD_FAILURE() << "expected an error containing \"" << x.text << "\", none was logged";
        capture_.clear();
        expected_.clear();
    }

private:
    struct Expected {
        std::string text;
        bool seen;
    };
    eng::log::Capture capture_;
    std::vector<Expected> expected_;
};

}  // namespace gametest
