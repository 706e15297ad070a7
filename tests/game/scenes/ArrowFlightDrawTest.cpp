// SPDX-License-Identifier: MIT
// A full-pull shot in the real game scene, drawn at common display rates: in every frame of
// its flight the arrow is drawn as one rigid thing, its shaft along the way its tip is going
// and as long as it lies on the bow, whatever part of a physics step the frame falls in.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteDisplay.h"
#include "game/Names.h"
#include "scenes/Scenes.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using eng::Vec3;

const std::filesystem::path kSourceAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";

// The drawn shaft of one frame, in output pixels (SDL's y down).
struct DrawnArrow {
    float tipX = 0, tipY = 0; // where the head's pivot was drawn
    float pointing = 0;       // the way the shaft points, nock to tip, in degrees
    float length = 0;         // the shaft's drawn length
};

DrawnArrow drawnArrow(const RenderWorld& w, const eng::SceneObject& arrow) {
    const auto* shaft = arrow.findChild("Shaft")->getComponent<eng::SpriteDisplay>();
    const auto* head = arrow.findChild(game::name::kArrowHead)->getComponent<eng::SpriteDisplay>();
    const auto s = w.renderer->drawnPlacement(*shaft, w.engine);
    const auto h = w.renderer->drawnPlacement(*head, w.engine);
    // The shaft is the sprite's up axis, a quarter turn on from its x axis (at `degrees`
    // counter-clockwise in the world); on the output, whose y runs down, turns go the other way.
    DrawnArrow d;
    d.tipX = h.dst.x + h.center.x;
    d.tipY = h.dst.y + h.center.y;
    d.pointing = -(s.degrees + 90);
    d.length = s.dst.h;
    return d;
}

// The difference of two directions in degrees, -180..180.
float turnBetween(float a, float b) {
    const float d = std::remainder(a - b, 360.0f);
    return std::abs(d);
}

class ArrowFlightDraw : public ::testing::TestWithParam<int> {};

TEST_P(ArrowFlightDraw, TheShaftFollowsItsTipAtItsOwnLength) {
    const int fps = GetParam();
    const float dt = 1.0f / static_cast<float>(fps);
    RenderWorld w(1280, 720, 0, 0, kSourceAssets);
    scenes::registerScenes(w.engine);
    w.engine.loadScene(game::kGameScene);
    const auto frame = [&] {
        w.engine.runFrame(dt);
        SDL_RenderFlush(w.sdl);
    };
    frame();

    // Pressed behind the string and dragged well past the clamp box: a full pull.
    const eng::Camera* camera = w.engine.mainCamera();
    ASSERT_NE(camera, nullptr);
    const auto screenOf = [&](Vec3 p) { return camera->worldToScreen(p).xy(); };
    w.engine.queueInput({eng::InputEvent::Kind::MouseDown, screenOf({-7.0f, -1.55f, 0})});
    frame();
    for (int i = 1; i <= 12; ++i) {
        w.engine.queueInput({eng::InputEvent::Kind::MouseMove, screenOf({-7.0f - 0.15f * i, -1.75f, 0})});
        frame();
    }
    const eng::SceneObject* nocked = w.engine.find("Arrow");
    ASSERT_NE(nocked, nullptr);
    const float atRest = drawnArrow(w, *nocked).length;
    ASSERT_GT(atRest, 20.0f);

    w.engine.queueInput({eng::InputEvent::Kind::MouseUp, screenOf({-8.8f, -1.75f, 0})});
    std::vector<DrawnArrow> flight;
    for (int i = 0; i < fps * 3; ++i) {
        frame();
        const eng::SceneObject* arrow = w.engine.find("Arrow");
        if (!arrow || arrow != nocked) break;
        const DrawnArrow d = drawnArrow(w, *arrow);
        // Struck and pinned, or not yet off: its flight is the frames its tip moves.
        if (!flight.empty() && std::hypot(d.tipX - flight.back().tipX, d.tipY - flight.back().tipY) < 0.5f) {
            if (flight.size() > 1) break;
            flight.clear();
        }
        flight.push_back(d);
    }
    ASSERT_GE(flight.size(), static_cast<std::size_t>(fps / 4)) << "the arrow did not fly";

    for (std::size_t i = 1; i + 1 < flight.size(); ++i) {
        const DrawnArrow& d = flight[i];
        const float travel =
            std::atan2(flight[i + 1].tipY - flight[i - 1].tipY, flight[i + 1].tipX - flight[i - 1].tipX) *
            eng::kRadToDeg;
        EXPECT_LE(turnBetween(d.pointing, travel), 3.0f)
            << "frame " << i << " of " << flight.size() << ": drawn at " << d.pointing << "°, going " << travel << "°";
        EXPECT_NEAR(d.length, atRest, atRest * 0.03f) << "frame " << i << " of " << flight.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ArrowFlightDraw, ::testing::Values(30, 60, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

} // namespace
} // namespace rendertest
