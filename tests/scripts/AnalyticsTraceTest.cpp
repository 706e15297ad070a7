// SPDX-License-Identifier: MIT
// Analytics calls in a headless run: one trace line each, in the frame of the call, with the
// fields in a fixed order and the parameters in the order given; the activation of the screen's
// FacebookEvent comes a frame after its creation and again at each resume. The headless layer
// writes no file, even with collection on.
#include "tests/app/RunnerFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "game/services/FacebookEvent.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/AppEvents.h"

namespace testing_app {
namespace {

constexpr int kAnalyticsScene = 9;

// Makes the calls no control is bound to, in its first-enabled step.
class CallProbe : public eng::ComponentOf<CallProbe> {
public:
    void onFirstEnabled() override {
        auto& events = *object().getComponent<game::FacebookEvent>();
        events.purchaseEvent(1.99f, "USD", "arrows.10");
        events.logTestingAppEvent("yes", "12/24/2026 7:45:12 AM", 2.5);
        sdk::AppEvents::LogAppEvent(engine(), "Shot", std::nullopt, {{"z", "1"}, {"a", "2"}});
    }
};

class AnalyticsTraceTest : public RunnerFixture {
protected:
    static std::vector<std::string> analyticsLines(const RunResult& r) {
        std::vector<std::string> out;
        for (const auto& line : r.raw)
            if (line.find("\"analytics\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(AnalyticsTraceTest, EachCallIsOneLineWithItsFieldsAndParametersInOrder) {
    options.scene = std::to_string(kAnalyticsScene);
    options.frames = 6;
    const RunResult r = run("3 app pause\n5 app resume\n", [](eng::Engine& engine) {
        sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine, true);
        engine.registerScene(kAnalyticsScene, "Analytics", [](eng::Engine& e) {
            eng::SceneObject& o = e.createObject("FacebookEvent");
            o.addComponent<game::FacebookEvent>();
            o.addComponent<CallProbe>();
        });
    });
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> expected = {
        R"({"f":1,"analytics":{"call":"purchase","amount":1.99,"currency":"USD","params":{"arrows.10":"arrows.10"}}})",
        R"({"f":1,"analytics":{"call":"event","name":"TestingAppEvent","value":2.5,"params":{"TestEvent":"yes","Time":"12/24/2026 7:45:12 AM"}}})",
        R"({"f":1,"analytics":{"call":"event","name":"Shot","value":null,"params":{"z":"1","a":"2"}}})",
        R"({"f":2,"analytics":{"call":"activate"}})",
        R"({"f":5,"analytics":{"call":"activate"}})",
    };
    EXPECT_EQ(analyticsLines(r), expected);
    EXPECT_FALSE(std::filesystem::exists(dataDir.path() / "analytics")) << "the headless layer writes no file";
}

TEST_F(AnalyticsTraceTest, TheStartPageAndTheGameActivateWhenTheyOpen) {
    options.frames = 120;
    options.scene = "0";
    // The start page's loading canvas lifts before the play button takes clicks.
    const RunResult r = run("70 click PlayButton\n");
    std::uint64_t gameOpened = 0;
    for (const auto& l : r.with("scene"))
        if (l["scene"] == 1) gameOpened = l["f"];
    ASSERT_GT(gameOpened, 70u) << "the game opened";
    const std::vector<std::string> expected = {
        R"({"f":2,"analytics":{"call":"activate"}})", // the start page's, once the layer is up
        // The game's, at once: the layer is up.
        R"({"f":)" + std::to_string(gameOpened) + R"(,"analytics":{"call":"activate"}})",
    };
    EXPECT_EQ(analyticsLines(r), expected);
}

} // namespace
} // namespace testing_app
