// SPDX-License-Identifier: MIT
#include "sdk/Toast.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/os/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace sdk {

namespace {

// Both public forms build their toast here and then write into the text element it returns, which
// starts out empty. A canvas left from an earlier toast is removed first, so toasts replace each
// other instead of stacking.
eng::UiText& showPill(eng::Engine& e, float seconds) {
    if (auto* old = e.find("ToastCanvas")) e.remove(*old);
    eng::SceneObject& canvas = eng::ui::canvas(e, "ToastCanvas");
    e.keepAcrossScenes(canvas);
    eng::SceneObject& pill = eng::ui::child(e, canvas, "Toast");
    // Low, as a phone shows it, below the panels' buttons.
    eng::ui::rect(pill, {0.5f, 0}, {0.5f, 0}, {0, 24}, {1200, 100}).fitInParent = true;
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = "toast";
    eng::ui::image(pill, sprite);
    eng::SceneObject& words = eng::ui::child(e, pill, "ToastText");
    eng::ui::stretch(words);
    // The countdown covers the whole canvas and starts before the caller has set the words, so the
    // returned reference is for immediate use and must not be kept.
    e.remove(canvas, seconds);
    return eng::ui::text(words, "", 40);
}

} // namespace

void showToast(eng::Engine& e, const std::string& text, float seconds) {
    showPill(e, seconds).setText(text);
    e.platform().noteToast(text);
}

void showToast(eng::Engine& e, const std::string& format, const std::string& argument, float seconds) {
    eng::UiText& words = showPill(e, seconds);
    words.setFormatted(format, argument);
    // Read back from the element, because the format and its argument are joined only there.
    e.platform().noteToast(words.text());
}

} // namespace sdk
