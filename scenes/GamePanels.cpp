// SPDX-License-Identifier: MIT
#include "scenes/GamePanels.h"
#include "game/Context.h"
#include "game/Names.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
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
#include "game/screens/FirstGameHint.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/PauseScreen.h"
#include "game/screens/ScorePanel.h"
#include "game/shooting/ShotFeedback.h"
#include "game/widgets/LoadingCircle.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

namespace {

struct Feedback {
    SceneObject* streak;
    SceneObject* miss;
};

// "N in a row" under the menu control, popping at each hit of the run, and the "Miss" cue's
// template, which rises a little and fades where a missed arrow left the field.
Feedback buildFeedbackTexts(eng::Engine& e, SceneObject& canvas) {
    SceneObject& streak = child(e, canvas, game::name::kStreakText);
    rect(streak, {0.5f, 1}, {0.5f, 1}, {0, -180}, {800, 100});
    text(streak, "", 72).color = {1.0f, 0.85f, 0.3f, 1};
    auto& pop = streak.addComponent<eng::Animator>();
    eng::AnimationClip popClip{"Pop", 0.3f};
    popClip.tracks.push_back({[](SceneObject& self, float t) {
        const float size = 1.0f + 0.35f * (1.0f - t) * (1.0f - t);
        self.setLocalScale({size, size, 1});
    }});
    pop.addState(popClip);
    pop.setDefaultState("Pop");
    streak.setActive(false);

    SceneObject& miss = child(e, canvas, game::name::kMissText);
    rect(miss, {0, 0}, {0.5f, 0.5f}, {}, {400, 110}); // placed by the feedback
    SceneObject& words = child(e, miss, "Words");
    rect(words, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 110});
    text(words, game::text::kMiss, 72).color = {1.0f, 0.35f, 0.3f, 1};
    auto& fade = miss.addComponent<eng::Animator>();
    eng::AnimationClip fadeClip{"Fade", game::ShotFeedback::kMissSeconds};
    // The words float up from where the cue was put, fading out over the second half.
    fadeClip.tracks.push_back({[](SceneObject& self, float t) {
        for (auto& c : self.children()) {
            if (auto* r = c->getComponent<eng::UiRect>()) r->anchoredPosition = {0, game::ShotFeedback::kMissRise * t};
            if (auto* label = c->getComponent<eng::UiText>()) label->color.a = t < 0.5f ? 1.0f : 2 * (1 - t);
        }
    }});
    fade.addState(fadeClip);
    fade.setDefaultState("Fade");
    miss.setActive(false);
    return {&streak, &miss};
}

// The first game's hint: one line on a panel in the lower middle, clear of the bow.
void buildFirstGameHint(eng::Engine& e, SceneObject& canvas) {
    const auto& a = GameAssets::get();
    SceneObject& hint = child(e, canvas, game::name::kFirstGameHint);
    rect(hint, {0.5f, 0}, {0.5f, 0}, {120, 80}, {1200, 130}).fitInParent = true;
    hint.addComponent<eng::UiImage>().sprite = a.panel;
    SceneObject& line = child(e, hint, "Line");
    rect(line, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1020, 96}); // inside the panel's rim
    auto& words = text(line, "", 52);
    hint.addComponent<game::FirstGameHint>().line = &words;
}

} // namespace

Hud buildHud(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& canvas = e.createObject(game::name::kUiCanvas);
    auto& hud = canvas.addComponent<eng::Canvas>();
    hud.referenceResolution = {1920, 1080};
    hud.arrowKeysMoveFocus = false; // they aim the bow here; Tab walks the buttons
    // The counters, Menu and Pause, and the lives stand apart across 1280 units of the play
    // area: room for a UI size of up to 150% at 16:9.
    hud.leastUnits = {1280, 720};
    stretch(canvas);
    // The HUD keeps to the play field: in a window wider or taller than 16:9 its corners are
    // those of the field's 16:9 middle, near the bow and the target, not the window's far ends.
    SceneObject& field = child(e, canvas, "PlayArea");
    stretch(field).aspect = 16.0f / 9.0f;

    SceneObject& score = child(e, field, game::name::kScoreText);
    rect(score, {0, 1}, {0, 1}, {40, -30}, {400, 80}); // clear of the Menu button in the middle
    auto& scoreText = text(score, "", 56);
    scoreText.alignment = eng::Align::Left;
    scoreText.setFormatted(N_("Score : %d"), "0");
    SceneObject& arrows = child(e, field, game::name::kArrowsText);
    rect(arrows, {0, 1}, {0, 1}, {40, -110}, {400, 80});
    auto& arrowsText = text(arrows, "", 56);
    arrowsText.alignment = eng::Align::Left;
    arrowsText.setFormatted(N_("Arrows : %d"), "10");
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
    eng::Button& menu = labelButton(e, field, game::button::kMenu, {0.5f, 1}, {0, -70}, {180, 90}, game::label::kMenu);
    // The pause for the mouse and a finger, under the menu control: beside it, it would cover the
    // flag at 16:9 and the lives in portrait. It hides and shows with the menu control (the game
    // flow hides that when a game ends).
    labelButton(e, menu.object(), game::button::kPause, {0.5f, 0}, {0, -75}, {180, 90}, game::label::kPause)
        .addListener([&e] { game::PauseScreen::pause(e); });
    SceneObject& best = child(e, field, game::name::kBestText);
    rect(best, {1, 1}, {1, 1}, {-60, -120}, {600, 70}); // under the lives
    auto& bestShown = text(best, "", 48);
    bestShown.alignment = eng::Align::Right;
    bestShown.setFormatted(game::text::kBest, "0");
    const Feedback feedback = buildFeedbackTexts(e, canvas);
    buildFirstGameHint(e, canvas);
    return {&canvas, &menu.object(), &score, &arrows, &best, feedback.streak, feedback.miss};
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
    text(ask, N_("Out of lives! Watch a video to go on?"), 52);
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
    // The back key keeps its meaning here (Ads ends the game from the offer).
    video.modalPanel = &popup.addComponent<eng::ModalPanel>();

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
        &labelButton(e, box, game::button::kVideoPromo, {0.5f, 0.5f}, {330, -215}, {240, 86}, N_("Get it"));

    eng::Button& no = labelButton(e, box, "NoThanks", {0.5f, 0}, {-220, 140}, {340, 100}, N_("No thanks"));
    no.addListener(bindWeak(ads, &game::Ads::endTheGame));
    eng::Button& yes = labelButton(e, box, "WatchNow", {0.5f, 0}, {220, 140}, {340, 100}, N_("Watch now"));
    yes.addListener(bindWeak(ads, &game::Ads::continueGamePlay));
    video.noThanks = &no;
    video.watchNow = &yes;
    yes.firstFocus = true; // the keys start on the offer itself, not on the ad beside it
}

namespace {

// Retry, Home and Rate at the bottom of the score panel's box.
void buildScoreButtons(eng::Engine& e, SceneObject& box, game::GameManager& gm, game::Ads& ads) {
    eng::Button& retry = labelButton(e, box, game::button::kRetry, {0.5f, 0}, {-250, 130}, {220, 110}, N_("Retry"));
    retry.firstFocus = true; // the keys start on another round
    retry.addListener(bindWeak(gm, [ads = eng::Handle<game::Ads>(&ads)](game::GameManager& manager) {
        if (ads) ads->exitScoreRetry();
        manager.retry();
    }));
    labelButton(e, box, game::button::kHome, {0.5f, 0}, {0, 130}, {220, 110}, N_("Home"))
        .addListener(bindWeak(gm, [ads = eng::Handle<game::Ads>(&ads)](game::GameManager& manager) {
            if (ads) ads->exitScoreMenu();
            manager.menu();
        }));
    labelButton(e, box, game::button::kScoreRateUs, {0.5f, 0}, {250, 130}, {220, 110}, N_("Rate"))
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
    text(title, N_("Game Over"), 72);
    SceneObject& previous = child(e, box, "PreviousScoreText");
    rect(previous, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {720, 80});
    auto& previousText = text(previous, "", 52);
    previousText.setFormatted(N_("Current Score : %d"), "0");
    SceneObject& best = child(e, box, "BestScoreText");
    rect(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 80});
    auto& bestText = text(best, "", 52);
    bestText.setFormatted(N_("High Score : %d"), "0");
    SceneObject& newBest = child(e, box, game::name::kNewBestText);
    rect(newBest, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -86}, {720, 70});
    auto& newBestText = text(newBest, game::text::kNewBest, 56);
    newBestText.color = {1.0f, 0.82f, 0.25f, 1};
    newBest.setActive(false);
    auto& panel = scorePanel.addComponent<game::ScorePanel>();
    panel.previousScoreText = &previousText;
    panel.bestScoreText = &bestText;
    panel.newBestText = &newBestText;
    panel.newBestSFX = a.newBest;
    addPanelAnimator(scorePanel);

    buildScoreButtons(e, box, gm, ads);
    buildPromoButton(e, scorePanel, box);
    gm.blackTransparentBG = &dark;
    scorePanel.setActive(false);
    return scorePanel;
}

} // namespace scenes
