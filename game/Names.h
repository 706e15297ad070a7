// SPDX-License-Identifier: MIT
// The game's own names, each declared once: the settings-store keys players' files carry, the
// scenes, the object names and tags that code, scenes and scripts look up, and the log lines
// that log readers and tests match. They are the game's design letter for letter, odd spellings
// included ("CameFromGamePlayTarvix", "asdfghjkl"): this is the one place they are written, and
// they must not be corrected, since stored files, scripts and log readers depend on them.
#pragma once

#include "engine/os/TextMark.h" // N_: the player-visible texts below are in the catalogues (po/)

namespace game {

// The scenes of the build, by build index (loads by index), and their names.
enum SceneIndex : int {
    kStartPageScene = 0, // the start page: menu, sound switch, panels
    kGameScene = 1,      // the game
    kHowToPlayScene = 2, // the how-to-play screen
    kScoreScene = 3,     // the score screen, loaded by its name
};

namespace scene {
inline constexpr char kStartPage[] = "StartPage"; // build index 0
inline constexpr char kGame[] = "Game";           // build index 1
inline constexpr char kHowToPlay[] = "HowToPlay"; // build index 2
inline constexpr char kScore[] = "Score";         // build index 3; the menu loads it by this name
} // namespace scene

// Settings-store keys (integers; a missing key reads 0).
namespace key {
inline constexpr char kVolume[] = "Volume";               // 1 sound on, 2 muted, missing: not yet set
inline constexpr char kBestScore[] = "bestScore";         // the best score of any finished game
inline constexpr char kPreviousScore[] = "previousScore"; // the score of the last finished game
inline constexpr char kReviveGame[] = "ReviveGame";       // 1 from a revive's acceptance until it is settled
inline constexpr char kCameFromGamePlay[] = "CameFromGamePlayTarvix"; // 1 after a return to the start page
inline constexpr char kJsonVersionOnDevice[] = "JsonVersionOnDevice"; // the catalogue version of the cached bundle
inline constexpr char kNextGameIndex[] = "NextGameIndex";             // the next video entry of the catalogue
inline constexpr char kRateUs[] = "RateUsLorvane";            // 1 after feedback was sent or the store page opened
inline constexpr char kReminders[] = "Reminders";             // the player's reminders switch (missing: on)
inline constexpr char kUsageStatistics[] = "UsageStatistics"; // the player's statistics switch (missing: on)
// The desktop player's own settings (each missing: its default).
inline constexpr char kMusicVolume[] = "MusicVolume";     // 0-100, missing: 100
inline constexpr char kEffectsVolume[] = "EffectsVolume"; // 0-100, missing: 100
inline constexpr char kFullscreen[] = "Fullscreen";       // 1 fullscreen, missing or 0: a window
inline constexpr char kAimGuide[] = "AimGuide";           // 1 on, 0 off, missing: on for the first three games
inline constexpr char kReducedMotion[] = "ReducedMotion"; // 1: no bursts, flashes or shakes; missing: 0
inline constexpr char kUiSize[] = "UiSize";               // 100-200 (per cent), missing: 100
inline constexpr char kLanguage[] = "Language"; // "en", "de", "fr", "es", "it", "pt_BR"; missing: the system's
// (stored as the language's place in DesktopSettings::languages(): 0 the system's, 1 "en", ...)
inline constexpr char kKeyAimUp[] = "KeyAimUp"; // key bindings: a key's script name, missing: the default
// (stored as the key's place in eng::Key plus one: game/screens/KeyBindings.h)
inline constexpr char kKeyAimDown[] = "KeyAimDown";
inline constexpr char kKeyDraw[] = "KeyDraw";
inline constexpr char kKeyPause[] = "KeyPause";
inline constexpr char kFirstGameHintShown[] = "FirstGameHintShown"; // 1 once the first-game hint was shown
inline constexpr char kGamesPlayed[] = "GamesPlayed";               // finished games, for the aim guide's default
} // namespace key

// The values of key::kVolume, and what each plays.
namespace volume {
inline constexpr int kUnset = 0; // never switched: one-shot sounds are silent, the menu music plays
inline constexpr int kOn = 1;    // every sound plays (stored when the key is missing)
inline constexpr int kMuted = 2; // nothing plays
} // namespace volume

// Object names and tags that code looks up or scripts click and dump.
namespace name {
// the game scene
inline constexpr char kBow[] = "Bow";                           // the bow, with its BowController
inline constexpr char kRope[] = "Rope";                         // the bow's string, a child of the bow
inline constexpr char kBowTopPoint[] = "BowTopPoint";           // the string's upper tip
inline constexpr char kBowBottomPoint[] = "BowBottomPoint";     // the string's lower tip
inline constexpr char kArrow[] = "Arrow";                       // every arrow made from the template
inline constexpr char kArrowHead[] = "ArrowHead";               // an arrow's tip
inline constexpr char kArrowLowPoint[] = "ArrowLowPoint";       // an arrow's nock
inline constexpr char kTrail[] = "trail";                       // an arrow's trail, under its nock
inline constexpr char kArrowClampPoints[] = "ArrowClampPoints"; // the box an arrow on the bow keeps to
inline constexpr char kLeftClampPoint[] = "LeftClampPoint";
inline constexpr char kRightClampPoint[] = "RightClampPoint";
inline constexpr char kClickLimitPoint[] = "ClickLimitPoint"; // drags start left of it
inline constexpr char kTarget[] = "Target";                   // the target, with its Target
inline constexpr char kTargetArea[] = "TargetArea";           // the area of the random places
inline constexpr char kTargetAreaLow[] = "LP";                // its lower-left corner
inline constexpr char kTargetAreaHigh[] = "TP";               // its upper-right corner
inline constexpr char kPlusArrowEffect[] = "PlusArrowEffect"; // where the "+2 arrows" effect shows
inline constexpr char kUiCanvas[] = "UICanvas";               // the play screen's canvas, flying arrows' parent
inline constexpr char kScoreText[] = "ScoreText";             // "Score : N"
inline constexpr char kArrowsText[] = "ArrowsText";           // "Arrows : N"
inline constexpr char kLife1[] = "Life1";                     // the three life images
inline constexpr char kLife2[] = "Life2";
inline constexpr char kLife3[] = "Life3";
inline constexpr char kMoreGamesPanel[] = "MoreGamesPanel";               // the more-games panel of the start page
inline constexpr char kExitPanel[] = "ExitPanel";                         // the start page's exit question
inline constexpr char kMoreGamesSpinner[] = "Spinner";                    // the more-games loading object's spinner
inline constexpr char kMoreGamesNoConnection[] = "MoreGamesNoConnection"; // its "No connection" line
inline constexpr char kBestText[] = "BestText";                           // the play screen's "Best: N"
inline constexpr char kStreakText[] = "StreakText";                       // "N in a row", from the third hit in a row
inline constexpr char kMissText[] = "MissText";                           // the "Miss" cue's template
inline constexpr char kNewBestText[] = "NewBestText";                     // the score panel's "New best!"
inline constexpr char kShotFeedback[] = "ShotFeedback";                   // the hits' and misses' effects
inline constexpr char kAimGuide[] = "AimGuide";                           // the dotted trajectory while drawing
inline constexpr char kFirstGameHint[] = "FirstGameHint";                 // the first game's controls overlay
// The target's glide marks, a top and a bottom for each of the five pairs.
inline constexpr const char* kTopMarks[] = {"TopPos", "TopPos1", "TopPos2", "TopPos3", "TopPos4"};
inline constexpr const char* kBottomMarks[] = {"BottomPos", "BottomPos1", "BottomPos2", "BottomPos3", "BottomPos4"};
} // namespace name

// The buttons, by the object names scripts and tests click (`click PlayButton`).
namespace button {
inline constexpr char kBack[] = "BackButton";
inline constexpr char kMenu[] = "MenuButton";
inline constexpr char kVideoPromo[] = "VideoPromoButton";
inline constexpr char kRetry[] = "RetryButton";
inline constexpr char kHome[] = "HomeButton";
inline constexpr char kScoreRateUs[] = "ScoreRateUsButton";
inline constexpr char kPromoAd[] = "PromoAdButton";
inline constexpr char kMoreOk[] = "MoreOkButton";
inline constexpr char kMoreClose[] = "MoreCloseButton";
inline constexpr char kFeedback[] = "FeedbackButton";
inline constexpr char kStore[] = "StoreButton";
inline constexpr char kCloseRateUs[] = "CloseRateUsButton";
inline constexpr char kPlay[] = "PlayButton";
inline constexpr char kHowToPlay[] = "HowToPlayButton";
inline constexpr char kScores[] = "ScoresButton";
inline constexpr char kSoundOn[] = "SoundOnButton";
inline constexpr char kSoundOff[] = "SoundOffButton";
inline constexpr char kFacebook[] = "FacebookButton";
inline constexpr char kTwitter[] = "TwitterButton";
inline constexpr char kQuit[] = "QuitButton";
inline constexpr char kStay[] = "StayButton";
inline constexpr char kCloseSettings[] = "CloseSettingsButton";
// The settings panel's controls beside its two switches (RemindersSwitch, UsageStatisticsSwitch).
inline constexpr char kMusicVolumeSlider[] = "MusicVolumeSlider";
inline constexpr char kEffectsVolumeSlider[] = "EffectsVolumeSlider";
inline constexpr char kUiSizeSlider[] = "UiSizeSlider";
inline constexpr char kFullscreenSwitch[] = "FullscreenSwitch";
inline constexpr char kAimGuideSwitch[] = "AimGuideSwitch";
inline constexpr char kReducedMotionSwitch[] = "ReducedMotionSwitch";
inline constexpr char kLanguageChoice[] = "LanguageChoice";
inline constexpr char kAimUpKey[] = "AimUpKey";
inline constexpr char kAimDownKey[] = "AimDownKey";
inline constexpr char kDrawKey[] = "DrawKey";
inline constexpr char kPauseKey[] = "PauseKey";
inline constexpr char kRateUs[] = "RateUsButton";
inline constexpr char kSettings[] = "SettingsButton";
inline constexpr char kMoreGames[] = "MoreGamesButton";
inline constexpr char kPause[] = "PauseButton";         // the HUD's pause, for the mouse and touch
inline constexpr char kResume[] = "ResumeButton";       // the pause screen's way back into the game
inline constexpr char kPauseMenu[] = "PauseMenuButton"; // the pause screen's way out to the start page
} // namespace button

namespace tag {
inline constexpr char kTargetCollider[] = "TargetCollider"; // what an arrow's tip sticks in
inline constexpr char kPrototype[] = "prototype";           // the more-games grid's buttons
inline constexpr char kArrow[] = "Arrow";                   // every arrow made from the template
} // namespace tag

// The target's rings, as their colliders are named, centre first.
namespace ring {
inline constexpr char k50[] = "50Point-Collider";
inline constexpr char k40[] = "40Point-Collider";
inline constexpr char k30[] = "30Point-Collider";
inline constexpr char k20[] = "20Point-Collider";
inline constexpr char k10[] = "10Point-Collider";
} // namespace ring

// Animator states and triggers.
namespace anim {
inline constexpr char kPanelIn[] = "ScorePanelIn";   // a panel scaling in
inline constexpr char kPanelOut[] = "ScorePanelOut"; // a panel scaling out
inline constexpr char kHide[] = "Hide";              // an arrow's hide animation, once it has struck
} // namespace anim

// Log lines kept word for word: log readers and the tests look for them as they stand.
namespace logText {
inline constexpr char kNullData[] = "Null Data";         // records saved before any were loaded
inline constexpr char kLifeLost[] = "Number of count+";  // + the lives left, after a miss
inline constexpr char kReviveOffered[] = "asdfghjkl";    // the revive offer opens
inline constexpr char kInterstitialShow[] = " ANDROID "; // the game-end interstitial is asked for
inline constexpr char kInterstitialLoaded[] = "HandleInterstitialLoaded event received.";
inline constexpr char kInterstitialFailed[] = "HandleInterstitialFailedToLoad event received with message: ";
inline constexpr char kInterstitialClosed[] = "Handle Interstitial Closed event received";
inline constexpr char kInBackground[] = "App in Background2";   // the app was paused
inline constexpr char kArrowIsHit[] = " ArrowHead.arrowIsHit "; // + the flag, each step of a glide
inline constexpr char kSwooshVolume[] = "ound--------------------------------------------["; // + "Volume"
inline constexpr char kBackKey[] = "escape....";                    // the back key on the start page
inline constexpr char kExitPanelShown[] = "hided main panel...";    // the exit panel comes up
inline constexpr char kExitPanelHidden[] = "Showing main panel..."; // the exit panel goes
inline constexpr char kQuitting[] = "Working............";          // the quit helper was called
inline constexpr char kMultipleAds[] = "---> Multiple instances of ads";
inline constexpr char kEndingGame[] = "---> Ending game called";
inline constexpr char kStreamVideoFound[] = "---> EStream video instance not null";
inline constexpr char kStreamVideoMissing[] = "---> EStream video instance is null";
inline constexpr char kBackEndsGame[] = "1............"; // the back key declines the revive offer
inline constexpr char kRewardedLoaded[] = "HandlerewardedAdLoaded event received";
inline constexpr char kRewardedFailed[] = "HandlerewardedAdFailedToLoad event received with message: ";
inline constexpr char kRewardedOpened[] = "HandlerewardedAdOpened event received";
inline constexpr char kRewardedRewarded[] = "HandlerewardedAdRewarded event received for "; // + "ReviveGame"
inline constexpr char kRewardedClosed[] = "HandlerewardedAdClosed event received";
inline constexpr char kVideoShown[] = "Video loaded method...";
inline constexpr char kVideoNotLoaded[] = "Video is not loaded...";
inline constexpr char kContinueNotLoaded[] = "Continue not loaded...";
inline constexpr char kNoInternet[] = "no internet";
inline constexpr char kToastOnUiThread[] = "Running on UI thread";
inline constexpr char kRevived[] = "Video for Revive";
inline constexpr char kWaitForAdComplete[] = "Inside WaitForAdComplete";
inline constexpr char kWaitManagerFound[] = "()()()()()()()()()()";
inline constexpr char kWaitEndsGame[] = "checking gameover is not null";
inline constexpr char kWaitDone[] = "******************************";
inline constexpr char kVideoPrepared[] = "Done Preparing Video";
inline constexpr char kNoBundle[] = "Show Game Error AsssetBundle Not Exist: ";
inline constexpr char kGamesCount[] = "games count:  ";                     // + the catalogue's games
inline constexpr char kWriteFailed[] = "IOException while ";                // + what + " Write: " + why
inline constexpr char kTokenReceived[] = "Received Registration Token: ";   // + the masked token
inline constexpr char kMessageReceived[] = "Received a new message from: "; // + the sender
} // namespace logText

// Toasts the player reads (translated where they are drawn; the trace keeps these words).
namespace toast {
inline constexpr char kVideoNotAvailable[] = N_("Video is not avilable,Try again!");
inline constexpr char kCheckInternet[] = N_("Check your internet connection & try again!");
// %s: what (link::), when the device cannot open it
inline constexpr char kCannotOpen[] = N_("Could not open %s");
} // namespace toast

// What a link opens, as the player reads it in toast::kCannotOpen.
namespace link {
inline constexpr char kFacebookPage[] = N_("the Facebook page"); // the studio's Facebook page
inline constexpr char kTwitterPage[] = N_("the Twitter page");   // the studio's Twitter page
inline constexpr char kMail[] = N_("the mail app");              // the feedback mail
inline constexpr char kStorePage[] = N_("the store page");       // a game's store page (rating, promotion)
} // namespace link

// Texts the player reads in the settings panel.

// Texts the player reads in the panels.
namespace label {
inline constexpr char kLookingForGames[] = N_("Looking for more games..."); // under the more-games spinner
inline constexpr char kNoConnection[] = N_("No connection"); // under it once a fetch failed or the device is offline
inline constexpr char kPause[] = N_("Pause");                // the HUD's pause button
inline constexpr char kResume[] = N_("Resume");              // the pause screen's button that plays on
inline constexpr char kMenu[] = N_("Menu"); // the HUD's and the pause screen's way out to the start page
} // namespace label

// Texts the player reads on the play screen, the score panel and the settings; "%d" and "%s"
// stand for what is put in (eng::UiText::setFormatted).
namespace text {
inline constexpr char kBest[] = N_("Best: %d");      // the best score, on the play screen
inline constexpr char kInARow[] = N_("%d in a row"); // hits in a row, from three on
inline constexpr char kMiss[] = N_("Miss");          // where a missed arrow left the field
inline constexpr char kNewBest[] = N_("New best!");  // on the score panel when the best was beaten
inline constexpr char kHintPointer[] = N_("Drag back from the bow and let go"); // mouse and touch
inline constexpr char kHintKeys[] = N_("Hold Space, aim with Up and Down");
inline constexpr char kHintKeysBound[] = N_("Hold %s, aim with %s and %s"); // draw, aim up, aim down as bound
inline constexpr char kHintPad[] = N_("Hold the right trigger, aim with the stick");
// The settings panel.
inline constexpr char kSettings[] = N_("Settings");
inline constexpr char kReminders[] = N_("Reminders");
inline constexpr char kUsageStatistics[] = N_("Usage statistics");
inline constexpr char kMusicVolume[] = N_("Music");
inline constexpr char kEffectsVolume[] = N_("Effects");
inline constexpr char kUiSize[] = N_("UI size");
inline constexpr char kFullscreen[] = N_("Fullscreen");
inline constexpr char kAimGuide[] = N_("Aim guide");
inline constexpr char kReducedMotion[] = N_("Reduced motion");
inline constexpr char kLanguage[] = N_("Language");
inline constexpr char kAimUp[] = N_("Aim up");
inline constexpr char kAimDown[] = N_("Aim down");
inline constexpr char kDraw[] = N_("Draw");
inline constexpr char kPause[] = N_("Pause");
inline constexpr char kDone[] = N_("Done");
inline constexpr char kOn[] = N_("On");
inline constexpr char kOff[] = N_("Off");
inline constexpr char kPercent[] = N_("%d%%");                  // a slider's value: the number, then a per cent sign
inline constexpr char kPressAKey[] = N_("Press a key");         // a key binding's row waiting for its key
inline constexpr char kKeyOr[] = "%s / %s";                     // two keys bound to one action
inline constexpr char kSystemLanguage[] = N_("System");         // the language row: follow the system's language
inline constexpr char kPauseHint[] = N_("Press %s to play on"); // the player's pause: the key that ends it
// The keys' names on the key binding rows (the letters and digits show as themselves).
inline constexpr char kKeyUp[] = N_("Up");
inline constexpr char kKeyDown[] = N_("Down");
inline constexpr char kKeyLeft[] = N_("Left");
inline constexpr char kKeyRight[] = N_("Right");
inline constexpr char kKeySpace[] = N_("Space");
} // namespace text

} // namespace game
