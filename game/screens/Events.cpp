#include "game/screens/Events.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

constexpr double kClickSeconds = 0.5;

} // namespace

void Events::onFirstEnabled() { engine().screen().keepAwake = true; }

void Events::onFrame() {
    if (auto* music = MenuBackgroundSound.get()) music->setVolume(CommonUtil::musicOn(engine().store()) ? 1.0f : 0.0f);
}

void Events::LoadGame() { startSequence(Load_Game()); }
void Events::LoadHowToPlay() { startSequence(Load_How_ToPlay()); }
void Events::LoadMenu() { startSequence(Load_Menu()); }
void Events::LoadScore() { engine().loadScene(scene::kScore); }
void Events::PlayBubblePop() { CommonUtil::PlayBubblePop(engine(), bubblePop); }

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

eng::Sequence Events::Load_Menu() {
    engine().store().setInt(key::kCameFromGamePlay, 1);
    PlayBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kStartPageScene);
}

} // namespace game
