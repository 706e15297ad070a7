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
#include "engine/ui/RawImage.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

namespace game {

class StreamVideo : public eng::ComponentOf<StreamVideo> {
public:
    eng::Handle<eng::RawImage> rawImage;
    eng::VideoClipRef DefaultVideoToPlay;
    eng::Handle<eng::Button> VideoPromoButton;
    eng::Handle<eng::Button> NoThanks;
    eng::Handle<eng::Button> WatchNow;
    eng::Handle<eng::UiText> GameTitle;
    std::string DefaultTitle;   // build setting "promo.default_title"
    std::string DefaultPackage; // build setting "promo.default_package"
    eng::Handle<eng::SceneObject> WatchVideoCanvas;
    eng::Handle<eng::UiImage> WatchVideoPanelImage;
    eng::Handle<eng::UiImage> WatchVideoPopupImage;
    eng::Handle<eng::UiImage> MaskImage;
    eng::Handle<eng::UiImage> LoadingIndicatorImage;

    // Whether the live popup of engine's game is on screen (its WatchVideoPopupImage enabled).
    static bool popupShown(eng::Engine& engine);

    void ShowCrossPromotionVideoPopupUI();
    void HideCrossPromotionVideoPopupUI(bool isGameOverHappened);
    void VideoAdWatchClosedWithoutReward();
    bool GameInstalled(const std::string& bundleID) const;

    void onCreate() override;

private:
    void RequestCrossPromotionVideo();
    void ShowDefault();
    eng::Sequence PrepareVideo(std::optional<std::string> url);
    void OnClick(const std::string& pckgName);

    eng::Handle<eng::VideoPlayer> videoPlayer;
};

} // namespace game
