#include "scenes/GamePanels.h"
#include "game/Context.h"
#include "game/Names.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoPlayer.h"
#include "game/play/GameManager.h"
#include "game/promotion/StreamVideo.h"
#include "game/screens/Ads.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/ScorePanel.h"
#include "game/widgets/LoadingCircle.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

Hud buildHud(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& canvas = e.createObject(game::name::kUiCanvas);
    auto& hud = canvas.addComponent<eng::Canvas>();
    hud.referenceResolution = {1920, 1080};
    hud.arrowKeysMoveFocus = false; // they aim the bow here; Tab walks the buttons
    stretch(canvas);
    // The HUD keeps to the play field: in a window wider or taller than 16:9 its corners are
    // those of the field's 16:9 middle, near the bow and the target, not the window's far ends.
    SceneObject& field = child(e, canvas, "PlayArea");
    stretch(field).aspect = 16.0f / 9.0f;

    SceneObject& score = child(e, field, game::name::kScoreText);
    rect(score, {0, 1}, {0, 1}, {40, -30}, {400, 80}); // clear of the Menu button in the middle
    text(score, "Score : 0", 56).alignment = eng::Align::Left;
    SceneObject& arrows = child(e, field, game::name::kArrowsText);
    rect(arrows, {0, 1}, {0, 1}, {40, -110}, {400, 80});
    text(arrows, "Arrows : 10", 56).alignment = eng::Align::Left;
    // The lives in a row from the right corner, Life1 leftmost: the ones shown close up to the
    // right, so the one heart left after a revive stands in the corner.
    SceneObject& lives = child(e, field, "Lives");
    rect(lives, {1, 1}, {1, 1}, {-60, -30}, {280, 80});
    auto& row = lives.addComponent<eng::GridLayout>();
    row.cellSize = {80, 80};
    row.spacing = {20, 0};
    row.constraint = eng::GridLayout::Constraint::FixedRowCount;
    row.startCorner = eng::GridLayout::Corner::UpperRight;
    const char* const lifeNames[] = {game::name::kLife1, game::name::kLife2, game::name::kLife3};
    for (int i = 3; i >= 1; --i) {
        SceneObject& life = child(e, lives, lifeNames[i - 1]);
        rect(life, {1, 1}, {1, 1}, {}, {80, 80});
        life.addComponent<eng::UiImage>().sprite = a.lifeHeld;
    }
    eng::Button& menu = labelButton(e, field, game::button::kMenu, {0.5f, 1}, {0, -70}, {180, 90}, "Menu");
    return {&canvas, &menu.object(), &score, &arrows};
}

namespace {

// The popup's video with its frame, the offer's words and the loading indicator.
void buildPopupVideo(eng::Engine& e, SceneObject& box, game::StreamVideo& video) {
    const auto& a = GameAssets::get();
    SceneObject& screen = child(e, box, "VideoImage");
    rect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {800, 450});
    video.rawImage = &screen.addComponent<eng::RawImage>();
    SceneObject& mask = child(e, box, "MaskImage");
    rect(mask, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {860, 484});
    video.maskImage = &eng::ui::image(mask, a.videoFrame);
    // The offer's words go with the mask, which hides with the popup (the popup's own images
    // are only disabled, their objects stay active).
    SceneObject& ask = child(e, mask, "Offer");
    rect(ask, {0.5f, 1}, {0.5f, 0}, {0, 20}, {880, 90}); // within the popup's inner frame
    text(ask, "Out of lives! Watch a video to go on?", 52);
    SceneObject& spinner = child(e, box, "LoadingIndicator");
    rect(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {140, 140});
    video.loadingIndicatorImage = &eng::ui::image(spinner, a.spinner);
    spinner.addComponent<game::LoadingCircle>();
}

} // namespace

void buildVideoPopup(eng::Engine& e, SceneObject& canvas, game::Ads& ads) {
    const auto& a = GameAssets::get();
    SceneObject& popup = child(e, canvas, "VideoPopup");
    stretch(popup);
    auto& player = popup.addComponent<eng::VideoPlayer>();
    player.clip = a.promoClip;
    auto& video = popup.addComponent<game::StreamVideo>();
    video.defaultVideoToPlay = a.promoClip;
    video.defaultTitle = eng::settingOr(e.settings(), "promo.default_title", std::string("Balloon Archer"));
    video.defaultPackage =
        eng::settingOr(e.settings(), "promo.default_package", std::string("io.github.balloonarcher"));
    video.watchVideoCanvas = &canvas;
    video.watchVideoPanelImage = &eng::ui::image(popup, a.darkOverlay);

    SceneObject& box = child(e, popup, "WatchVideoPopupImage");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1150, 960}).fitInParent = true;
    video.watchVideoPopupImage = &eng::ui::image(box, a.panel);
    buildPopupVideo(e, box, video);

    SceneObject& title = child(e, box, "GameTitle");
    // The promoted game's row between the video and the offer's answers, apart from both: the
    // store button stands well clear of "Watch now" below it.
    rect(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {-130, -215}, {640, 80});
    video.gameTitle = &text(title, "", 44);
    video.videoPromoButton =
        &labelButton(e, box, game::button::kVideoPromo, {0.5f, 0.5f}, {330, -215}, {240, 86}, "Get it");

    eng::Button& no = labelButton(e, box, "NoThanks", {0.5f, 0}, {-220, 140}, {340, 100}, "No thanks");
    no.addListener(bindWeak(ads, &game::Ads::endTheGame));
    eng::Button& yes = labelButton(e, box, "WatchNow", {0.5f, 0}, {220, 140}, {340, 100}, "Watch now");
    yes.addListener(bindWeak(ads, &game::Ads::continueGamePlay));
    video.noThanks = &no;
    video.watchNow = &yes;
    yes.firstFocus = true; // the keys start on the offer itself, not on the ad beside it
}

namespace {

// Retry, Home and Rate at the bottom of the score panel's box.
void buildScoreButtons(eng::Engine& e, SceneObject& box, game::GameManager& gm, game::Ads& ads) {
    eng::Button& retry = labelButton(e, box, game::button::kRetry, {0.5f, 0}, {-250, 130}, {220, 110}, "Retry");
    retry.firstFocus = true; // the keys start on another round
    retry.addListener(bindWeak(gm, [ads = eng::Handle<game::Ads>(&ads)](game::GameManager& manager) {
        if (ads) ads->exitScoreRetry();
        manager.retry();
    }));
    labelButton(e, box, game::button::kHome, {0.5f, 0}, {0, 130}, {220, 110}, "Home")
        .addListener(bindWeak(gm, [ads = eng::Handle<game::Ads>(&ads)](game::GameManager& manager) {
            if (ads) ads->exitScoreMenu();
            manager.menu();
        }));
    labelButton(e, box, game::button::kScoreRateUs, {0.5f, 0}, {250, 130}, {220, 110}, "Rate")
        .addListener(bindWeak(gm, &game::GameManager::showRateUs));
}

// The panel's promotion button opens the store page of the game the popup promotes.
void buildPromoButton(eng::Engine& e, SceneObject& scorePanel, SceneObject& box) {
    const auto& a = GameAssets::get();
    auto& gameOver = scorePanel.addComponent<game::GameOverPanel>();
    eng::Button& promo =
        eng::ui::button(e, box, game::button::kPromoAd, {1, 1}, {-120, -115}, {110, 110}, a.roundButton, "");
    SceneObject& promoIcon = child(e, promo.object(), "PromoAdImage");
    rect(promoIcon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72});
    gameOver.promoAdButton = &promo;
    gameOver.promoAdImage = &eng::ui::image(promoIcon, a.iconPlay);
    promo.addListener([&e] {
        const auto* video = game::context(e).streamVideo.get();
        if (auto* store = video ? video->videoPromoButton.get() : nullptr) store->click();
    });
}

} // namespace

SceneObject& buildScorePanel(eng::Engine& e, SceneObject& canvas, game::GameManager& gm, game::Ads& ads) {
    const auto& a = GameAssets::get();
    SceneObject& scorePanel = child(e, canvas, "ScorePanel");
    stretch(scorePanel);
    // Its shade keeps the play screen out of reach; the back key keeps its meaning (Ads).
    scorePanel.addComponent<eng::ModalPanel>();
    // The dark see-through background lies behind the panel and goes with it.
    SceneObject& dark = child(e, scorePanel, "BlackTransferentBG");
    stretch(dark);
    dark.addComponent<eng::UiImage>().sprite = a.darkOverlay;
    SceneObject& box = child(e, scorePanel, "PanelBox");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 640}).fitInParent = true;
    box.addComponent<eng::UiImage>().sprite = a.panel;
    SceneObject& title = child(e, box, "Title");
    rect(title, {0.5f, 1}, {0.5f, 1}, {0, -40}, {540, 100}); // clear of the promotion button
    text(title, "Game Over", 72);
    SceneObject& previous = child(e, box, "PreviousScoreText");
    rect(previous, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {720, 80});
    auto& previousText = text(previous, "Current Score : 0", 52);
    SceneObject& best = child(e, box, "BestScoreText");
    rect(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 80});
    auto& bestText = text(best, "High Score : 0", 52);
    auto& panel = scorePanel.addComponent<game::ScorePanel>();
    panel.previousScoreText = &previousText;
    panel.bestScoreText = &bestText;
    addPanelAnimator(scorePanel);

    buildScoreButtons(e, box, gm, ads);
    buildPromoButton(e, scorePanel, box);
    gm.blackTransparentBG = &dark;
    scorePanel.setActive(false);
    return scorePanel;
}

} // namespace scenes
