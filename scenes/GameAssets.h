// SPDX-License-Identifier: MIT
// The sprites and sound clips the scenes refer to, by name and size. The renderer and the
// audio backend find the art and samples by these names.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/render/Sprite.h"
#include "engine/video/VideoClip.h"

namespace scenes {

struct GameAssets {
    eng::SpriteRef background, bow, arrowShaft, arrowHead, arrowTrail;
    eng::SpriteRef ring50, ring40, ring30, ring20, ring10, targetBack;
    eng::SpriteRef lifeHeld, lifeLost;
    eng::SpriteRef plus50, plus40, plus30, plus20, plus10, plusArrows;
    eng::SpriteRef spark, ringFlash, aimDot;
    eng::SpriteRef button, panel, darkOverlay, flag;
    eng::SpriteRef menuPanel, titleBanner, roundButton, toast, videoFrame, spinner;
    eng::SpriteRef howtoDrag, howtoTarget;
    eng::SpriteRef iconPlay, iconHelp, iconSoundOn, iconSoundOff, iconStar, iconMail, iconShareA, iconShareB;
    eng::SpriteRef iconHome, iconRetry, iconBack, iconMenu, iconTrophy, iconClose, iconExit, iconMore, iconSettings;
    eng::SoundClipRef swoosh, impact, miss, newBest, click, menuMusic;
    eng::VideoClipRef promoClip;

    static const GameAssets& get();
};

} // namespace scenes
