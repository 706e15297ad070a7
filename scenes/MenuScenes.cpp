/*
 * Assembles the start page, the how-to-play screen and the score screen as object trees whose
 * buttons call components created beside them. Each screen gets its camera and background first,
 * then the Events object its navigation buttons call, then the canvas and its contents. The
 * rate-us and exit panels are built complete and then deactivated until something shows them.
 * Listeners hold handles and test them at the click, so a target that has gone is skipped. The
 * start page also creates the start-up services, as its last step, because they need the loading
 * canvas.
 */
#include "scenes/MenuScenes.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ads/AdUnits.h"
#include "game/ads/GameStartup.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/screens/Events.h"
#include "game/screens/GameQuit.h"
#include "game/screens/ScorePanel.h"
#include "game/screens/StartPage.h"
#include "game/screens/VolumeManager.h"
#include "game/services/FacebookTwitter.h"
#include "game/services/SendMail.h"
#include "game/widgets/LoadingRotate.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

using eng::SceneObject;
using eng::ui::child;
using eng::ui::rect;
using eng::ui::stretch;
using eng::ui::text;

namespace {

// Calls fn on the component when a control is clicked, if the component is still there.
template <class T, class Fn>
void bind(eng::Button& b, T& component, Fn fn) {
    // The listener outlives this call, so it captures a handle, which yields null once the
    // component is gone, where a reference would dangle. fn is copied in as well and must not
    // refer to the caller's locals.
    eng::Handle<T> target(&component);
    b.addListener([target, fn] {
        if (auto* t = target.get()) fn(*t);
    });
}

// Returns the full-size root, not the box, so that one setActive call shows or hides the shade,
// the box and its contents together. Callers fetch the box with findChild("Box") and use the
// result directly, so that name must stay as it is.
SceneObject& panel(eng::Engine& e, SceneObject& parent, const char* name, eng::Vec2 size, const char* title) {
    const auto& a = GameAssets::get();
    SceneObject& p = child(e, parent, name);
    stretch(p);
    SceneObject& dark = child(e, p, "Shade");
    stretch(dark);
    eng::ui::image(dark, a.darkOverlay);
    SceneObject& box = child(e, p, "Box");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    eng::ui::image(box, a.panel);
    SceneObject& heading = child(e, box, "Title");
    // Follows the box's width with 40 free at either side: a 900 wide box gets an 820 wide
    // heading.
    rect(heading, {0.5f, 1}, {0.5f, 1}, {0, -50}, {size.x - 80, 100});
    text(heading, title, 64);
    return p;
}

// The persistent services the first screen starts: the ad network and the catalogue manager.
void buildStartup(eng::Engine& e, SceneObject& loading) {
    SceneObject& startup = e.createObject("GameStartup");
    auto& s = startup.addComponent<game::GameStartup>();
    s.LoadingCanvas = &loading;
    s.GameUnitId = game::adAppId();
    e.createObject("CrossPromotionAds").addComponent<game::CrossPromotionAds>();
}

// SendMail sits on the panel's root, and all three buttons act through it, including the one that
// closes the panel. The panel is returned inactive, and the caller supplies the control that opens
// it.
SceneObject& buildRateUsPanel(eng::Engine& e, SceneObject& canvas, const char* name) {
    const auto& a = GameAssets::get();
    SceneObject& p = panel(e, canvas, name, {900, 640}, "Enjoying the game?");
    SceneObject& box = *p.findChild("Box");
    auto& mail = p.addComponent<game::SendMail>();
    bind(iconButton(e, box, "FeedbackButton", {0.5f, 0.5f}, {-170, -20}, 180, a.iconMail), mail,
         [](game::SendMail& m) { m.EmailUs(); });
    bind(iconButton(e, box, "StoreButton", {0.5f, 0.5f}, {170, -20}, 180, a.iconStar), mail,
         [](game::SendMail& m) { m.GiveStar(); });
    bind(labelButton(e, box, "CloseRateUsButton", {0.5f, 0}, {0, 90}, {300, 100}, "Later"), mail,
         [](game::SendMail& m) { m.HidePanel(); });
    p.setActive(false);
    return p;
}

// A screen that leads back to the start page: camera and background, the navigation object,
// a canvas with a titled panel (returned) and the back control.
SceneObject& buildBackScreen(eng::Engine& e, const char* canvasName, const char* boxName, eng::Vec2 size,
                             const char* title) {
    const auto& a = GameAssets::get();
    buildCameraAndBackground(e);
    game::Events& events = buildEvents(e);
    SceneObject& canvas = eng::ui::canvas(e, canvasName);
    SceneObject& box = child(e, canvas, boxName);
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    eng::ui::image(box, a.panel);
    SceneObject& heading = child(e, box, "Title");
    // Leaves 50 free at either side: 1600 for the 1700 wide how-to-play box, 900 for the 1000 wide
    // score box.
    rect(heading, {0.5f, 1}, {0.5f, 1}, {0, -45}, {size.x - 100, 110});
    text(heading, title, 80);
    // Belongs to the canvas and not to the box, so it keeps its place in the top left corner
    // whatever size the box has.
    bind(iconButton(e, canvas, "BackButton", {0, 1}, {110, -110}, 150, a.iconBack), events,
         [](game::Events& ev) { ev.LoadMenu(); });
    return box;
}

} // namespace

void buildStartPage(eng::Engine& e) {
    const auto& a = GameAssets::get();
    buildCameraAndBackground(e);
    game::Events& events = buildEvents(e);

    SceneObject& canvas = eng::ui::canvas(e, "MenuCanvas");
    // Holds the page's ordinary controls. The rate-us and exit panels are attached to the canvas
    // instead, as later siblings, so that their shades can cover all of this.
    SceneObject& main = child(e, canvas, "MainMenu");
    stretch(main);
    SceneObject& banner = child(e, main, "TitleBanner");
    rect(banner, {0.5f, 1}, {0.5f, 1}, {0, -60}, {1200, 300});
    eng::ui::image(banner, a.titleBanner);
    SceneObject& title = child(e, banner, "Title");
    stretch(title);
    text(title, "Archery", 120);

    bind(iconButton(e, main, "PlayButton", {0.5f, 0.5f}, {0, -40}, 300, a.iconPlay), events,
         [](game::Events& ev) { ev.LoadGame(); });
    bind(iconButton(e, main, "HowToPlayButton", {0.5f, 0.5f}, {-320, -60}, 170, a.iconHelp), events,
         [](game::Events& ev) { ev.LoadHowToPlay(); });
    bind(iconButton(e, main, "ScoresButton", {0.5f, 0.5f}, {320, -60}, 170, a.iconTrophy), events,
         [](game::Events& ev) { ev.LoadScore(); });

    // The sound switch: one control shows while sound is on, the other while it is muted.
    SceneObject& switchHolder = child(e, main, "SoundSwitch");
    stretch(switchHolder);
    auto& volume = switchHolder.addComponent<game::VolumeManager>();
    volume.bubblePop = a.click;
    // Both controls get the same corner, offset and size, so swapping them looks like one button
    // changing its icon.
    eng::Button& on = iconButton(e, switchHolder, "SoundOnButton", {0, 0}, {120, 120}, 150, a.iconSoundOn);
    eng::Button& off = iconButton(e, switchHolder, "SoundOffButton", {0, 0}, {120, 120}, 150, a.iconSoundOff);
    // Each control leads away from the state it stands for: the sound-on button mutes, the
    // sound-off button brings the sound back. VolumeGO is therefore the button seen while sound is
    // on, and exchanging the two handles would show the wrong icon.
    bind(on, volume, [](game::VolumeManager& v) { v.MuteVolume(); });
    bind(off, volume, [](game::VolumeManager& v) { v.Volume(); });
    volume.VolumeGO = &on.object();
    volume.MuteVolumeGO = &off.object();

    SceneObject& social = child(e, main, "Social");
    stretch(social);
    auto& links = social.addComponent<game::FacebookTwitter>();
    bind(iconButton(e, social, "FacebookButton", {1, 0}, {-300, 120}, 150, a.iconShareA), links,
         [](game::FacebookTwitter& l) { l.Facebook(); });
    bind(iconButton(e, social, "TwitterButton", {1, 0}, {-120, 120}, 150, a.iconShareB), links,
         [](game::FacebookTwitter& l) { l.Twitter(); });

    SceneObject& rateUs = buildRateUsPanel(e, canvas, "RateUsPanel");
    eng::Button& rate = iconButton(e, main, "RateUsButton", {0, 0}, {300, 120}, 150, a.iconStar);
    // The reference to the panel ends with this function, but the click comes later, so the
    // listener keeps a handle.
    eng::Handle<SceneObject> rateHandle(&rateUs);
    rate.addListener([rateHandle] {
        if (auto* p = rateHandle.get()) p->setActive(true);
    });

    SceneObject& exit = panel(e, canvas, "ExitPanel", {900, 560}, "Leaving already?");
    SceneObject& exitBox = *exit.findChild("Box");
    // Only Quit goes through this component; Stay just deactivates the panel, which can then be
    // shown again.
    auto& quit = exit.addComponent<game::GameQuit>();
    bind(labelButton(e, exitBox, "QuitButton", {0.5f, 0.5f}, {-190, -60}, {300, 120}, "Quit"), quit,
         [](game::GameQuit& q) { q.QuitApplication(); });
    eng::Handle<SceneObject> exitHandle(&exit);
    labelButton(e, exitBox, "StayButton", {0.5f, 0.5f}, {190, -60}, {300, 120}, "Stay").addListener([exitHandle] {
        if (auto* p = exitHandle.get()) p->setActive(false);
    });
    exit.setActive(false);
    // StartPage is placed on the canvas, so it isn't deactivated along with the panel it holds.
    canvas.addComponent<game::StartPage>().ExitPanel = &exit;

    // Covers the first screen until the start-up has run.
    SceneObject& loading = eng::ui::canvas(e, "LoadingCanvas");
    SceneObject& shade = child(e, loading, "Shade");
    stretch(shade);
    eng::ui::image(shade, a.darkOverlay);
    SceneObject& spinner = child(e, loading, "Spinner");
    rect(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 160});
    eng::ui::image(spinner, a.spinner);
    // Needs no wiring, since it turns the object it is attached to.
    spinner.addComponent<game::LoadingRotate>();
    // GameStartup receives the loading canvas, so that has to be built by now. Being separate from
    // the menu's canvas, it can be dealt with as a whole without touching the menu.
    buildStartup(e, loading);
}

void buildHowToPlay(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& box = buildBackScreen(e, "HowToPlayCanvas", "Box", {1700, 900}, "How to play");

    // Text is not wrapped: each step's words are two short lines.
    const struct {
        const char* name;
        // Points into the asset table, which lasts as long as the program, so no sprite reference
        // is copied here.
        const eng::SpriteRef* picture;
        // Centre of the step's column. A 720 wide picture at 410 spans 50 to 770, inside the box's
        // half width of 850, and its twin at -410 mirrors it.
        float x;
        const char* lines[2];
    } steps[] = {
        {"StepAim", &a.howtoDrag, -410, {"Press on the string and drag back", "to aim and pull. Let go to shoot!"}},
        {"StepScore", &a.howtoTarget, 410, {"The centre scores 50 and gives", "two arrows. A miss costs a life."}},
    };
    for (const auto& s : steps) {
        SceneObject& picture = child(e, box, s.name);
        rect(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {s.x, 60}, {720, 405});
        eng::ui::image(picture, *s.picture);
        for (int line = 0; line < 2; ++line) {
            // Gives names such as StepAimText1 and StepAimText2. The std::string has to come
            // first, because two character pointers can't be added.
            SceneObject& words = child(e, box, std::string(s.name) + "Text" + std::to_string(line + 1));
            // The lines are centred at -215 and -275, one line height of 60 apart, so they meet at
            // -245 without overlapping. The picture ends at 60 - 202.5 = -142.5, which leaves 42.5
            // above the first line.
            rect(words, {0.5f, 0.5f}, {0.5f, 0.5f}, {s.x, -215.0f - 60.0f * static_cast<float>(line)}, {760, 60});
            text(words, s.lines[line], 40);
        }
    }
}

void buildScoreScene(eng::Engine& e) {
    SceneObject& box = buildBackScreen(e, "ScoreCanvas", "ScoreBox", {1000, 640}, "Scores");
    SceneObject& previous = child(e, box, "PreviousScoreText");
    rect(previous, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {900, 90});
    auto& previousText = text(previous, "Current Score : 0", 56);
    SceneObject& best = child(e, box, "BestScoreText");
    rect(best, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {900, 90});
    auto& bestText = text(best, "High Score : 0", 56);
    // Wired like the game scene's score panel: the texts are made first, with zero scores in them,
    // and the component then gets a handle to each.
    auto& scores = box.addComponent<game::ScorePanel>();
    scores.previousScoreText = &previousText;
    scores.bestScoreText = &bestText;
}

} // namespace scenes
