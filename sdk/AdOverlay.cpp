// SPDX-License-Identifier: MIT
#include "sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoPlayer.h"

namespace sdk {

namespace {

// Builds the ad view once as a modal canvas, then only switches it on or off, refreshes its text
// and removes it. putUp keeps handles to the overlay, countdown and close button; update and
// takeDown work through those handles and skip whatever a handle no longer gives. The close button
// and the back key run the same callback but are held back separately: the button by its own
// interactable flag, the key by a shared flag that update sets again on each call.
eng::SpriteRef picture(const char* name) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    return s;
}

// The game's own promotion clip in the middle of the overlay.
void addPromotionVideo(eng::Engine& e, eng::SceneObject& canvas) {
    eng::SceneObject& screen = eng::ui::child(e, canvas, "AdVideo");
    eng::ui::rect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {960, 540});
    auto& raw = screen.addComponent<eng::RawImage>();
    auto& player = screen.addComponent<eng::VideoPlayer>();
    player.clip = std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"});
    player.isLooping = true;
    player.audioOutputMode = eng::VideoAudioOutputMode::None;
    player.playOnAwake = true; // from the start each time the overlay shows
    raw.texture = player.texture();
}

} // namespace

void AdOverlay::putUp(bool rewarded, bool shown, std::function<void()> onClose) {
    // A view that is already built is only shown or hidden: the rewarded and onClose of this call
    // are ignored, so title and callback stay those of the first call until takeDown empties the
    // handle.
    if (auto* o = overlay_.get()) {
        o->setActive(shown);
        return;
    }
    eng::Engine& e = engine_;
    eng::SceneObject& c = eng::ui::canvas(e, "AdOverlay");
    e.keepAcrossScenes(c);
    auto& canvas = *c.getComponent<eng::Canvas>();
    canvas.modal = true;
    *backCloses_ = false;
    // Captures the shared flag and a copy of the callback, not this, so a key press that arrives
    // after the AdOverlay is gone still reads a live bool.
    canvas.onBack = [may = backCloses_, close = onClose] {
        if (*may && close) close();
    };
    eng::SceneObject& back = eng::ui::child(e, c, "AdBackdrop");
    eng::ui::stretch(back);
    eng::ui::image(back, picture("ad_overlay"));
    eng::SceneObject& title = eng::ui::child(e, c, "AdTitle");
    eng::ui::rect(title, {0.5f, 1}, {0.5f, 1}, {0, -80}, {1600, 110}).fitInParent = true;
    eng::ui::text(title, rewarded ? N_("Rewarded video") : N_("Advertisement"), 72);
    addPromotionVideo(e, c);
    eng::SceneObject& promo = eng::ui::child(e, c, "AdPromo");
    eng::ui::rect(promo, {0.5f, 0}, {0.5f, 0}, {0, 150}, {1600, 90}).fitInParent = true;
    eng::ui::text(promo, "", 48)
        .setFormatted(N_("More games from the makers of %s"),
                      eng::settingOr(e.settings(), "app.title", std::string(N_("Archery"))));
    eng::SceneObject& count = eng::ui::child(e, c, "AdCountdown");
    eng::ui::rect(count, {0.5f, 0}, {0.5f, 0}, {0, 60}, {1600, 80}).fitInParent = true;
    countdown_ = &eng::ui::text(count, "", 52);
    eng::Button& close =
        eng::ui::button(e, c, "AdCloseButton", {1, 1}, {-90, -90}, {120, 120}, picture("button"), "X", 56);
    close.addListener(onClose);
    close_ = &close;
    overlay_ = &c;
    c.setActive(shown);
}

void AdOverlay::update(bool rewarded, double timer, double playSeconds, double closeAfter) {
    const bool done = timer >= playSeconds;
    // The back key waits out the interstitial's wait and the rewarded video's countdown.
    *backCloses_ = rewarded ? done : timer >= closeAfter || done;
    if (auto* text = countdown_.get()) {
        // Rounded up so the last second reads 1, not 0: with playSeconds 3, timer 0.2 leaves 2.8
        // and shows 3, and timer 2.5 shows 1. The max holds it at 0 once the timer has passed the
        // end.
        const int left = static_cast<int>(std::ceil(std::max(0.0, playSeconds - timer)));
        if (rewarded && done)
            text->setText(N_("Reward granted: close to go on"));
        else if (rewarded)
            text->setFormatted(N_("Reward in %d s"), std::to_string(left));
        else if (timer >= closeAfter)
            text->setText("");
        else
            text->setFormatted(N_("Close in %d s"), std::to_string(left));
    }
    // Only an interstitial's button is held back here; a rewarded ad's keeps the state it was made
    // with, while its back key still waits for done.
    if (auto* b = close_.get(); b && !rewarded) {
        b->interactable = timer >= closeAfter || done;
        // Faded until it can be pressed.
        if (auto* look = b->object().getComponent<eng::UiImage>()) look->color.a = b->interactable ? 1.0f : 0.35f;
    }
}

void AdOverlay::takeDown() {
    // Removal takes effect at the end of the frame, but the handle is emptied at once, so a putUp
    // in the same frame builds a new view instead of reviving the one on its way out.
    if (auto* o = overlay_.get()) o->engine().remove(*o);
    overlay_.reset();
}

} // namespace sdk
