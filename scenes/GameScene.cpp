#include "scenes/GameScene.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineDrawing.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoPlayer.h"
#include "game/ads/RewardVideoAds.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/StreamVideo.h"
#include "game/screens/Ads.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/ScorePanel.h"
#include "game/services/SendMail.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/BowRope.h"
#include "game/shooting/DirectionManager.h"
#include "game/shooting/GameEffect.h"
#include "game/shooting/MovePendulum.h"
#include "game/shooting/MoveupScore.h"
#include "game/shooting/Target.h"
#include "game/widgets/LoadingCircle.h"
#include "scenes/GameAssets.h"
#include "scenes/MenuScenes.h"
#include "scenes/SceneParts.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using eng::ui::child;
using eng::ui::rect;
using eng::ui::stretch;
using eng::ui::text;

namespace {

// Layout of the play field (world units; the camera shows 10 units of height).
constexpr Vec3 kBowPosition{-6.5f, -1.5f, 0};
constexpr float kStringX = -0.2f;       // the string's rest line, bow local
constexpr float kArrowLength = 1.6f;    // nock to tip
constexpr float kMaxPull = 0.8f;        // clamp box length along the shaft
constexpr float kClickLimitX = -4.0f;   // touches right of this neither aim nor launch
constexpr float kArrowMass = 1.25f;     // a full pull (1600 N over 0.02 s) flies at about 25 m/s

constexpr float kRingHalfHeights[] = {0.2f, 0.45f, 0.7f, 0.95f, 1.2f}; // 50, 40, 30, 20, 10
constexpr const char* kRingNames[] = {"50Point-Collider", "40Point-Collider", "30Point-Collider",
                                      "20Point-Collider", "10Point-Collider"};
constexpr float kFaceDepth = 0.15f;

void buildCamera(eng::Engine& e) {
    buildCameraAndBackground(e);

    SceneObject& flag = e.createObject("Flag");
    flag.setPosition({2.4f, 5.0f, 0});
    show(flag, GameAssets::get().flag, -50);
    auto& swing = flag.addComponent<game::MovePendulum>();
    swing.speed = 1.5f;
    swing.angle = 12;
}

struct EffectTemplates {
    SceneObject* scoreUp;
    SceneObject* arrowUp;
};

// An effect's animation: "Show" pops it in and, near its end, switches itself off through
// GameEffect.Hide; with the bool "Show" false it fades away in "Hidden".
void addEffectAnimator(SceneObject& effect, float popFrom) {
    effect.addComponent<game::GameEffect>();
    auto& animator = effect.addComponent<eng::Animator>();
    eng::AnimationClip showClip{"Show", 0.8f};
    showClip.tracks.push_back({[popFrom](SceneObject& self, float t) {
        const float grow = std::min(1.0f, t * 4);
        const float s = popFrom + (1.0f - popFrom) * grow;
        self.setLocalScale({s, s, 1});
    }});
    showClip.events.push_back({0.8f, [](SceneObject& self) {
                                   if (auto* fx = self.getComponent<game::GameEffect>()) fx->Hide();
                               }});
    eng::AnimationClip hidden{"Hidden", 0.2f};
    hidden.tracks.push_back({[](SceneObject& self, float t) {
        if (auto* d = self.getComponent<eng::SpriteDisplay>()) d->color.a = 1.0f - t;
    }});
    animator.addState(showClip);
    animator.addState(hidden);
    animator.setDefaultState("Show");
    animator.setBool("Show", true);
    animator.addTransition({"Show", "Hidden", "Show", false});
}

EffectTemplates buildEffects(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& scoreUp = e.createObject("ScoreUpEffect");
    show(scoreUp, a.plus10, 40);
    scoreUp.addComponent<game::MoveupScore>();
    addEffectAnimator(scoreUp, 0.6f);
    scoreUp.setActive(false);

    SceneObject& arrowUp = e.createObject("ArrowUpEffect");
    show(arrowUp, a.plusArrows, 40);
    addEffectAnimator(arrowUp, 0.8f);
    arrowUp.setActive(false);

    e.createObject("PlusArrowEffect").setPosition({-6.6f, 2.6f, 0});
    return {&scoreUp, &arrowUp};
}

// The arrow lying on the bow in its rest pose: inactive, a copy is made for every shot.
SceneObject& buildArrowTemplate(eng::Engine& e, SceneObject& bow, const EffectTemplates& effects) {
    const auto& a = GameAssets::get();
    SceneObject& arrow = child(e, bow, "ArrowTemplate", {kStringX + kArrowLength, 0, 0});
    // The arrow's up axis is its shaft, pointing at the tip: 270 degrees faces the target.
    arrow.setLocalEulerAngles({0, 0, 270});
    arrow.setTag("Arrow");

    auto& body = arrow.addComponent<eng::Body>();
    body.type = eng::BodyType::Kinematic;
    body.mass = kArrowMass;
    body.bullet = true;
    body.fixedRotation = true;
    arrow.addComponent<game::Arrow>();
    arrow.addComponent<game::DirectionManager>();

    SceneObject& shaft = child(e, arrow, "Shaft");
    show(shaft, a.arrowShaft, 10);
    SceneObject& low = child(e, arrow, "ArrowLowPoint", {0, -kArrowLength, 0});
    SceneObject& trail = child(e, low, "trail");
    show(trail, a.arrowTrail, 9).color = {1, 1, 1, 0.5f};
    trail.setActive(false);
    SceneObject& headLook = child(e, arrow, "ArrowHead");
    show(headLook, a.arrowHead, 11);

    SceneObject& tip = child(e, arrow, "Tip");
    auto& tipCollider = tip.addComponent<eng::CircleCollider>();
    tipCollider.radius = 0.06f;
    auto& head = tip.addComponent<game::ArrowHead>();
    head.arrowImpactSFX = a.impact;
    head.plus50Sprite = a.plus50;
    head.plus40Sprite = a.plus40;
    head.plus30Sprite = a.plus30;
    head.plus20Sprite = a.plus20;
    head.plus10Sprite = a.plus10;
    head.ScoreUpObject = effects.scoreUp;
    head.ArrowUpObject = effects.arrowUp;

    // Idle until struck; "Hide" fades the arrow out and ends the shot.
    auto& animator = arrow.addComponent<eng::Animator>();
    animator.addState({"Idle", 1.0f, true});
    eng::AnimationClip hide{"Hide", 0.6f};
    hide.tracks.push_back({[](SceneObject& self, float t) {
        const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        for (auto& c : self.children())
            if (auto* d = c->getComponent<eng::SpriteDisplay>()) d->color.a = alpha;
    }});
    hide.events.push_back({0.6f, [](SceneObject& self) {
                               if (auto* arrowComp = self.getComponent<game::Arrow>()) arrowComp->DestroyArrow();
                           }});
    animator.addState(hide);
    animator.setDefaultState("Idle");
    animator.addTransition({"", "Hide", "Hide"});

    arrow.setActive(false);
    return arrow;
}

SceneObject& buildBow(eng::Engine& e, const EffectTemplates& effects) {
    const auto& a = GameAssets::get();
    SceneObject& bow = e.createObject("Bow");
    bow.setPosition(kBowPosition);
    show(bow, a.bow, 5);
    child(e, bow, "BowTopPoint", {kStringX, 1.2f, 0});
    child(e, bow, "BowBottomPoint", {kStringX, -1.2f, 0});

    SceneObject& rope = child(e, bow, "Rope", {kStringX, 0, 0});
    for (const char* name : {"Rope1", "Rope2"}) {
        auto& line = child(e, rope, name).addComponent<eng::LineDrawing>();
        line.sortingOrder = 6;
    }
    auto& string = rope.addComponent<game::BowRope>();
    string.color = {0.96f, 0.93f, 0.85f, 1};
    string.width = {0.03f, 0.03f};

    SceneObject& clamps = child(e, bow, "ArrowClampPoints");
    child(e, clamps, "RightClampPoint", {kStringX + kArrowLength, 0, 0});
    child(e, clamps, "LeftClampPoint", {kStringX + kArrowLength - kMaxPull, 0, 0});

    SceneObject& arrowTemplate = buildArrowTemplate(e, bow, effects);
    auto& controller = bow.addComponent<game::BowController>();
    controller.bowArrowTemplate = &arrowTemplate;
    controller.arrowSwooshSFX = a.swoosh;
    return bow;
}

void buildTarget(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& target = e.createObject("Target");
    target.setPosition({5, 0, 0});
    target.addComponent<game::Target>();

    const eng::SpriteRef ringSprites[] = {a.ring50, a.ring40, a.ring30, a.ring20, a.ring10};
    for (int i = 0; i < 5; ++i) {
        SceneObject& ring = child(e, target, kRingNames[i]);
        ring.setTag("TargetCollider");
        show(ring, ringSprites[i], 20 - i);
        const float inner = i == 0 ? 0 : kRingHalfHeights[i - 1];
        const float outer = kRingHalfHeights[i];
        // The centre ring is one box; every other ring is a band above and one below it.
        for (float side : {1.0f, -1.0f}) {
            auto& box = ring.addComponent<eng::BoxCollider>();
            box.size = {kFaceDepth, i == 0 ? 2 * outer : outer - inner};
            box.offset = {-kFaceDepth / 2, i == 0 ? 0 : side * (inner + outer) / 2};
            if (i == 0) break;
        }
    }
    // The back and the rims of the board: a hit there is no ring and costs a life.
    SceneObject& back = child(e, target, "TargetCollider");
    back.setTag("TargetCollider");
    show(back, a.targetBack, 14);
    auto& backBox = back.addComponent<eng::BoxCollider>();
    backBox.size = {0.2f, 2.6f};
    backBox.offset = {0.1f, 0};
    for (float side : {1.0f, -1.0f}) {
        auto& rim = back.addComponent<eng::BoxCollider>();
        rim.size = {kFaceDepth, 0.1f};
        rim.offset = {-kFaceDepth / 2, side * 1.25f};
    }

    // Glide marks: pairs 1..5 from the slow wide glide to the fast ones.
    const float markX[] = {5.5f, 4.5f, 6.0f, 3.5f, 5.0f};
    const float markY[] = {2.5f, 2.2f, 2.8f, 2.0f, 2.6f};
    for (int i = 0; i < 5; ++i) {
        const std::string suffix = i == 0 ? "" : std::to_string(i);
        e.createObject("TopPos" + suffix).setPosition({markX[i], markY[i], 0});
        e.createObject("BottomPos" + suffix).setPosition({markX[i], -markY[i], 0});
    }
    SceneObject& area = e.createObject("TargetArea");
    child(e, area, "LP", {2.5f, -2.8f, 0});
    child(e, area, "TP", {6.5f, 2.8f, 0});

    e.createObject("ClickLimitPoint").setPosition({kClickLimitX, 0, 0});
}

struct Hud {
    SceneObject* canvas;
    SceneObject* menuButton;
    SceneObject* scoreText;
    SceneObject* arrowsText;
};

Hud buildHud(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& canvas = e.createObject("UICanvas");
    canvas.addComponent<eng::Canvas>().referenceResolution = {1920, 1080};
    stretch(canvas);

    SceneObject& score = child(e, canvas, "ScoreText");
    rect(score, {0, 1}, {0, 1}, {40, -30}, {600, 80});
    text(score, "Score : 0", 56).alignment = eng::Align::Left;
    SceneObject& arrows = child(e, canvas, "ArrowsText");
    rect(arrows, {0, 1}, {0, 1}, {40, -110}, {600, 80});
    text(arrows, "Arrows : 10", 56).alignment = eng::Align::Left;
    for (int i = 0; i < 3; ++i) {
        SceneObject& life = child(e, canvas, ("Life" + std::to_string(i + 1)).c_str());
        rect(life, {1, 1}, {1, 1}, {-260.0f + 100.0f * static_cast<float>(i), -30}, {80, 80});
        life.addComponent<eng::UiImage>().sprite = a.lifeHeld;
    }
    eng::Button& menu = labelButton(e, canvas, "MenuButton", {0.5f, 1}, {0, -70}, {180, 90}, "Menu");
    return {&canvas, &menu.object(), &score, &arrows};
}

// The revive offer: a popup with a promotion video, its title and store button, and the
// accept and decline controls.
void buildVideoPopup(eng::Engine& e, SceneObject& canvas, game::Ads& adsComponent) {
    const auto& a = GameAssets::get();
    SceneObject& popup = child(e, canvas, "VideoPopup");
    stretch(popup);
    auto& player = popup.addComponent<eng::VideoPlayer>();
    player.clip = a.promoClip;
    auto& video = popup.addComponent<game::StreamVideo>();
    video.DefaultVideoToPlay = a.promoClip;
    video.DefaultTitle = eng::settingOr(e.settings(), "promo.default_title", std::string("Balloon Archer"));
    video.DefaultPackage = eng::settingOr(e.settings(), "promo.default_package", std::string("io.github.balloonarcher"));
    video.WatchVideoCanvas = &canvas;
    video.WatchVideoPanelImage = &eng::ui::image(popup, a.darkOverlay);

    SceneObject& box = child(e, popup, "WatchVideoPopupImage");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1150, 900});
    video.WatchVideoPopupImage = &eng::ui::image(box, a.panel);

    SceneObject& screen = child(e, box, "VideoImage");
    rect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {800, 450});
    video.rawImage = &screen.addComponent<eng::RawImage>();
    SceneObject& mask = child(e, box, "MaskImage");
    rect(mask, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {860, 484});
    video.MaskImage = &eng::ui::image(mask, a.videoFrame);
    // The offer's words go with the mask, which hides with the popup (the popup's own images
    // are only disabled, their objects stay active).
    SceneObject& ask = child(e, mask, "Offer");
    rect(ask, {0.5f, 1}, {0.5f, 0}, {0, 30}, {1000, 90});
    text(ask, "Out of lives! Watch a video to go on?", 52);
    SceneObject& spinner = child(e, box, "LoadingIndicator");
    rect(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {140, 140});
    video.LoadingIndicatorImage = &eng::ui::image(spinner, a.spinner);
    spinner.addComponent<game::LoadingCircle>();

    SceneObject& title = child(e, box, "GameTitle");
    rect(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {-130, -230}, {700, 80});
    video.GameTitle = &text(title, "", 44);
    video.VideoPromoButton = &labelButton(e, box, "VideoPromoButton", {0.5f, 0.5f}, {330, -230}, {240, 90}, "Get it");

    eng::Handle<game::Ads> ads(&adsComponent);
    eng::Button& no = labelButton(e, box, "NoThanks", {0.5f, 0}, {-220, 90}, {340, 110}, "No thanks");
    no.addListener([ads] {
        if (ads) ads->EndtheGame();
    });
    eng::Button& yes = labelButton(e, box, "WatchNow", {0.5f, 0}, {220, 90}, {340, 110}, "Watch now");
    yes.addListener([ads] {
        if (ads) ads->ContinueGamePlay();
    });
    video.NoThanks = &no;
    video.WatchNow = &yes;
}

void buildPanels(eng::Engine& e, Hud& hud, game::GameManager& gm, game::Ads& adsComponent) {
    const auto& a = GameAssets::get();
    SceneObject& canvas = *hud.canvas;

    SceneObject& scorePanel = child(e, canvas, "ScorePanel");
    stretch(scorePanel);
    // The dark see-through background lies behind the panel and goes with it.
    SceneObject& dark = child(e, scorePanel, "BlackTransferentBG");
    stretch(dark);
    dark.addComponent<eng::UiImage>().sprite = a.darkOverlay;
    SceneObject& box = child(e, scorePanel, "PanelBox");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 640});
    box.addComponent<eng::UiImage>().sprite = a.panel;
    SceneObject& title = child(e, box, "Title");
    rect(title, {0.5f, 1}, {0.5f, 1}, {0, -40}, {800, 100});
    text(title, "Game Over", 72);
    SceneObject& previous = child(e, box, "PreviousScoreText");
    rect(previous, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {800, 80});
    auto& previousText = text(previous, "Current Score : 0", 52);
    SceneObject& best = child(e, box, "BestScoreText");
    rect(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 80});
    auto& bestText = text(best, "High Score : 0", 52);
    auto& panel = scorePanel.addComponent<game::ScorePanel>();
    panel.previousScoreText = &previousText;
    panel.bestScoreText = &bestText;
    addPanelAnimator(scorePanel);

    eng::Handle<game::GameManager> manager(&gm);
    eng::Handle<game::Ads> ads(&adsComponent);
    labelButton(e, box, "RetryButton", {0.5f, 0}, {-250, 110}, {220, 110}, "Retry").addListener([manager, ads] {
        if (ads) ads->ExitScoreRetry();
        if (manager) manager->Retry();
    });
    labelButton(e, box, "HomeButton", {0.5f, 0}, {0, 110}, {220, 110}, "Home").addListener([manager, ads] {
        if (ads) ads->ExitScoreMenu();
        if (manager) manager->Menu();
    });
    labelButton(e, box, "ScoreRateUsButton", {0.5f, 0}, {250, 110}, {220, 110}, "Rate").addListener([manager] {
        if (manager) manager->ShowRateUs();
    });
    // The panel's promotion button opens the store page of the game the popup promotes.
    auto& gameOver = scorePanel.addComponent<game::GameOverPanel>();
    eng::Button& promo = eng::ui::button(e, box, "PromoAdButton", {1, 1}, {-90, -90}, {120, 120}, a.roundButton, "");
    SceneObject& promoIcon = child(e, promo.object(), "PromoAdImage");
    rect(promoIcon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72});
    gameOver.promoAdButton = &promo;
    gameOver.PromoAdImage = &eng::ui::image(promoIcon, a.iconPlay);
    promo.addListener([] {
        const auto* video = game::StreamVideo::instance.get();
        if (auto* store = video ? video->VideoPromoButton.get() : nullptr) store->click();
    });
    scorePanel.setActive(false);

    SceneObject& rateUs = child(e, canvas, "RateUsPanel");
    rect(rateUs, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 520});
    rateUs.addComponent<eng::UiImage>().sprite = a.panel;
    SceneObject& ask = child(e, rateUs, "Question");
    rect(ask, {0.5f, 1}, {0.5f, 1}, {0, -60}, {700, 120});
    text(ask, "Enjoying the game?", 56);
    auto& mail = rateUs.addComponent<game::SendMail>();
    eng::Handle<game::SendMail> mailer(&mail);
    iconButton(e, rateUs, "FeedbackButton", {0.5f, 0.5f}, {-150, -10}, 170, a.iconMail).addListener([mailer] {
        if (mailer) mailer->EmailUs();
    });
    iconButton(e, rateUs, "StoreButton", {0.5f, 0.5f}, {150, -10}, 170, a.iconStar).addListener([mailer] {
        if (mailer) mailer->GiveStar();
    });
    labelButton(e, rateUs, "CloseRateUsButton", {0.5f, 0}, {0, 80}, {260, 100}, "Later").addListener([mailer] {
        if (mailer) mailer->HidePanel();
    });
    addPanelAnimator(rateUs);
    rateUs.setActive(false);

    adsComponent.bubblePop = a.click;
    adsComponent.gameOverPanel = &scorePanel;
    adsComponent.rateUsPanel = &rateUs;

    gm.menuButton = hud.menuButton;
    gm.ArrowText = hud.arrowsText;
    gm.ScoreText = hud.scoreText;
    gm.BlackTransferentBG = &dark;
    gm.scorePanel = &scorePanel;
    gm.rateUsPanel = &rateUs;
}

} // namespace

void buildGameScene(eng::Engine& e) {
    const auto& a = GameAssets::get();
    // The catalogue manager lives from the start page on; one made here (first, so the popup
    // finds it when created) serves a run that starts in the game, and stays unused otherwise.
    e.createObject("CrossPromotionAds").addComponent<game::CrossPromotionAds>();
    buildCamera(e);
    const EffectTemplates effects = buildEffects(e);
    buildBow(e, effects);
    buildTarget(e);
    Hud hud = buildHud(e);

    SceneObject& managers = e.createObject("GameManager");
    managers.addComponent<game::DataManager>();
    auto& gm = managers.addComponent<game::GameManager>();
    gm.activeSprite = a.lifeHeld;
    gm.InActiveLifeSprite = a.lifeLost;
    auto& adsComponent = managers.addComponent<game::Ads>();
    managers.addComponent<game::RewardVideoAds>();
    buildVideoPopup(e, *hud.canvas, adsComponent);
    buildPanels(e, hud, gm, adsComponent);
    eng::Handle<game::GameManager> manager(&gm);
    hud.menuButton->getComponent<eng::Button>()->addListener([manager] {
        if (manager) manager->Menu();
    });
}

void registerScenes(eng::Engine& engine) {
    engine.registerScene(kStartPageIndex, "StartPage", buildStartPage);
    engine.registerScene(kGameSceneIndex, "Game", buildGameScene);
    engine.registerScene(kHowToPlayIndex, "HowToPlay", buildHowToPlay);
    engine.registerScene(kScoreSceneIndex, "Score", buildScoreScene);
}

} // namespace scenes
