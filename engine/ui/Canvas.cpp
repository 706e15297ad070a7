// SPDX-License-Identifier: MIT
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace eng {

namespace {

// Whether the object shows a picture over the whole screen (a panel's shade).
bool shadesScreen(const SceneObject& o, const Rect& screen) {
    const auto* image = o.getComponent<UiImage>();
    const auto* rect = o.getComponent<UiRect>();
    if (!image || !image->isActiveAndEnabled() || !rect) return false;
    const Rect r = rect->screenRect();
    return r.x <= screen.x && r.y <= screen.y && r.x + r.width >= screen.x + screen.width &&
           r.y + r.height >= screen.y + screen.height;
}

// Every button of a canvas's own tree, in tree order (nested canvases keep theirs); a picture
// over the whole screen drawn after buttons (an open panel's shade) hides them from the keys.
void collectButtons(const SceneObject& o, bool isRoot, const Rect& screen, std::vector<Button*>& out) {
    if (!o.activeInHierarchy() || (!isRoot && o.getComponent<Canvas>())) return;
    if (!isRoot && shadesScreen(o, screen)) out.clear();
    if (auto* b = o.getComponent<Button>(); b && b->isActiveAndEnabled() && b->interactable) out.push_back(b);
    for (auto& child : o.children()) collectButtons(*child, false, screen, out);
}

void listButtons(const SceneObject& o, bool isRoot, std::vector<Handle<Button>>& out,
                 std::vector<Handle<ModalPanel>>& panels) {
    if (!isRoot && o.getComponent<Canvas>()) return;
    if (auto* b = o.getComponent<Button>()) out.emplace_back(b);
    if (auto* m = o.getComponent<ModalPanel>()) panels.emplace_back(m);
    for (auto& child : o.children()) listButtons(*child, false, out, panels);
}

bool inside(const SceneObject& o, const SceneObject& ancestor) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

} // namespace

float Canvas::scaleFactor() const {
    const Screen& s = engine().screen();
    if (s.width <= 0 || s.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float widthRatio = static_cast<float>(s.width) / referenceResolution.x;
    const float heightRatio = static_cast<float>(s.height) / referenceResolution.y;
    // What the window's shape and size ask for.
    float fromScreen = 1;
    switch (scaleMode) {
    case ScaleMode::ShortSide:
        fromScreen =
            static_cast<float>(std::min(s.width, s.height)) / std::min(referenceResolution.x, referenceResolution.y);
        break;
    case ScaleMode::FitReference: fromScreen = std::min(widthRatio, heightRatio); break;
    case ScaleMode::Blend:
        fromScreen = std::exp(std::lerp(std::log(widthRatio), std::log(heightRatio), matchWidthOrHeight));
        break;
    }
    // Readable in any window: never smaller than the least size.
    const float base = std::max(fromScreen, minimumScale);
    // The player's UI size scales that, as far as the layout keeps its least room.
    const float uiScale = s.uiScale > 0 ? s.uiScale : 1;
    if (uiScale <= 1 || leastUnits.x <= 0 || leastUnits.y <= 0) return uiScale * base;
    const float roomy =
        std::min(static_cast<float>(s.width) / leastUnits.x, static_cast<float>(s.height) / leastUnits.y);
    return std::min(uiScale * base, std::max(base, roomy));
}

Rect Canvas::screenRect() const {
    const Screen& s = engine().screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

const std::vector<Handle<Button>>& Canvas::ownButtons() const {
    const std::uint64_t version = engine().structureVersion();
    if (ownButtons_.version != version) {
        ownButtons_.buttons.clear();
        ownButtons_.panels.clear();
        listButtons(object(), true, ownButtons_.buttons, ownButtons_.panels);
        ownButtons_.version = version;
    }
    return ownButtons_.buttons;
}

const std::vector<Handle<ModalPanel>>& Canvas::ownPanels() const {
    ownButtons();
    return ownButtons_.panels;
}

ModalPanel* Canvas::topPanel() const {
    ModalPanel* top = nullptr;
    for (const auto& h : ownPanels())
        if (ModalPanel* m = h.get(); m && m->isActiveAndEnabled()) top = m;
    return top;
}

Button* Canvas::buttonAt(Vec2 p) const {
    // Tree order is drawing order, so the last hit is the one on top. A shown button's
    // parents are all active, the canvas among them.
    // Open modal panels let only their own buttons be reached: the topmost, and those beneath
    // it that it keeps.
    std::vector<const SceneObject*> reach;
    const auto& panels = ownPanels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        const ModalPanel* m = it->get();
        if (!m || !m->isActiveAndEnabled()) continue;
        reach.push_back(&m->object());
        if (!m->keepsPanelsBeneath) break;
    }
    const auto reachable = [&reach](const Button& b) {
        return reach.empty() || std::any_of(reach.begin(), reach.end(),
                                            [&b](const SceneObject* panel) { return inside(b.object(), *panel); });
    };
    Button* top = nullptr;
    for (const auto& h : ownButtons())
        if (Button* b = h.get(); b && b->isActiveAndEnabled() && b->interactable && b->contains(p) && reachable(*b))
            top = b;
    return top;
}

void Canvas::onInputStep() {
    const Input& in = engine().input();
    if (modal && (in.backDown() || in.backUp())) {
        const bool pressed = in.backDown();
        engine().takeBackKey();
        // A copy: the answer may take this canvas down.
        if (auto answer = onBack; pressed && answer) answer();
    } else if (!modal && in.backDown() && !coveredByModal()) {
        // The open panel in front answers first; a copy, as the answer may take it down.
        const ModalPanel* panel = topPanel();
        if (auto answer = panel ? panel->onBack : onBack) {
            engine().takeBackKey();
            answer();
        }
    }
    if (in.buttonDown()) press(in.pointer(), false, 0);
    if (engine().screen().touchPlatform && in.touchCount() > 0 && in.touch(0).phase == TouchPhase::Began)
        press(in.touch(0).position, true, in.touch(0).fingerId);

    if (pressing_) {
        if (!pressedByTouch_) {
            if (in.buttonUp()) release(in.pointer());
        } else {
            bool fingerSeen = false;
            for (const Touch& t : in.touches()) {
                if (t.fingerId != pressedFinger_) continue;
                fingerSeen = true;
                if (t.phase == TouchPhase::Ended) release(t.position);
                if (t.phase == TouchPhase::Cancelled) pressing_ = false;
                break;
            }
            if (!fingerSeen) pressing_ = false; // the finger is gone without an end
        }
    }
    const bool next = in.keyDown(Key::Tab);
    // The way an arrow key points on screen (y grows upwards), if one went down.
    Vec2 arrow;
    if (arrowKeysMoveFocus) {
        const struct {
            Key key;
            Vec2 way;
        } arrows[] = {{Key::Left, {-1, 0}}, {Key::Right, {1, 0}}, {Key::Up, {0, 1}}, {Key::Down, {0, -1}}};
        // A focused slider or chooser takes Left and Right for itself.
        const Button* held = focused();
        const bool sideKeysTaken = held && held->takesSideKeys;
        for (const auto& a : arrows)
            if (in.keyDown(a.key) && !(sideKeysTaken && a.way.y == 0)) arrow = a.way;
    }
    const bool toward = arrow != Vec2{};
    // Space (a pad's A) presses too where it draws no bow.
    const bool pressKey = in.keyDown(Key::Return) || (arrowKeysMoveFocus && in.keyDown(Key::Space));
    if ((next || toward || pressKey) && takesKeys()) {
        if (next)
            moveFocus(1);
        else if (toward)
            moveFocusToward(arrow);
        if (pressKey)
            if (Button* b = focused()) b->click();
    }
    updateLooks(in);
}

std::vector<Button*> Canvas::focusOrder() const {
    std::vector<Button*> all;
    collectButtons(object(), true, screenRect(), all);
    std::erase_if(all, [this](Button* b) {
        const auto* rect = b->object().getComponent<UiRect>();
        return !rect || buttonAt(rect->screenCenter()) != b;
    });
    // Reading order: by top edge (y grows upwards), a button joining the row of the one that
    // starts it while its middle lies within that one's height; each row left to right.
    struct Placed {
        Button* button;
        Rect r;
    };
    std::vector<Placed> placed;
    placed.reserve(all.size());
    for (Button* b : all) placed.push_back({b, b->object().getComponent<UiRect>()->screenRect()});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.r.y + a.r.height > b.r.y + b.r.height; });
    std::vector<Button*> order;
    order.reserve(placed.size());
    for (std::size_t start = 0; start < placed.size();) {
        const Rect& first = placed[start].r;
        std::size_t end = start + 1;
        while (end < placed.size()) {
            const float middle = placed[end].r.y + placed[end].r.height / 2;
            if (middle < first.y || middle > first.y + first.height) break;
            ++end;
        }
        const auto from = placed.begin() + static_cast<std::ptrdiff_t>(start);
        const auto to = placed.begin() + static_cast<std::ptrdiff_t>(end);
        std::stable_sort(from, to, [](const Placed& a, const Placed& b) { return a.r.x < b.r.x; });
        for (auto it = from; it != to; ++it) order.push_back(it->button);
        start = end;
    }
    return order;
}

Button* Canvas::focused() const {
    Button* b = focused_.get();
    if (!b) return nullptr;
    const auto order = focusOrder();
    return std::find(order.begin(), order.end(), b) != order.end() ? b : nullptr;
}

void Canvas::moveFocus(int step) {
    const auto order = focusOrder();
    if (order.empty()) {
        focused_.reset();
        return;
    }
    const auto at = std::find(order.begin(), order.end(), focused_.get());
    if (at == order.end()) {
        // From no focus, the first step lands on the panel's first focus, else the first button
        // (or the last, going back).
        const auto first = std::find_if(order.begin(), order.end(), [](const Button* b) { return b->firstFocus; });
        focused_ = first != order.end() ? *first : step > 0 ? order.front() : order.back();
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    focused_ = order[static_cast<std::size_t>(((at - order.begin()) + step + n) % n)];
}

void Canvas::moveFocusToward(Vec2 way) {
    const auto order = focusOrder();
    const auto at = std::find(order.begin(), order.end(), focused_.get());
    if (at == order.end()) return moveFocus(1); // from no focus, as Tab
    const Vec2 from = (*at)->object().getComponent<UiRect>()->screenCenter();
    // The nearest middle ahead of this one's: among those more along the way than across it,
    // else among all ahead. Nearness counts the way across twice, so a button in the same row
    // or column goes before one a little nearer off to the side; the first in reading order
    // wins a tie.
    Button* best = nullptr;
    bool bestInLine = false;
    float bestDistance = 0;
    for (Button* b : order) {
        const Vec2 d = b->object().getComponent<UiRect>()->screenCenter() - from;
        const float ahead = d.x * way.x + d.y * way.y;
        const float across = std::abs(d.x * way.y - d.y * way.x);
        if (b == *at || ahead < 0.5f) continue;
        const bool inLine = across <= ahead;
        const float distance = ahead + 2 * across;
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && distance < bestDistance)) {
            best = b;
            bestInLine = inLine;
            bestDistance = distance;
        }
    }
    if (best) focused_ = best; // nothing that way: the focus stays
}

bool Canvas::takesKeys() const {
    for (auto it = made().rbegin(); it != made().rend(); ++it) {
        const Canvas* c = *it;
        if (&c->engine() == &engine() && c->modal && c->isActiveAndEnabled()) return c == this;
    }
    for (auto it = made().rbegin(); it != made().rend(); ++it) {
        const Canvas* c = *it;
        if (&c->engine() == &engine() && c->isActiveAndEnabled() && !c->focusOrder().empty()) return c == this;
    }
    return false;
}

void Canvas::updateLooks(const Input& in) {
    Button* pressed = pressing_ ? pressed_.get() : nullptr;
    // The mouse's hover; a finger has none.
    if (pressed) hoverKnown_ = false;
    Button* hovered = engine().screen().touchPlatform || pressed ? nullptr : hoveredButton(in.pointer());
    // The keys' focus shows as a ring of its own, beside the mouse's look; one gone or hidden
    // is dropped (a key press checks the rest: whether anything covers it).
    Button* focus = focused_.get();
    if (focus && !(focus->isActiveAndEnabled() && focus->interactable)) {
        focused_.reset();
        focus = nullptr;
    }
    for (auto& was : looking_)
        if (Button* b = was.get()) {
            if (b != pressed && b != hovered) b->setLook(Button::Look::Normal);
            if (b != focus) b->setShowsFocus(false);
        }
    if (focus) focus->setShowsFocus(true);
    if (pressed) pressed->setLook(Button::Look::Pressed);
    if (hovered) hovered->setLook(Button::Look::Hovered);
    looking_[0] = pressed;
    looking_[1] = hovered;
    looking_[2] = focus;
}

Button* Canvas::hoveredButton(Vec2 pointer) {
    // A panel shown under a still mouse is seen within this many frames.
    constexpr std::uint64_t kRecheckFrames = 10;
    const std::uint64_t frame = engine().time().frameCount, version = engine().structureVersion();
    const Button* known = hovered_.get();
    if (!hoverKnown_ || pointer != hoverPointer_ || version != hoverVersion_ || frame >= hoverFrame_ + kRecheckFrames ||
        (known && !known->isActiveAndEnabled())) {
        hovered_ = buttonAt(pointer);
        hoverKnown_ = true;
        hoverPointer_ = pointer;
        hoverVersion_ = version;
        hoverFrame_ = frame;
    }
    return hovered_.get();
}

void Canvas::onDisabled() {
    pressing_ = false;
    hoverKnown_ = false;
    for (auto& was : looking_)
        if (Button* b = was.get()) {
            b->setLook(Button::Look::Normal);
            b->setShowsFocus(false);
        }
}

std::vector<Canvas*>& Canvas::made() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

void Canvas::onCreate() { made().push_back(this); }

void Canvas::onRemoved() { std::erase(made(), this); }

Canvas::~Canvas() { std::erase(made(), this); }

bool Canvas::coveredByModal() const {
    if (modal) return false;
    for (const Canvas* other : made())
        if (other != this && other->modal && &other->engine() == &engine() && other->isActiveAndEnabled()) return true;
    return false;
}

void Canvas::press(Vec2 p, bool touch, int fingerId) {
    pressed_ = coveredByModal() ? nullptr : buttonAt(p);
    pressing_ = true;
    pressedByTouch_ = touch;
    pressedFinger_ = fingerId;
}

void Canvas::release(Vec2 p) {
    pressing_ = false;
    Button* b = pressed_.get();
    pressed_.reset();
    if (b && buttonAt(p) == b) b->click();
}

} // namespace eng
