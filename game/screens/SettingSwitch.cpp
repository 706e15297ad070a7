// SPDX-License-Identifier: MIT
#include "game/screens/SettingSwitch.h"

#include "engine/core/Engine.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"
#include "game/screens/DesktopSettings.h"

namespace game {

// A key that is present decides alone, any number but 0 counting as on; whenMissing matters only
// without one. Being static, it answers for code that holds a store but no switch.
bool SettingSwitch::isOn(const eng::SettingsStore& store, const std::string& key, WhenMissing whenMissing) {
    if (store.hasKey(key)) return store.getInt(key) != 0;
    switch (whenMissing) {
    case WhenMissing::On: return true;
    case WhenMissing::Off: return false;
    case WhenMissing::AimGuide: return DesktopSettings::aimGuide(store);
    }
    return true;
}

bool SettingSwitch::on() const { return isOn(engine().store(), key, whenMissing); }

// The new value is the opposite of what on() reports, so a missing key that reads as on is first
// written as 0.
void SettingSwitch::toggle() {
    CommonUtil::playBubblePop(engine(), bubblePop);
    engine().store().setInt(key, on() ? 0 : 1);
    refresh();
}

void SettingSwitch::onFrame() {
    if (!seen_.unchanged(engine().store())) refresh();
}

void SettingSwitch::refresh() {
    const bool shown = on();
    if (auto* t = label.get()) {
        t->setText(shown ? text::kOn : text::kOff);
        // The words sit on the half the knob leaves free.
        t->alignment = shown ? eng::Align::Left : eng::Align::Right;
    }
    if (auto* t = track.get()) t->color = shown ? kOnColor : kOffColor;
    if (auto* k = knob.get()) {
        k->anchorMin = k->anchorMax = {shown ? 1.0f : 0.0f, 0.5f};
        // The pivot moves with the anchor, so the knob's own edge, not its middle, lines up with
        // the end it sits at.
        k->pivot = {shown ? 1.0f : 0.0f, 0.5f};
    }
}

} // namespace game
