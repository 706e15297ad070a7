// SPDX-License-Identifier: MIT
#include "game/shooting/BowRope.h"

#include "game/Names.h"

namespace game {

// Lays the bow string as two lines. Setup looks up by name whatever was not assigned beforehand
// and gives both lines one shared material; the after-frame step then rewrites their end points
// from the current tips and nock. The tips are searched for under the parent, so without a parent
// they must be assigned already, or nothing is updated.
void BowRope::onFirstEnabled() {
    if (!ropeMaterial) ropeMaterial = eng::makeMaterial();
    auto line = [this](const char* name) -> eng::LineDrawing* {
        eng::SceneObject* c = object().findChild(name);
        return c ? c->getComponent<eng::LineDrawing>() : nullptr;
    };
    if (!rope1) rope1 = line("Rope1");
    if (!rope2) rope2 = line("Rope2");
    if (eng::SceneObject* bow = object().parent()) {
        if (!bowTopPoint) bowTopPoint = bow->findChild(name::kBowTopPoint);
        if (!bowBottomPoint) bowBottomPoint = bow->findChild(name::kBowBottomPoint);
    }
    ropeMaterial->color = color;
    for (auto* l : {rope1.get(), rope2.get()}) {
        if (!l) continue;
        l->setPositionCount(2);
        l->startWidth = width.x;
        l->endWidth = width.y;
        l->material = ropeMaterial;
    }
}

void BowRope::onAfterFrame() {
    eng::LineDrawing* upper = rope1.get();
    eng::LineDrawing* lower = rope2.get();
    if (!upper || !lower || !bowTopPoint || !bowBottomPoint) return;
    upper->setPosition(0, bowTopPoint->position());
    if (eng::SceneObject* nock = arrowEndPoint.get()) {
        upper->setPosition(1, nock->position());
        lower->setPosition(0, nock->position());
        lower->setPosition(1, bowBottomPoint->position());
    } else {
        upper->setPosition(1, bowBottomPoint->position());
        // The upper line alone now spans tip to tip, so both ends of the lower one go to the same
        // point, which leaves it no length.
        lower->setPosition(0, {});
        lower->setPosition(1, {});
    }
}

} // namespace game
