// SPDX-License-Identifier: MIT
#include "scenes/GameAssets.h"

#include <memory>

namespace scenes {

namespace {

// Builds the one table of sprites, sounds and a video that the scenes draw on. get() runs make()
// on its first call, and make() fills each field through sprite() or clip(), apart from the video,
// which it creates directly. Entries hold a name with a size or length, not pixels or samples, and
// are shared pointers, so copying a reference shares the same object.
eng::SpriteRef sprite(const char* name, float w, float h, eng::Vec2 pivot = {0.5f, 0.5f}) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    s->width = w;
    s->height = h;
    s->pivot = pivot;
    return s;
}

// The length is taken as given; nothing here measures the sound.
eng::SoundClipRef clip(const char* name, float seconds) {
    return std::make_shared<eng::SoundClip>(eng::SoundClip{name, seconds});
}

GameAssets make() {
    GameAssets a;
    a.background = sprite("background", 19.2f, 10.8f);
    a.bow = sprite("bow", 0.7f, 2.6f);
    // The shaft runs from the nock (bottom) to the tip at the arrow's origin (top).
    a.arrowShaft = sprite("arrow_shaft", 0.12f, 1.6f, {0.5f, 1.0f});
    // The pivot sits 0.8 of the way up: 0.24 of the 0.3 height lies below the origin and 0.06
    // above it.
    a.arrowHead = sprite("arrow_head", 0.22f, 0.3f, {0.5f, 0.8f});
    a.arrowTrail = sprite("arrow_trail", 0.1f, 1.0f, {0.5f, 1.0f});
    // Each ring is 0.5 taller than the one before, at equal width. Centred on one point, a larger
    // ring shows 0.25 above and below the next smaller one.
    a.ring50 = sprite("ring_50", 0.3f, 0.4f);
    a.ring40 = sprite("ring_40", 0.3f, 0.9f);
    a.ring30 = sprite("ring_30", 0.3f, 1.4f);
    a.ring20 = sprite("ring_20", 0.3f, 1.9f);
    a.ring10 = sprite("ring_10", 0.3f, 2.4f);
    a.targetBack = sprite("target_back", 0.2f, 2.6f);
    a.lifeHeld = sprite("life_held", 1, 1);
    a.lifeLost = sprite("life_lost", 1, 1);
    a.plus50 = sprite("plus_50", 1.7f, 0.85f);
    a.plus40 = sprite("plus_40", 1.7f, 0.85f);
    a.plus30 = sprite("plus_30", 1.7f, 0.85f);
    a.plus20 = sprite("plus_20", 1.7f, 0.85f);
    a.plus10 = sprite("plus_10", 1.7f, 0.85f);
    a.plusArrows = sprite("plus_arrows", 1.4f, 0.6f);
    a.spark = sprite("spark", 0.3f, 0.3f);
    a.ringFlash = sprite("ring_flash", 0.3f, 0.4f);
    a.aimDot = sprite("aim_dot", 0.24f, 0.24f);
    a.button = sprite("button", 1, 1);
    a.panel = sprite("panel", 1, 1);
    a.darkOverlay = sprite("dark_overlay", 1, 1);
    // A pivot at the top edge makes the flag hang down from its position.
    a.flag = sprite("flag", 0.6f, 1.2f, {0.5f, 1.0f});
    a.menuPanel = sprite("menu_panel", 3, 4);
    a.titleBanner = sprite("title_banner", 8, 2);
    a.roundButton = sprite("round_button", 1, 1);
    a.toast = sprite("toast", 6, 1);
    a.videoFrame = sprite("video_frame", 16, 9);
    a.spinner = sprite("spinner", 1, 1);
    // The 16 by 9 shape matches the 620 by 349 boxes that the how-to-play screen gives these
    // pictures.
    a.howtoDrag = sprite("howto_drag", 16, 9);
    a.howtoTarget = sprite("howto_target", 16, 9);
    a.iconPlay = sprite("icon_play", 1, 1);
    a.iconHelp = sprite("icon_help", 1, 1);
    a.iconSoundOn = sprite("icon_sound_on", 1, 1);
    a.iconSoundOff = sprite("icon_sound_off", 1, 1);
    a.iconStar = sprite("icon_star", 1, 1);
    a.iconMail = sprite("icon_mail", 1, 1);
    a.iconShareA = sprite("icon_share_a", 1, 1);
    a.iconShareB = sprite("icon_share_b", 1, 1);
    a.iconHome = sprite("icon_home", 1, 1);
    a.iconRetry = sprite("icon_retry", 1, 1);
    a.iconBack = sprite("icon_back", 1, 1);
    a.iconMenu = sprite("icon_menu", 1, 1);
    a.iconTrophy = sprite("icon_trophy", 1, 1);
    a.iconClose = sprite("icon_close", 1, 1);
    a.iconExit = sprite("icon_exit", 1, 1);
    a.iconMore = sprite("icon_more", 1, 1);
    a.iconSettings = sprite("icon_settings", 1, 1);
    a.menuMusic = clip("menu_music", 10.0f);
    a.promoClip = std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"});
    a.swoosh = clip("swoosh", 0.35f);
    a.impact = clip("impact", 0.25f);
    a.miss = clip("miss", 0.3f);
    a.newBest = clip("new_best", 0.9f);
    a.click = clip("click", 0.12f);
    return a;
}

} // namespace

// The table is built once and lasts until the program exits, so callers may keep references or
// pointers to its fields, as buildHowToPlay does with its pictures.
const GameAssets& GameAssets::get() {
    static const GameAssets assets = make();
    return assets;
}

} // namespace scenes
