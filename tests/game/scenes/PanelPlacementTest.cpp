// SPDX-License-Identifier: MIT
// Every panel holds what it shows, at every window shape: inside each box drawn with the panel
// picture, the texts' lines and the buttons stand within the picture's inner frame, and no two
// of them cover each other. The panels are measured as they rest once opened (unit scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "scenes/GameAssets.h"
#include "scenes/Scenes.h"

namespace {

using eng::Rect;
using eng::SceneObject;

// The panel picture's inner frame, as parts of its width and height from each side (the
// picture stretches over the box): 6% at the left, right and top, 9% at the bottom.
Rect innerFrame(const Rect& box) {
    return {box.x + 0.06f * box.width, box.y + 0.09f * box.height, 0.88f * box.width, 0.85f * box.height};
}

bool inside(const Rect& r, const Rect& frame) {
    constexpr float slack = 0.5f; // pixels of rounding
    return r.x >= frame.x - slack && r.y >= frame.y - slack && r.x + r.width <= frame.x + frame.width + slack &&
           r.y + r.height <= frame.y + frame.height + slack;
}

bool overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + ")";
}

// What a reader sees of a text: its rectangle's width (texts shrink to fit it) and one line's
// height about where the alignment puts it.
Rect textLine(const SceneObject& o, const eng::UiText& t) {
    const auto* ui = o.getComponent<eng::UiRect>();
    const Rect r = ui->screenRect();
    const float perUnit = ui->rectSize().y > 0 ? r.height / ui->rectSize().y : 1;
    const float line = std::min(r.height, t.fontSize * perUnit);
    float y = r.y + (r.height - line) / 2;
    switch (t.alignment) {
    case eng::Align::TopLeft:
    case eng::Align::Top:
    case eng::Align::TopRight: y = r.y + r.height - line; break;
    case eng::Align::BottomLeft:
    case eng::Align::Bottom:
    case eng::Align::BottomRight: y = r.y; break;
    default: break;
    }
    return {r.x, y, r.width, line};
}

struct Piece {
    std::string name;
    Rect rect;
    bool shown; // false for what waits hidden (the grid's prototype, the loading line)
};

// The buttons and the free-standing texts under a box (a button's own label goes with it).
void collect(const SceneObject& o, std::vector<Piece>& pieces, bool shown = true) {
    for (const auto& c : o.children()) {
        if (!c->getComponent<eng::UiRect>()) continue;
        const bool on = shown && c->activeSelf();
        if (c->getComponent<eng::Button>()) {
            pieces.push_back({c->name(), c->getComponent<eng::UiRect>()->screenRect(), on});
            continue;
        }
        if (const auto* t = c->getComponent<eng::UiText>()) pieces.push_back({c->name(), textLine(*c, *t), on});
        collect(*c, pieces, on);
    }
}

void forEachObject(const SceneObject& o, const std::function<void(const SceneObject&)>& fn) {
    fn(o);
    for (const auto& c : o.children()) forEachObject(*c, fn);
}

TEST(PanelPlacement, PanelsHoldTheirTextsAndButtonsApartAtEveryShape) {
    eng::Log::setStderrEnabled(false);
    const struct { int width, height; } shapes[] = {{1280, 720}, {1024, 768}, {720, 1280}, {2560, 1080}};
    const int sceneIndexes[] = {game::kStartPageScene, game::kGameScene, game::kHowToPlayScene, game::kScoreScene};
    for (const auto& s : shapes) {
        for (const int index : sceneIndexes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " scene " + std::to_string(index));
            eng::Engine engine;
            engine.screen().width = s.width;
            engine.screen().height = s.height;
            scenes::registerScenes(engine);
            engine.loadScene(index);
            engine.runFrame(1.0f / 60);

            int boxes = 0;
            for (const auto& root : engine.scene().roots()) {
                forEachObject(*root, [&](const SceneObject& box) {
                    const auto* image = box.getComponent<eng::UiImage>();
                    if (!image || image->sprite != scenes::GameAssets::get().panel) return;
                    ++boxes;
                    const Rect frame = innerFrame(box.getComponent<eng::UiRect>()->screenRect());
                    std::vector<Piece> pieces;
                    collect(box, pieces);
                    for (std::size_t i = 0; i < pieces.size(); ++i) {
                        EXPECT_TRUE(inside(pieces[i].rect, frame))
                            << box.name() << "/" << pieces[i].name << " " << describe(pieces[i].rect) << " outside "
                            << describe(frame);
                        for (std::size_t j = i + 1; j < pieces.size(); ++j)
                            EXPECT_FALSE(pieces[i].shown && pieces[j].shown && overlap(pieces[i].rect, pieces[j].rect))
                                << box.name() << ": " << pieces[i].name << " " << describe(pieces[i].rect) << " covers "
                                << pieces[j].name << " " << describe(pieces[j].rect);
                    }
                });
            }
            EXPECT_GT(boxes, 0) << "no panel found";
        }
    }
}

} // namespace
