// SPDX-License-Identifier: MIT
// The start page: the main menu with its sound switch, social links and rate-us panel, the
// exit panel the back key toggles, the more-games panel, and the loading canvas the start-up
// lifts.
#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/ads/AdUnits.h"
#include "game/ads/GameStartup.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/More_Games.h"
#include "game/screens/Events.h"
#include "game/screens/GameQuit.h"
#include "game/screens/StartPage.h"
#include "game/screens/VolumeManager.h"
#include "game/services/FacebookEvent.h"
#include "game/services/FacebookTwitter.h"
#include "game/widgets/LoadingRotate.h"
#include "scenes/GameAssets.h"
#include "scenes/MoreGamesPanel.h"
#include "scenes/RateUsPanel.h"
#include "scenes/SceneParts.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsPanel.h"

namespace scenes {

namespace {

// The bottom row: three round controls from each lower corner, kRowSize units wide with 30
// between them, so the six keep their gaps in a window only 1080 units wide (portrait, 1:1).
constexpr float kRowSize = 140;
constexpr float kRowY = 120;
constexpr float kRowX[] = {115, 285, 455}; // centres, from the nearer side

// Shows panel when the control is pressed, if the panel is still there.
void opens(eng::Button& control, SceneObject& panel, bool active) {
    control.addListener(bindWeak(panel, [active](SceneObject& p) { p.setActive(active); }));
}

// The back key presses the panel's control of that name while the panel is up.
void backCloses(SceneObject& panel, const char* control) {
    SceneObject* o = panel.findChild("Box") ? panel.findChild("Box")->findChild(control) : nullptr;
    if (auto* b = o ? o->getComponent<eng::Button>() : nullptr)
        panel.getComponent<eng::ModalPanel>()->onBack = pressedByBack(*b);
}

SceneObject& buildMainMenu(eng::Engine& e, SceneObject& canvas, game::Events& events) {
    const auto& a = GameAssets::get();
    SceneObject& main = child(e, canvas, "MainMenu");
    stretch(main);
    SceneObject& banner = child(e, main, "TitleBanner");
    rect(banner, {0.5f, 1}, {0.5f, 1}, {0, -60}, {1200, 300}).fitInParent = true;
    eng::ui::image(banner, a.titleBanner);
    SceneObject& title = child(e, banner, "Title");
    stretch(title);
    text(title, N_("Archery"), 120);

    eng::Button& play = iconButton(e, main, game::button::kPlay, {0.5f, 0.5f}, {0, -40}, 300, a.iconPlay);
    play.firstFocus = true; // the page's main choice, though the help icon comes first in reading order
    play.addListener(bindWeak(events, &game::Events::loadGame));
    iconButton(e, main, game::button::kHowToPlay, {0.5f, 0.5f}, {-320, -60}, 170, a.iconHelp)
        .addListener(bindWeak(events, &game::Events::loadHowToPlay));
    iconButton(e, main, game::button::kScores, {0.5f, 0.5f}, {320, -60}, 170, a.iconTrophy)
        .addListener(bindWeak(events, &game::Events::loadScore));
    return main;
}

// The sound switch: one control shows while sound is on, the other while it is muted.
void buildSoundSwitch(eng::Engine& e, SceneObject& main) {
    const auto& a = GameAssets::get();
    SceneObject& holder = child(e, main, "SoundSwitch");
    stretch(holder);
    auto& volume = holder.addComponent<game::VolumeManager>();
    volume.bubblePop = a.click;
    eng::Button& on = iconButton(e, holder, game::button::kSoundOn, {0, 0}, {kRowX[0], kRowY}, kRowSize, a.iconSoundOn);
    eng::Button& off =
        iconButton(e, holder, game::button::kSoundOff, {0, 0}, {kRowX[0], kRowY}, kRowSize, a.iconSoundOff);
    on.addListener(bindWeak(volume, &game::VolumeManager::muteVolume));
    off.addListener(bindWeak(volume, &game::VolumeManager::unmuteVolume));
    volume.volumeGO = &on.object();
    volume.muteVolumeGO = &off.object();
}

void buildSocialLinks(eng::Engine& e, SceneObject& main) {
    const auto& a = GameAssets::get();
    SceneObject& social = child(e, main, "Social");
    stretch(social);
    auto& links = social.addComponent<game::FacebookTwitter>();
    iconButton(e, social, game::button::kFacebook, {1, 0}, {-kRowX[1], kRowY}, kRowSize, a.iconShareA)
        .addListener(bindWeak(links, &game::FacebookTwitter::facebook));
    iconButton(e, social, game::button::kTwitter, {1, 0}, {-kRowX[0], kRowY}, kRowSize, a.iconShareB)
        .addListener(bindWeak(links, &game::FacebookTwitter::twitter));
}

// The exit question the back key toggles: quit through the platform's quit helper, or stay.
// It stands in the upper half, above the more-games panel the same key brings up.
SceneObject& buildExitPanel(eng::Engine& e, SceneObject& canvas) {
    SceneObject& exit = titledPanel(e, canvas, game::name::kExitPanel, {1000, 400}, N_("Leaving already?"), {0, 300});
    SceneObject& box = *exit.findChild("Box");
    auto& quit = exit.addComponent<game::GameQuit>();
    labelButton(e, box, game::button::kQuit, {0.5f, 0.5f}, {-190, -60}, {300, 120}, N_("Quit"))
        .addListener(bindWeak(quit, &game::GameQuit::quitApplication));
    eng::Button& stay = labelButton(e, box, game::button::kStay, {0.5f, 0.5f}, {190, -60}, {300, 120}, N_("Stay"));
    stay.firstFocus = true; // the keys start on the choice that loses nothing
    opens(stay, exit, false);
    exit.setActive(false);
    return exit;
}

// Covers the first screen until the start-up has run.
SceneObject& buildLoadingCanvas(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& loading = eng::ui::canvas(e, "LoadingCanvas");
    SceneObject& shade = child(e, loading, "Shade");
    stretch(shade);
    eng::ui::image(shade, a.darkOverlay);
    SceneObject& spinner = child(e, loading, "Spinner");
    rect(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 160});
    eng::ui::image(spinner, a.spinner);
    spinner.addComponent<game::LoadingRotate>();
    return loading;
}

// The persistent services the first screen starts: the ad network, the catalogue manager and
// the reminder notification and push messages (SceneParts).
void buildStartup(eng::Engine& e, SceneObject& loading) {
    SceneObject& startup = e.createObject("GameStartup");
    auto& s = startup.addComponent<game::GameStartup>();
    s.loadingCanvas = &loading;
    s.gameUnitId = game::adAppId(e.settings());
    e.createObject("CrossPromotionAds").addComponent<game::CrossPromotionAds>();
    buildLastingServices(e);
}

} // namespace

void buildStartPage(eng::Engine& e) {
    const auto& a = GameAssets::get();
    buildCameraAndBackground(e);
    game::Events& events = buildEvents(e);

    SceneObject& canvas = eng::ui::canvas(e, "MenuCanvas");
    // The bottom row needs the width of a portrait window, and the banner, Play and the bottom
    // row their height: a larger UI size grows the menu only where the window has room for that.
    canvas.getComponent<eng::Canvas>()->leastUnits = {1080, 960};
    SceneObject& main = buildMainMenu(e, canvas, events);
    buildSoundSwitch(e, main);
    buildSocialLinks(e, main);
    // The panels the game adds close with the back key, as their own last control does.
    SceneObject& rateUs = buildRateUsPanel(e, canvas);
    opens(iconButton(e, main, game::button::kRateUs, {0, 0}, {kRowX[1], kRowY}, kRowSize, a.iconStar), rateUs, true);
    backCloses(rateUs, game::button::kCloseRateUs);
    SceneObject& settings = buildSettingsPanel(e, canvas);
    opens(iconButton(e, main, game::button::kSettings, {0, 0}, {kRowX[2], kRowY}, kRowSize, a.iconSettings), settings,
          true);
    // The more-games panel's shade lies beneath the exit question the back key shows with it,
    // which stands bright over the panel; opened from the menu, the panel dims the menu.
    SceneObject& moreShade = child(e, canvas, "MoreGamesShade");
    stretch(moreShade);
    eng::UiImage& moreShadePicture = eng::ui::image(moreShade, a.darkOverlay);
    moreShadePicture.setEnabled(false);
    SceneObject& exit = buildExitPanel(e, canvas);
    canvas.addComponent<game::StartPage>().exitPanel = &exit;
    game::More_Games& moreGames = buildMoreGamesPanel(e, canvas, main);
    moreGames.moreGamesPanel->getComponent<eng::ModalPanel>()->shadeBeneath = &moreShadePicture;
    // Opens the studio's other games over the menu; Back (or the back key) returns.
    iconButton(e, main, game::button::kMoreGames, {1, 0}, {-kRowX[2], kRowY}, kRowSize, a.iconMore)
        .addListener(bindWeak(moreGames, [](game::More_Games& m) {
            m.playBubblePop();
            if (m.moreGamesPanel) m.moreGamesPanel->setActive(true);
        }));

    buildStartup(e, buildLoadingCanvas(e));
    // App-event analytics: an activation now and at each resume.
    e.createObject("FacebookEvent").addComponent<game::FacebookEvent>();
    buildPauseScreen(e);
}

} // namespace scenes
