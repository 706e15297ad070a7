// SPDX-License-Identifier: MIT
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Passes a component's changes of state on to the engine, which relists it for the stage walks
// when it is enabled, rests or wakes. engine() needs an attached object, so the other methods test
// object_ first.
Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->engine().relistComponent(*this);
    if (!object_ || !object_->activeInHierarchy() || !created_ || object_->engine().isBuildingScene()) return;
    object_->engine().runCreationSteps(*object_);
    // Pairs the two steps: onDisabled runs only if onEnabled has, and clearing the flag first
    // keeps a nested call from running it twice.
    if (!enabled && enabledStepDone_) {
        enabledStepDone_ = false;
        onDisabled();
    }
}

void Component::restIn(Stage stage) {
    if (restingIn(stage) || !object_ || !isActiveAndEnabled()) return;
    listing_.resting |= stage;
    object_->engine().relistComponent(*this);
}

void Component::wakeIn(Stage stage) {
    if (!restingIn(stage)) return;
    listing_.resting &= static_cast<std::uint8_t>(~stage);
    if (object_) object_->engine().relistComponent(*this);
}

SequenceRef Component::startSequence(Sequence sequence) {
    if (!object_ || !object_->activeInHierarchy()) return {};
    return engine().sequences().start(*this, std::move(sequence));
}

} // namespace eng
