// SPDX-License-Identifier: MIT
#include "scenes/SettingsPanel.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/screens/DesktopSettings.h"
#include "game/screens/KeyBindingRow.h"
#include "game/screens/LanguageChoice.h"
#include "game/screens/SettingSlider.h"
#include "game/screens/SettingSwitch.h"
#include "game/screens/SettingsPanel.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

namespace {

// Builds the settings panel out of rows, each with its words on the left and one control on the
// right. The row helpers share a pattern: row() makes the strip and appends it to panel.rows, then
// the helper adds a button, puts a game component on it and gives that component its key or action
// and the parts it works on. The order of the helper calls is therefore the order of the rows. The
// panel component must exist before the first row, and its layout runs once the rows, title and
// Done button are known.
constexpr float kControlHeight = 60;
constexpr float kWordsSize = 46;

// A row: its words on the left; the control goes on its right.
SceneObject& row(eng::Engine& e, SceneObject& box, game::SettingsPanel& panel, const std::string& name,
                 const char* words) {
    SceneObject& r = child(e, box, name + "Row");
    // Every row starts at the same place, the middle of the box's top edge; panel.layout() spreads
    // them later. The size comes from the panel component, so the rows and their layout share one
    // measure.
    panel.rows.emplace_back(&rect(r, {0.5f, 1}, {0.5f, 0.5f}, {}, {panel.rowWidth, panel.rowHeight}));
    SceneObject& w = child(e, r, "Words");
    rect(w, {0, 0.5f}, {0, 0.5f}, {0, 0}, {380, kControlHeight});
    text(w, words, kWordsSize).alignment = eng::Align::Left;
    return r;
}

// A control at the right end of its row.
eng::Vec2 atRight(float width) { return {-width / 2, 0}; }

void switchRow(eng::Engine& e, SceneObject& box, game::SettingsPanel& panel, const char* control, const char* words,
               const char* key, game::SettingSwitch::WhenMissing whenMissing) {
    const auto& a = GameAssets::get();
    SceneObject& r = row(e, box, panel, control, words);
    constexpr float kWidth = 210;
    // The offset counts from the row's right edge: for a width of 210, atRight gives -105, half
    // the control's width inwards, so its right side ends at the row's end.
    eng::Button& button = eng::ui::button(e, r, control, {1, 0.5f}, atRight(kWidth), {kWidth, kControlHeight}, nullptr,
                                          game::text::kOn, 40);
    // The words inside the track, clear of the knob.
    SceneObject& state = *button.object().findChild("Label");
    state.getComponent<eng::UiRect>()->sizeDelta = {-40, 0};
    SceneObject& knob = child(e, button.object(), "Knob");
    // The knob is 52 units across in a track 60 high, which leaves 4 above and below it.
    eng::UiRect& knobRect = rect(knob, {0, 0.5f}, {0, 0.5f}, {0, 0}, {kControlHeight - 8, kControlHeight - 8});
    eng::ui::image(knob, a.roundButton);
    auto& setting = button.object().addComponent<game::SettingSwitch>();
    setting.key = key;
    // The value to take when nothing is stored under the key; it differs by row, so the caller
    // chooses it.
    setting.whenMissing = whenMissing;
    setting.bubblePop = a.click;
    setting.label = state.getComponent<eng::UiText>();
    setting.track = button.object().getComponent<eng::UiImage>();
    setting.knob = &knobRect;
    button.addListener(bindWeak(setting, &game::SettingSwitch::toggle));
}

void sliderRow(eng::Engine& e, SceneObject& box, game::SettingsPanel& panel, const char* control, const char* words,
               const char* key, int minimum, int maximum, bool storesAtRelease) {
    const auto& a = GameAssets::get();
    SceneObject& r = row(e, box, panel, control, words);
    constexpr float kValueWidth = 110, kWidth = 280, kKnob = 50;
    // Leaves the last 110 units of the row to the value text: the centre lies at -110 - 140 =
    // -250, so the slider reaches from -390 to -110.
    eng::Button& button = eng::ui::button(e, r, control, {1, 0.5f}, {-kValueWidth - kWidth / 2, 0},
                                          {kWidth, kControlHeight}, nullptr, "");
    // The button is only the slider's reach; its bar, fill and knob show the value.
    button.object().getComponent<eng::UiImage>()->color = {1, 1, 1, 0};
    SceneObject& track = child(e, button.object(), "Track");
    eng::UiRect& trackRect = stretch(track);
    trackRect.anchorMin = {0, 0.5f};
    trackRect.anchorMax = {1, 0.5f};
    // Both anchors sit at half height, so 16 is the bar's own height, while -50 shortens its width
    // from 280 to 230. The knob is centred on its position along the bar, so at either end it
    // sticks out by 25 and still stays within the button.
    trackRect.sizeDelta = {-kKnob, 16};
    eng::ui::image(track, nullptr).color = game::SettingSwitch::kOffColor;
    SceneObject& fill = child(e, track, "Fill");
    eng::UiRect& fillRect = stretch(fill);
    eng::ui::image(fill, nullptr).color = game::SettingSwitch::kOnColor;
    SceneObject& knob = child(e, track, "Knob");
    eng::UiRect& knobRect = rect(knob, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kKnob, kKnob});
    eng::ui::image(knob, a.roundButton);
    SceneObject& value = child(e, r, std::string(control) + "Value");
    rect(value, {1, 0.5f}, {1, 0.5f}, {0, 0}, {kValueWidth, kControlHeight});
    eng::UiText& valueText = text(value, "", kWordsSize);
    valueText.alignment = eng::Align::Right;
    button.takesSideKeys = true;
    // No listener is added to this button, unlike in the other rows; the component on the same
    // object does the work through the parts given below.
    auto& slider = button.object().addComponent<game::SettingSlider>();
    slider.key = key;
    slider.minimum = minimum;
    slider.maximum = maximum;
    // With nothing stored, a slider that begins at kMinUiSize falls back to its minimum and any
    // other to its maximum, so the volumes start at 100. The test looks at the number and not the
    // key: a new slider with that same minimum would also start at its lowest value.
    slider.whenMissing = minimum == game::DesktopSettings::kMinUiSize ? minimum : maximum;
    slider.step = 10;
    // A slider that stores at release moves in tens, the same as its step; the others move by
    // single units.
    slider.grain = storesAtRelease ? 10 : 1;
    slider.storesAtRelease = storesAtRelease;
    slider.bubblePop = a.click;
    slider.track = &trackRect;
    slider.fill = &fillRect;
    slider.knob = &knobRect;
    slider.valueText = &valueText;
}

void keyRow(eng::Engine& e, SceneObject& box, game::SettingsPanel& panel, const char* control, const char* words,
            game::Action action) {
    const auto& a = GameAssets::get();
    SceneObject& r = row(e, box, panel, control, words);
    constexpr float kWidth = 370;
    eng::Button& button =
        labelButton(e, r, control, {1, 0.5f}, atRight(kWidth), {kWidth, kControlHeight}, game::text::kPressAKey);
    auto& keys = button.object().addComponent<game::KeyBindingRow>();
    keys.action = action;
    keys.bubblePop = a.click;
    keys.label = button.object().findChild("Label")->getComponent<eng::UiText>();
    button.addListener(bindWeak(keys, &game::KeyBindingRow::listen));
    // Key rows are also listed apart from panel.rows, so the panel can reach their components and
    // not only their rectangles.
    panel.keyRows.emplace_back(&keys);
}

void languageRow(eng::Engine& e, SceneObject& box, game::SettingsPanel& panel) {
    const auto& a = GameAssets::get();
    SceneObject& r = row(e, box, panel, game::button::kLanguageChoice, game::text::kLanguage);
    constexpr float kWidth = 370;
    eng::Button& button = labelButton(e, r, game::button::kLanguageChoice, {1, 0.5f}, atRight(kWidth),
                                      {kWidth, kControlHeight}, game::text::kSystemLanguage);
    button.takesSideKeys = true;
    auto& choice = button.object().addComponent<game::LanguageChoice>();
    choice.bubblePop = a.click;
    choice.label = button.object().findChild("Label")->getComponent<eng::UiText>();
    button.addListener(bindWeak(choice, &game::LanguageChoice::next));
}

} // namespace

SceneObject& buildSettingsPanel(eng::Engine& e, SceneObject& canvas) {
    using Missing = game::SettingSwitch::WhenMissing;
    namespace b = game::button;
    namespace t = game::text;
    namespace k = game::key;
    SceneObject& p = titledPanel(e, canvas, "SettingsPanel", {1860, 1040}, t::kSettings);
    // The names "Box" and "Title" are those titledPanel gives its parts; they are used unchecked,
    // so a renaming there must be followed here.
    SceneObject& box = *p.findChild("Box");
    // The heading's words within its room above the rows (game::SettingsPanel::titleRoom).
    box.findChild("Title")->getComponent<eng::UiText>()->fontSize = 52;
    auto& panel = p.addComponent<game::SettingsPanel>();
    panel.box = box.getComponent<eng::UiRect>();
    // The first column.
    sliderRow(e, box, panel, b::kMusicVolumeSlider, t::kMusicVolume, k::kMusicVolume, 0, 100, false);
    sliderRow(e, box, panel, b::kEffectsVolumeSlider, t::kEffectsVolume, k::kEffectsVolume, 0, 100, false);
    sliderRow(e, box, panel, b::kUiSizeSlider, t::kUiSize, k::kUiSize, game::DesktopSettings::kMinUiSize,
              game::DesktopSettings::kMaxUiSize, true);
    switchRow(e, box, panel, b::kFullscreenSwitch, t::kFullscreen, k::kFullscreen, Missing::Off);
    switchRow(e, box, panel, b::kAimGuideSwitch, t::kAimGuide, k::kAimGuide, Missing::AimGuide);
    switchRow(e, box, panel, b::kReducedMotionSwitch, t::kReducedMotion, k::kReducedMotion, Missing::Off);
    languageRow(e, box, panel);
    // Taken between the two groups, this marks where the second column begins: three sliders,
    // three switches and the language make 7, and the 6 rows below follow. A row added above this
    // line joins the first column.
    panel.firstColumnRows = static_cast<int>(panel.rows.size());
    // The second.
    switchRow(e, box, panel, "RemindersSwitch", t::kReminders, k::kReminders, Missing::On);
    switchRow(e, box, panel, "UsageStatisticsSwitch", t::kUsageStatistics, k::kUsageStatistics, Missing::On);
    keyRow(e, box, panel, b::kAimUpKey, t::kAimUp, game::Action::AimUp);
    keyRow(e, box, panel, b::kAimDownKey, t::kAimDown, game::Action::AimDown);
    keyRow(e, box, panel, b::kDrawKey, t::kDraw, game::Action::Draw);
    keyRow(e, box, panel, b::kPauseKey, t::kPause, game::Action::Pause);
    eng::Button& done = labelButton(e, box, b::kCloseSettings, {0.5f, 0}, {0, 150}, {260, 80}, t::kDone);
    // Done only hides the panel, so the same object can be shown again.
    done.addListener(bindWeak(p, [](SceneObject& self) { self.setActive(false); }));
    panel.done = &done;
    panel.title = box.findChild("Title")->getComponent<eng::UiRect>();
    p.getComponent<eng::ModalPanel>()->onBack = bindWeak(panel, &game::SettingsPanel::back);
    // Needs the rows, the column split, the title and the Done button set above, so it stays after
    // them.
    panel.layout();
    p.setActive(false);
    return p;
}

} // namespace scenes
