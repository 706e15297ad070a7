#include "game/shooting/ScaleBG.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"

namespace game {

void ScaleBG::onFirstEnabled() {
    auto* display = object().getComponent<eng::SpriteDisplay>();
    const eng::Camera* camera = engine().mainCamera();
    if (!display || !camera) return;
    object().setLocalScale({1, 1, 1});
    const eng::Bounds b = display->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    const eng::Screen& s = engine().screen();
    const float v = 2 * camera->orthographicSize;
    const float u = v / static_cast<float>(s.height) * static_cast<float>(s.width);
    object().setLocalScale({u / b.size.x, v / b.size.y, 1});
}

} // namespace game
