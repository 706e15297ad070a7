// SPDX-License-Identifier: MIT
#include "scenes/MoreGamesPanel.h"

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/promotion/More_Games.h"
#include "game/promotion/ShowCrossPromoGames.h"
#include "game/promotion/UIFlexibleGridController.h"
#include "game/widgets/LoadingRotate.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

namespace {

// A rectangle spanning the part of its parent between two corners (0..1 of its width and height).
void span(eng::UiRect& r, eng::Vec2 from, eng::Vec2 to) {
    r.anchorMin = from;
    r.anchorMax = to;
    r.sizeDelta = {};
}

// Where the panel stands: a wide box with one row of games (the canvas fits this layout into
// any window shape).
struct Layout {
    eng::Vec2 boxPosition, boxSize, contentSize;
    int rows;
    float nameSize; // the games' names under their icons
};
constexpr Layout kLayout{{0, -220}, {1560, 600}, {1440, 300}, 1, 28};

// The content holder: rows of cells fitted to its height, centred.
SceneObject& buildContent(eng::Engine& e, SceneObject& box, const Layout& layout) {
    SceneObject& content = child(e, box, "MoreGamesContent");
    auto& area = rect(content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 25}, layout.contentSize);
    auto& grid = content.addComponent<eng::GridLayout>();
    grid.constraint = eng::GridLayout::Constraint::FixedRowCount;
    grid.constraintCount = layout.rows;
    grid.centred = true;
    auto& fit = content.addComponent<game::UIFlexibleGridController>();
    fit.rt = &area;
    fit.glg = &grid;
    // The games are buttons: 12 pixels apart even in a portrait window, where the box shrinks.
    fit.cellGap = 30;
    return content;
}

// A game's button: its icon over its name. Every copy carries the tag "prototype".
SceneObject& buildButtonTemplate(eng::Engine& e, SceneObject& box, const Layout& layout) {
    const auto& a = GameAssets::get();
    SceneObject& button = child(e, box, "MoreGamesButtonTemplate");
    rect(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 287});
    button.setTag(game::tag::kPrototype);
    eng::ui::image(button, a.panel);
    button.addComponent<eng::Button>();
    // The icon and the name share the cell, whatever size the grid gives it.
    SceneObject& icon = child(e, button, "Icon");
    span(rect(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {}), {0.12f, 0.3f}, {0.88f, 0.92f});
    eng::ui::image(icon, nullptr).preserveAspect = true;
    SceneObject& name = child(e, button, "Name");
    span(rect(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {}), {0.07f, 0.1f}, {0.93f, 0.28f});
    text(name, "", layout.nameSize);
    button.setActive(false);
    return button;
}

// Shown while no catalogue is cached (offline, or before the first download ends). Once a
// download failed or the device is offline, the spinner stops and "No connection" shows
// under the text, clear of the Back and Exit buttons below.
SceneObject& buildLoading(eng::Engine& e, SceneObject& box) {
    const auto& a = GameAssets::get();
    SceneObject& loading = child(e, box, "MoreGamesLoading");
    rect(loading, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 300});
    SceneObject& spinner = child(e, loading, game::name::kMoreGamesSpinner);
    rect(spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 70}, {120, 120});
    eng::ui::image(spinner, a.spinner);
    spinner.addComponent<game::LoadingRotate>();
    SceneObject& words = child(e, loading, "Text");
    rect(words, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {900, 60});
    text(words, game::label::kLookingForGames, 40);
    SceneObject& offline = child(e, loading, game::name::kMoreGamesNoConnection);
    rect(offline, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {900, 50});
    text(offline, game::label::kNoConnection, 36);
    offline.setActive(false);
    loading.setActive(false);
    return loading;
}

} // namespace

game::More_Games& buildMoreGamesPanel(eng::Engine& e, SceneObject& canvas, SceneObject& menu) {
    const auto& a = GameAssets::get();
    const Layout& layout = kLayout;
    SceneObject& panel = child(e, canvas, game::name::kMoreGamesPanel);
    eng::ui::stretch(panel);
    // The menu stays up beneath it, out of reach; the exit question the back key shows with it
    // stays within reach, and the key keeps its swap (More_Games).
    panel.addComponent<eng::ModalPanel>().keepsPanelsBeneath = true;
    SceneObject& box = child(e, panel, "Box");
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, layout.boxPosition, layout.boxSize).fitInParent = true;
    eng::ui::image(box, a.panel);
    SceneObject& heading = child(e, box, "Title");
    rect(heading, {0.5f, 1}, {0.5f, 1}, {0, -30}, {layout.boxSize.x * 0.8f, 90});
    text(heading, N_("More games from our studio"), 56);

    auto& host = panel.addComponent<game::ShowCrossPromoGames>();
    host.prototypeContent = &buildContent(e, box, layout);
    host.prototypeButton = &buildButtonTemplate(e, box, layout);
    host.prototypeLoading = &buildLoading(e, box);
    addPanelAnimator(panel);

    auto& controller = canvas.addComponent<game::More_Games>();
    controller.menuPanel = &menu;
    controller.moreGamesPanel = &panel;
    controller.bubblePop = a.click;
    labelButton(e, box, game::button::kMoreOk, {0.5f, 0}, {-170, 105}, {240, 90}, N_("Back"))
        .addListener(eng::bindWeak(controller, &game::More_Games::moreOk));
    labelButton(e, box, game::button::kMoreClose, {0.5f, 0}, {170, 105}, {240, 90}, N_("Exit"))
        .addListener(eng::bindWeak(controller, &game::More_Games::moreClose));
    panel.setActive(false);
    return controller;
}

} // namespace scenes
