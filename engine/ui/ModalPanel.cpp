// SPDX-License-Identifier: MIT
#include "engine/ui/ModalPanel.h"

#include "engine/ui/UiImage.h"

namespace eng {

// The shade's enabled state follows the panel's; when the handle gives null, nothing is switched.
void ModalPanel::onEnabled() {
    if (UiImage* shade = shadeBeneath.get()) shade->setEnabled(true);
}

void ModalPanel::onDisabled() {
    if (UiImage* shade = shadeBeneath.get()) shade->setEnabled(false);
}

} // namespace eng
