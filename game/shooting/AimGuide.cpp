// SPDX-License-Identifier: MIT
#include "game/shooting/AimGuide.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Body.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteDisplay.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/play/PlayerSettings.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/BowController.h"

namespace game {

namespace {

int flightSteps() { return static_cast<int>(std::lround(AimGuide::kSeconds / eng::Time::kPhysicsStep)); }

} // namespace

int AimGuide::stepsBeforeDot(int i) const {
    const int dots = static_cast<int>(object().children().size());
    if (dots <= 0) return 0;
    // Spread evenly, the last dot at the end of the stretch.
    return static_cast<int>(std::lround(static_cast<double>(i + 1) * flightSteps() / dots));
}

bool AimGuide::settingOn() {
    const eng::SettingsStore& store = engine().store();
    if (!seen_.unchanged(store)) on_ = aimGuideOn(store, store.getInt(key::kGamesPlayed));
    return on_;
}

void AimGuide::hide() {
    path_.clear();
    if (!shown_) return;
    shown_ = false;
    for (auto& dot : object().children()) dot->setActive(false);
}

void AimGuide::onAfterFrame() {
    const BowController* bow = context(engine()).bowController.get();
    // Only while a pull is held: from the press that drew the string to its release.
    if (!bow || !bow->object().activeInHierarchy() || !bow->clickBegan || !bow->isArrowPull || !settingOn()) {
        hide();
        return;
    }
    const eng::SceneObject* arrow = bow->currentArrow.get();
    const Arrow* arrowComp = bow->arrowComponent.get();
    const eng::Body* body = arrow ? arrow->getComponent<eng::Body>() : nullptr;
    if (!body || !arrowComp) {
        hide();
        return;
    }
    // The force the bow's launch will give, as it works it out.
    const eng::Vec3 force = arrow->up() * arrowComp->power;
    const eng::Vec2 push{force.x, force.y};
    if (push.length() <= BowController::kMinLaunchForce) {
        hide(); // too slack a pull shoots nothing
        return;
    }
    const eng::Vec3 start = arrow->position();
    engine().physics().flightPath(*body, {start.x, start.y}, push, eng::Time::kPhysicsStep, flightSteps(), path_);
    const auto& dots = object().children();
    const int count = static_cast<int>(dots.size());
    for (int i = 0; i < count; ++i) {
        eng::SceneObject& dot = *dots[static_cast<std::size_t>(i)];
        const eng::Vec2 p = path_[static_cast<std::size_t>(stepsBeforeDot(i) - 1)];
        dot.setPosition({p.x, p.y, 0});
        if (auto* look = dot.getComponent<eng::SpriteDisplay>()) {
            const float along = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0;
            look->color.a = kFirstAlpha + (kLastAlpha - kFirstAlpha) * along;
        }
        if (!shown_) dot.setActive(true);
    }
    shown_ = true;
}

} // namespace game
