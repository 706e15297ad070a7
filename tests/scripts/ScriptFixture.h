// SPDX-License-Identifier: MIT
// Scripted runs read back from their trace: the state at a frame, log lines, every value of
// one kind of line, and whether a dumped object was active.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/app/RunnerFixture.h"

namespace testing_app {

class ScriptTest : public RunnerFixture {
protected:
    static nlohmann::json stateAt(const RunResult& r, std::uint64_t frame) {
        for (const auto& l : r.with("state"))
            if (l["f"] == frame) return l["state"];
        throw std::runtime_error("no state at frame " + std::to_string(frame));
    }
    static bool logged(const RunResult& r, const std::string& text) {
        for (const auto& l : r.with("log"))
            if (l["log"] == text) return true;
        return false;
    }
    static std::vector<std::string> all(const RunResult& r, const char* key) {
        std::vector<std::string> out;
        for (const auto& l : r.with(key)) out.push_back(l[key].get<std::string>());
        return out;
    }
    static bool active(const nlohmann::json& state, const std::string& name) {
        const auto& o = state["objects"][name];
        return !o.is_null() && o["active"].get<bool>();
    }
};

} // namespace testing_app
