// SPDX-License-Identifier: MIT
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiText.h"
#include "game/ads/RewardVideoAds.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/screens/Ads.h"
#include "game/services/FacebookEvent.h"
#include "game/shooting/ShotFeedback.h"
#include "scenes/GameAssets.h"
#include "scenes/GamePanels.h"
#include "scenes/PlayField.h"
#include "scenes/RateUsPanel.h"
#include "scenes/SceneParts.h"
#include "scenes/Scenes.h"

namespace scenes {

namespace {

// The links the game flow and the menu logic keep to the screens around the play field.
void wireManagers(const Hud& hud, eng::SceneObject& scorePanel, eng::SceneObject& rateUs, game::GameManager& gm,
                  game::Ads& ads) {
    ads.bubblePop = GameAssets::get().click;
    ads.gameOverPanel = &scorePanel;
    ads.rateUsPanel = &rateUs;
    gm.menuButton = hud.menuButton;
    gm.arrowText = hud.arrowsText;
    gm.scoreText = hud.scoreText;
    gm.bestText = hud.bestText;
    gm.streakText = hud.streakText;
    gm.scorePanel = &scorePanel;
    gm.rateUsPanel = &rateUs;
    hud.menuButton->getComponent<eng::Button>()->addListener(eng::bindWeak(gm, &game::GameManager::menu));
}

} // namespace

void buildGameScene(eng::Engine& e) {
    const auto& a = GameAssets::get();
    // The catalogue manager lives from the start page on; one made here (first, so the popup
    // finds it when created) serves a run that starts in the game, and stays unused otherwise.
    e.createObject("CrossPromotionAds").addComponent<game::CrossPromotionAds>();
    // The reminder and push messages, for a run that starts in the game (the start page's win otherwise).
    buildLastingServices(e);
    game::ShotFeedback& feedback = buildPlayField(e);
    const Hud hud = buildHud(e);
    feedback.canvas = hud.canvas;
    feedback.bestText = hud.bestText->getComponent<eng::UiText>();
    feedback.streakText = hud.streakText->getComponent<eng::UiText>();
    feedback.missTemplate = hud.missText;
    feedback.missSFX = a.miss;

    eng::SceneObject& managers = e.createObject("GameManager");
    managers.addComponent<game::DataManager>();
    auto& gm = managers.addComponent<game::GameManager>();
    gm.activeSprite = a.lifeHeld;
    gm.inactiveLifeSprite = a.lifeLost;
    auto& ads = managers.addComponent<game::Ads>();
    managers.addComponent<game::RewardVideoAds>();

    buildVideoPopup(e, *hud.canvas, ads);
    eng::SceneObject& scorePanel = buildScorePanel(e, *hud.canvas, gm, ads);
    eng::SceneObject& rateUs = buildRateUsPanel(e, *hud.canvas);
    wireManagers(hud, scorePanel, rateUs, gm, ads);
    // App-event analytics: an activation now and at each resume.
    e.createObject("FacebookEvent").addComponent<game::FacebookEvent>();
    buildPauseScreen(e);
}

} // namespace scenes
