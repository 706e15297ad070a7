// SPDX-License-Identifier: MIT
#include "scenes/RateUsPanel.h"

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/ui/Button.h"
#include "game/Names.h"
#include "game/services/SendMail.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

// Puts a titled box with two round buttons and a text button under the canvas, and binds each
// press to a method of the one SendMail component on the panel itself.
eng::SceneObject& buildRateUsPanel(eng::Engine& e, eng::SceneObject& canvas) {
    const auto& a = GameAssets::get();
    eng::SceneObject& p = titledPanel(e, canvas, "RateUsPanel", {900, 640}, N_("Enjoying the game?"));
    // titledPanel returns the full-screen root, so the box is found by the name given there;
    // without that name this would dereference null.
    eng::SceneObject& box = *p.findChild("Box");
    auto& mail = p.addComponent<game::SendMail>();
    iconButton(e, box, game::button::kFeedback, {0.5f, 0.5f}, {-170, -20}, 180, a.iconMail)
        .addListener(eng::bindWeak(mail, &game::SendMail::emailUs));
    iconButton(e, box, game::button::kStore, {0.5f, 0.5f}, {170, -20}, 180, a.iconStar)
        .addListener(eng::bindWeak(mail, &game::SendMail::giveStar));
    labelButton(e, box, game::button::kCloseRateUs, {0.5f, 0}, {0, 110}, {300, 100}, N_("Later"))
        .addListener(eng::bindWeak(mail, &game::SendMail::hidePanel));
    addPanelAnimator(p);
    p.setActive(false);
    return p;
}

} // namespace scenes
