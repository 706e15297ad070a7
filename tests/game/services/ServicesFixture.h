// SPDX-License-Identifier: MIT
// An engine with the headless platform whose opened addresses are collected, and a holder
// object for the engagement components.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"

namespace testing_services {

// Exact in binary, so that one second of game time is exactly four frames.
inline constexpr float kFrame = 0.25f;

class ServicesFixture : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;
    std::vector<std::string> opened;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        engine.platform().onOpen = [this](std::string_view address) { opened.emplace_back(address); };
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    // A "Panel" object with the component, after one frame, so that it has been created.
    template <class T>
    T& build() {
        eng::SceneObject& panel = engine.createObject("Panel");
        T& component = panel.addComponent<T>();
        frames(1);
        return component;
    }
};

} // namespace testing_services
