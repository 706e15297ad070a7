// SPDX-License-Identifier: MIT
// Headless runs for the runner tests: a fresh data directory per test, a script given as text,
// and the trace read back as JSON lines.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Script.h"
#include "engine/core/Log.h"

#include "tests/support/TempDir.h"

namespace testing_app {

using testing_support::TempDir;

struct RunResult {
    int exitCode = -1;
    std::uint64_t frames = 0;
    app::RunSettings settings;
    std::string text;                  // the trace as written
    std::vector<std::string> raw;      // its lines
    std::vector<nlohmann::json> lines; // the same, parsed

    // Lines that have `key` (e.g. "state", "log", "scene").
    std::vector<nlohmann::json> with(const char* key) const {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l.contains(key)) out.push_back(l);
        return out;
    }
    bool hasLog(std::uint64_t frame, const std::string& text) const {
        for (const auto& l : with("log"))
            if (l["f"] == frame && l["log"] == text) return true;
        return false;
    }
};

class RunnerFixture : public ::testing::Test {
protected:
    // With ARCHERY_KEEP_TRACES=DIR, every trace a test makes is also written to DIR (one file a
    // run, named after the test), so two builds' traces can be compared byte for byte.
    static void keepTrace(const std::string& text) {
        const char* dir = std::getenv("ARCHERY_KEEP_TRACES");
        if (!dir || !*dir) return;
        static int runs = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        std::ofstream(std::filesystem::path(dir) / (name + "." + std::to_string(++runs) + ".trace"), std::ios::binary)
            << text;
    }

    TempDir dataDir;
    app::Options options;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        options.mode = app::Options::Mode::Headless;
        options.dataDir = dataDir.path().string();
    }

    RunResult run(const std::string& script, app::HeadlessRunner::SceneRegistration scenes = &scenes::registerScenes) {
        std::istringstream in(script);
        std::ostringstream trace;
        app::HeadlessRunner runner(options, app::parseScript(in, "s.txt"), &trace, std::move(scenes));
        RunResult r;
        r.exitCode = runner.run();
        r.frames = runner.framesRun();
        r.settings = runner.runSettings();
        r.text = trace.str();
        keepTrace(r.text);
        std::istringstream lines(r.text);
        for (std::string line; std::getline(lines, line);) {
            r.raw.push_back(line);
            r.lines.push_back(nlohmann::json::parse(line));
        }
        return r;
    }
};

} // namespace testing_app
