// SPDX-License-Identifier: MIT
// The first game's hint in the words of the device in use, following a change of device,
// gone at the first pull and never back in a later game of the same player.
#include "tests/game/GameFixture.h"

#include "engine/store/SettingsStore.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/screens/KeyBindings.h"

namespace testing_game {
namespace {

class FirstGameHintTest : public GameFixture {
protected:
    eng::SceneObject* hint() { return engine.find(game::name::kFirstGameHint); }
    std::string words() { return hint()->findChild("Line")->getComponent<eng::UiText>()->text(); }
    void key(eng::Key k, bool down, bool fromPad = false) {
        eng::InputEvent e;
        e.kind = down ? eng::InputEvent::Kind::KeyDown : eng::InputEvent::Kind::KeyUp;
        e.key = k;
        e.fromPad = fromPad;
        engine.queueInput(e);
        frames(1);
    }
};

TEST_F(FirstGameHintTest, NamesTheControlsOfTheDeviceInUseUntilTheFirstPull) {
    ASSERT_NE(hint(), nullptr) << "a new player's first game";
    EXPECT_EQ(engine.store().getInt(game::key::kFirstGameHintShown), 1);
    EXPECT_EQ(words(), "Drag back from the bow and let go");
    // Aiming is no pull: the hint stays, in the words of what aims.
    key(eng::Key::Down, true);
    key(eng::Key::Down, false);
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(words(), "Hold Space, aim with Up and Down");
    key(eng::Key::Up, true, true); // the pad's D-pad
    key(eng::Key::Up, false, true);
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(words(), "Hold the right trigger, aim with the stick");
    // Space draws the string: gone.
    key(eng::Key::Space, true);
    EXPECT_EQ(hint(), nullptr);
    key(eng::Key::Space, false);
    untilShotEnds();
    EXPECT_EQ(hint(), nullptr);

    // The next game (retry, or a new run on the same store) has none.
    engine.loadScene(game::kGameScene);
    frames(2);
    EXPECT_EQ(hint(), nullptr);
}

// A keyboard player who bound other keys reads those keys.
TEST_F(FirstGameHintTest, TheKeysWordsNameTheKeysAsBound) {
    ASSERT_TRUE(game::KeyBindings::bind(engine.store(), game::Action::Draw, eng::Key::F));
    ASSERT_TRUE(game::KeyBindings::bind(engine.store(), game::Action::AimUp, eng::Key::I));
    engine.store().setInt(game::key::kFirstGameHintShown, 0);
    engine.loadScene(game::kGameScene);
    frames(1);
    key(eng::Key::I, true);
    key(eng::Key::I, false);
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(words(), "Hold F, aim with I and Down");
}

TEST_F(FirstGameHintTest, AFingerOnATouchScreenReadsTheDragWords) {
    engine.screen().touchPlatform = true;
    engine.store().setInt(game::key::kFirstGameHintShown, 0);
    engine.loadScene(game::kGameScene);
    frames(1);
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(words(), "Drag back from the bow and let go");
    touch(eng::TouchPhase::Began, ropePoint());
    frames(1);
    ASSERT_NE(hint(), nullptr) << "a finger laid on the string has pulled nothing yet";
    touch(eng::TouchPhase::Moved, pullPoint(0, 0.4f));
    frames(1);
    EXPECT_EQ(hint(), nullptr) << "the drag back is the first pull";
}

} // namespace
} // namespace testing_game
