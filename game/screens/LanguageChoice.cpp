// SPDX-License-Identifier: MIT
#include "game/screens/LanguageChoice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"
#include "game/screens/DesktopSettings.h"
#include "game/screens/Language.h"

namespace game {

// Steps the player through the languages and shows the chosen one's name. move finds the current
// code in DesktopSettings::languages, has its neighbour there stored and applied, and refreshes
// the label; onFrame calls it for Left and Right and also refreshes after a store write.
std::string LanguageChoice::nameOf(const std::string& code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguages[i]) return kLanguageNames[i];
    return text::kSystemLanguage;
}

void LanguageChoice::move(int by) {
    CommonUtil::playBubblePop(engine(), bubblePop);
    const auto& codes = DesktopSettings::languages();
    const auto n = static_cast<int>(codes.size());
    const auto at = std::find(codes.begin(), codes.end(), DesktopSettings::language(engine().store()));
    const int place = static_cast<int>(at - codes.begin());
    // Adding n before the second % keeps the index from going negative: with 7 entries, -1 from
    // place 0 gives 6, and +1 from 6 gives 0.
    DesktopSettings::chooseLanguage(engine(), codes[static_cast<std::size_t>(((place + by) % n + n) % n)]);
    refresh();
}

void LanguageChoice::onFrame() {
    const eng::Input& in = engine().input();
    if (const auto* b = object().getComponent<eng::Button>(); b && b->showsFocus()) {
        // Both keys in one frame cancel out.
        const int by = (in.keyDown(eng::Key::Right) ? 1 : 0) - (in.keyDown(eng::Key::Left) ? 1 : 0);
        if (by != 0) move(by);
    }
    if (!seen_.unchanged(engine().store())) refresh();
}

void LanguageChoice::refresh() {
    if (auto* t = label.get()) t->setText(nameOf(DesktopSettings::language(engine().store())));
}

} // namespace game
