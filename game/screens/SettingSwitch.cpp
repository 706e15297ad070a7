#include "game/screens/SettingSwitch.h"

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/store/SettingsStore.h"
#include "game/screens/CommonUtil.h"

namespace game {

bool SettingSwitch::isOn(const eng::SettingsStore& store, const std::string& key) {
    return !store.hasKey(key) || store.getInt(key) != 0;
}

void SettingSwitch::toggle() {
    CommonUtil::playBubblePop(engine(), bubblePop);
    auto& store = engine().store();
    store.setInt(key, isOn(store, key) ? 0 : 1);
    refresh();
}

void SettingSwitch::refresh() {
    if (auto* t = label.get()) t->setText(isOn(engine().store(), key) ? N_("On") : N_("Off"));
}

} // namespace game
