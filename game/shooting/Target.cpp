// SPDX-License-Identifier: MIT
#include "game/shooting/Target.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Context.h"
#include "game/Names.h"

namespace game {

// Places the target at a random spot in a box or glides it between two marks. The marks' positions
// are copied here, so moving a mark object later changes nothing, and a mark that isn't found
// leaves its point at eng::Vec3{}. moveTarget picks a pair and hands each leg to moveObject, which
// records its steps in pos; setTargetPosition and setTargetPositionNew put the target back there,
// hiding or showing it.
void Target::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.target) game.target = this;
    auto mark = [this](const char* name) {
        eng::SceneObject* o = engine().find(name);
        return o ? o->position() : eng::Vec3{};
    };
    eng::Vec3* tops[] = {&pointA, &pointA1, &pointA2, &pointA3, &pointA4};
    eng::Vec3* bottoms[] = {&pointB, &pointB1, &pointB2, &pointB3, &pointB4};
    for (int i = 0; i < 5; ++i) {
        *tops[i] = mark(name::kTopMarks[i]);
        *bottoms[i] = mark(name::kBottomMarks[i]);
    }
    eng::SceneObject* area = engine().find(name::kTargetArea);
    if (!lp && area) lp = area->findChild(name::kTargetAreaLow);
    if (!tp && area) tp = area->findChild(name::kTargetAreaHigh);
    setRandomPosition();
}

// Changes x and y but keeps the present z; unless both corner objects are set, the target stays
// where it is.
void Target::setRandomPosition() {
    if (!lp || !tp) return;
    minPosition = lp->position();
    maxPosition = tp->position();
    targetPosition = object().position();
    const float x = engine().random().range(minPosition.x, maxPosition.x);
    const float y = engine().random().range(minPosition.y, maxPosition.y);
    object().setPosition({x, y, targetPosition.z});
}

eng::Sequence Target::moveTarget(int n, float sp) {
    const eng::Vec3* pairs[][2] = {
        {&pointA, &pointB}, {&pointA1, &pointB1}, {&pointA2, &pointB2}, {&pointA3, &pointB3}, {&pointA4, &pointB4}};
    // An n out of range takes the nearest pair: 0 gives index 0, 9 gives index 4.
    const int index = std::clamp(n, 1, 5) - 1;
    const eng::Vec3 top = *pairs[index][0];
    const eng::Vec3 bottom = *pairs[index][1];
    eng::Handle<eng::SceneObject> self(&object());
    for (;;) {
        co_await startSequence(moveObject(self, top, bottom, sp));
        co_await startSequence(moveObject(self, bottom, top, sp));
    }
}

eng::Sequence Target::moveObject(eng::Handle<eng::SceneObject> target, eng::Vec3 startPos, eng::Vec3 endPos,
                                 float time) {
    float i = 0;
    const float rate = 1.0f / time;
    for (;;) {
        const int arrowIsHit = context(engine()).arrowIsHit;
        if (arrowIsHit != 0) co_return;
        eng::Log::info(logText::kArrowIsHit + std::to_string(arrowIsHit));
        // i is the fraction of the leg covered: with time 2, a frame of 0.5 s adds 0.25.
        i += engine().time().deltaTime * rate;
        if (eng::SceneObject* o = target.get()) {
            // The last step can carry i past 1, so it is capped to land exactly on endPos.
            o->setPosition(startPos + (endPos - startPos) * std::min(i, 1.0f));
            pos = o->position();
        }
        co_await eng::NextFrame{};
        if (i >= 1) co_return;
    }
}

void Target::setTargetPosition() {
    object().setPosition(pos);
    object().setActive(false);
}

void Target::setTargetPositionNew() {
    object().setPosition(pos);
    object().setActive(true);
}

} // namespace game
