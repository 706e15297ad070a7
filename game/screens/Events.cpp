/*
 * The menu, game and how-to-play moves each start a sequence that plays the click, waits and then
 * loads a scene by index, so the call returns before the scene changes. The score scene is loaded
 * by name at once, with no sequence.
 */
#include "game/screens/Events.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

constexpr double kClickSeconds = 0.5;
constexpr int kMenuScene = 0, kGameScene = 1, kHowToPlayScene = 2;

} // namespace

void Events::onFirstEnabled() { engine().screen().keepAwake = true; }

void Events::onFrame() {
    const int volume = engine().store().getInt("Volume");
    // Looked up again each frame, so a change of the stored value is heard without a signal. 0
    // plays like 1; 2, the muted value, gives gain 0.
    if (auto* music = MenuBackgroundSound.get()) music->setVolume(volume == 1 || volume == 0 ? 1.0f : 0.0f);
}

void Events::LoadGame() { startSequence(Load_Game()); }
void Events::LoadHowToPlay() { startSequence(Load_How_ToPlay()); }
void Events::LoadMenu() { startSequence(Load_Menu()); }
void Events::LoadScore() { engine().loadScene("Score"); }
void Events::PlayBubblePop() { CommonUtil::PlayBubblePop(bubblePop); }

eng::Sequence Events::Load_Game() {
    PlayBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kGameScene);
}

eng::Sequence Events::Load_How_ToPlay() {
    PlayBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kHowToPlayScene);
}

// The flag is stored before the wait, so it is already there when the menu scene loads.
eng::Sequence Events::Load_Menu() {
    // A stored key: its name stays as the design gives it (stored files depend on it).
    engine().store().setInt("CameFromGamePlayTarvix", 1);
    PlayBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kMenuScene);
}

} // namespace game
