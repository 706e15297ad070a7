// SPDX-License-Identifier: MIT
// The rate-us panel both the start page and the game scene show: feedback mail, the store
// page and "Later", on a shaded panel that scales in and out.
#pragma once

namespace eng {
class Engine;
class SceneObject;
} // namespace eng

namespace scenes {

// Built hidden under canvas as "RateUsPanel", with its SendMail component.
eng::SceneObject& buildRateUsPanel(eng::Engine& e, eng::SceneObject& canvas);

} // namespace scenes
