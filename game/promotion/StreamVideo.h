// SPDX-License-Identifier: MIT
// The video promotion popup that carries the revive offer: beside its accept and decline
// buttons it plays, muted and looping, a promotion video of one of the maker's other games
// (the next video entry of the cached catalogue, or the built-in clip offline or without a
// catalogue), shows that game's title and opens its store page from the promotion button.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

namespace game {

class StreamVideo : public eng::ComponentOf<StreamVideo> {
public:
    eng::Handle<eng::RawImage> rawImage;
    eng::VideoClipRef defaultVideoToPlay;
    eng::Handle<eng::Button> videoPromoButton;
    eng::Handle<eng::Button> noThanks;
    eng::Handle<eng::Button> watchNow;
    eng::Handle<eng::UiText> gameTitle;
    std::string defaultTitle;   // run setting "promo.default_title"
    std::string defaultPackage; // run setting "promo.default_package"
    eng::Handle<eng::SceneObject> watchVideoCanvas;
    eng::Handle<eng::UiImage> watchVideoPanelImage;
    eng::Handle<eng::UiImage> watchVideoPopupImage;
    eng::Handle<eng::UiImage> maskImage;
    eng::Handle<eng::UiImage> loadingIndicatorImage;
    // Up exactly while the popup is: its shade takes the presses beside the box, and nothing
    // beneath can be focused or pressed.
    eng::Handle<eng::ModalPanel> modalPanel;

    // Whether the live popup of engine's game is on screen (its watchVideoPopupImage enabled).
    static bool popupShown(eng::Engine& engine);

    void showCrossPromotionVideoPopupUI();
    void hideCrossPromotionVideoPopupUI(bool isGameOverHappened);
    void videoAdWatchClosedWithoutReward();
    bool gameInstalled(const std::string& bundleID) const;

    void onCreate() override;

private:
    void requestCrossPromotionVideo();
    void showDefault();
    eng::Sequence prepareVideo(std::optional<std::string> url);
    void onClick(const std::string& pckgName);

    eng::Handle<eng::VideoPlayer> videoPlayer;
};

} // namespace game
