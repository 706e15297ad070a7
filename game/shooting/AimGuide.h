// SPDX-License-Identifier: MIT
// The aim guide: while the player draws, a dotted line of where the arrow would fly in its
// first second, fading along its length. The path is the physics world's own integration of
// the launch the bow would make now (PhysicsWorld::flightPath: the arrow's body, the force
// of the current pull, the world's gravity and step), so the arrow flies through the dots
// until it strikes something. Shown while the "AimGuide" setting says so (game/play/
// PlayerSettings.h); the dots are the object's children, placed from the launch outward.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/store/SettingsStore.h"

namespace game {

class AimGuide : public eng::ComponentOf<AimGuide> {
public:
    static constexpr float kSeconds = 1.0f; // the stretch of flight shown
    static constexpr float kFirstAlpha = 0.9f;
    static constexpr float kLastAlpha = 0.25f;

    // The flight the guide shows, a point after each physics step (empty while hidden).
    const std::vector<eng::Vec2>& path() const { return path_; }
    // The number of physics steps the guide's dot `i` (from 0, nearest the bow) is after.
    int stepsBeforeDot(int i) const;
    bool shown() const { return shown_; }

    void onAfterFrame() override;

private:
    // Whether the setting has the guide on; read again only after a write to the store.
    bool settingOn();
    void hide();

    std::vector<eng::Vec2> path_;
    bool shown_ = false;
    eng::SettingsStore::Seen seen_;
    bool on_ = false;
};

} // namespace game
