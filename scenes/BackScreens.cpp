// SPDX-License-Identifier: MIT
// The two screens that lead back to the start page: how to play and the score screen.
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/screens/ControlsHint.h"
#include "game/screens/Events.h"
#include "game/screens/ScorePanel.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"
#include "scenes/Scenes.h"

namespace scenes {

namespace {

// Camera and background, the navigation object, a canvas with a titled panel (returned),
// the back control (the back key presses it) and the pause screen.
SceneObject& buildBackScreen(eng::Engine& e, const char* canvasName, const char* boxName, eng::Vec2 size,
                             const char* title) {
    const auto& a = GameAssets::get();
    buildCameraAndBackground(e);
    game::Events& events = buildEvents(e);
    SceneObject& canvas = eng::ui::canvas(e, canvasName);
    // The box stands clear of the Back button in the corner only with the whole reference's room.
    canvas.getComponent<eng::Canvas>()->leastUnits = {1920, 1080};
    SceneObject& box = child(e, canvas, boxName);
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size).fitInParent = true;
    eng::ui::image(box, a.panel);
    SceneObject& heading = child(e, box, "Title");
    rect(heading, {0.5f, 1}, {0.5f, 1}, {0, -45}, {size.x * 0.8f, 110});
    text(heading, title, 80);
    eng::Button& back = iconButton(e, canvas, game::button::kBack, {0, 1}, {110, -110}, 150, a.iconBack);
    back.addListener(eng::bindWeak(events, &game::Events::loadMenu));
    // The back key goes back as the control does.
    canvas.getComponent<eng::Canvas>()->onBack = pressedByBack(back);
    buildPauseScreen(e);
    return box;
}

} // namespace

void buildHowToPlay(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& box = buildBackScreen(e, "HowToPlayCanvas", "Box", {1500, 860}, N_("How to play"));

    // Text is not wrapped: each step's words are two short lines.
    const struct {
        const char* name;
        const eng::SpriteRef* picture;
        float x;
        const char* lines[2];
    } steps[] = {
        {"StepAim",
         &a.howtoDrag,
         -340,
         {N_("Press on the string and drag back"), N_("to aim and pull. Let go to shoot!")}},
        {"StepScore",
         &a.howtoTarget,
         340,
         {N_("The centre scores 50 and gives"), N_("two arrows. A miss costs a life.")}},
    };
    for (const auto& s : steps) {
        SceneObject& picture = child(e, box, s.name);
        rect(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {s.x, 60}, {620, 349});
        eng::ui::image(picture, *s.picture);
        eng::UiText* lines[2] = {};
        for (int line = 0; line < 2; ++line) {
            SceneObject& words = child(e, box, std::string(s.name) + "Text" + std::to_string(line + 1));
            rect(words, {0.5f, 0.5f}, {0.5f, 0.5f}, {s.x, -205.0f - 60.0f * static_cast<float>(line)},
                 {600, 60}); // within the inner frame
            lines[line] = &text(words, s.lines[line], 40);
        }
        // The aiming step names the controls of what the player last played with.
        if (std::string_view(s.name) == "StepAim") {
            auto& hint = picture.addComponent<game::ControlsHint>();
            hint.firstLine = lines[0];
            hint.secondLine = lines[1];
        }
    }
}

void buildScoreScene(eng::Engine& e) {
    SceneObject& box = buildBackScreen(e, "ScoreCanvas", "ScoreBox", {1000, 640}, N_("Scores"));
    SceneObject& previous = child(e, box, "PreviousScoreText");
    rect(previous, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {800, 90});
    auto& previousText = text(previous, "", 56);
    previousText.setFormatted(N_("Current Score : %d"), "0");
    SceneObject& best = child(e, box, "BestScoreText");
    rect(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {800, 90});
    auto& bestText = text(best, "", 56);
    bestText.setFormatted(N_("High Score : %d"), "0");
    auto& scores = box.addComponent<game::ScorePanel>();
    scores.previousScoreText = &previousText;
    scores.bestScoreText = &bestText;
}

} // namespace scenes
