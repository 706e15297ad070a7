// SPDX-License-Identifier: MIT
#include "app/Trace.h"
#include "game/Context.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiRect.h"
#include "game/Names.h"
#include "game/promotion/StreamVideo.h"
#include "sdk/NotificationJson.h"

namespace app {

namespace {

// Searches depth first: an object's whole subtree is checked before its next sibling, so with
// duplicate names the first in that order wins. Activity is not checked, so inactive objects are
// found too.
eng::SceneObject* findIn(const std::vector<std::unique_ptr<eng::SceneObject>>& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o->name() == name) return o.get();
        if (auto* found = findIn(o->children(), name)) return found;
    }
    return nullptr;
}

Json describe(const eng::Engine& engine, const eng::SceneObject& object) {
    const eng::Vec3 p = object.position();
    // Angles come in [0, 360); rounding must not turn 359.99999 into a second name for 0.
    double rot = traceNumber(object.eulerAngles().z);
    // For example, 359.99997 rounds to 360 at four decimals and becomes 0 here.
    if (rot >= 360) rot -= 360;
    Json j;
    j["active"] = object.activeInHierarchy();
    j["x"] = traceNumber(p.x);
    j["y"] = traceNumber(p.y);
    j["rot"] = rot;
    if (const auto s = screenPoint(engine, object)) {
        j["sx"] = traceNumber(s->x);
        j["sy"] = traceNumber(s->y);
    } else {
        // Without a screen point the keys stay, as null, so every described object has the same
        // fields.
        j["sx"] = nullptr;
        j["sy"] = nullptr;
    }
    return j;
}

} // namespace

void TraceWriter::write(const Json& line) {
    // Log text is not always valid UTF-8; a bad byte must not lose the line.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    // JSON escapes the C0 controls but leaves DEL and the C1 ones (U+0080 to U+009F, C2 80 to
    // C2 9F) as they are, which a terminal showing a trace on stdout may act on. Outside JSON's
    // strings the line is printable ASCII, so each is inside one and its \u escape means the same.
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (byte == 0x7f)
            text.replace(at, 1, "\\u007f");
        else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f)
            text.replace(at, 2, std::string("\\u00") + kHex[next >> 4] + kHex[next & 15]);
    }
    out_ << text << '\n';
}

void TraceWriter::log(std::uint64_t frame, eng::LogLevel level, std::string_view text) {
    Json j;
    j["f"] = frame;
    j["log"] = text;
    j["level"] = eng::logLevelName(level);
    write(j);
    // Log lines are few and tell what happened last: they reach the file at once, for whoever
    // watches it and for a run that ends in a crash.
    out_.flush();
}

void TraceWriter::opened(std::uint64_t frame, std::string_view address) {
    Json j;
    j["f"] = frame;
    j["open"] = address;
    write(j);
}

void TraceWriter::toast(std::uint64_t frame, std::string_view text) {
    Json j;
    j["f"] = frame;
    j["toast"] = text;
    write(j);
}

void TraceWriter::rumble(std::uint64_t frame, float strength, float seconds) {
    Json j;
    j["f"] = frame;
    j["rumble"] = traceNumber(strength);
    j["seconds"] = traceNumber(seconds);
    write(j);
}

void TraceWriter::fetched(std::uint64_t frame, const eng::FetchRecord& fetch) {
    Json j;
    j["f"] = frame;
    j["fetch"] = fetch.url;
    // A request that failed in the network has no status to report: it is written as null, and the
    // "error" key appears only then.
    j["status"] = fetch.networkError ? Json(nullptr) : Json(fetch.status);
    j["bytes"] = fetch.bytes;
    if (fetch.networkError) j["error"] = fetch.error;
    write(j);
}

// The fields depend on the kind of call: a purchase has amount and currency, an event has name and
// value (null when none was given), and an activation has neither these nor params.
void TraceWriter::analytics(std::uint64_t frame, const sdk::AppEventCall& call) {
    Json a;
    a["call"] = sdk::callName(call.kind);
    if (call.kind == sdk::AppEventCall::Kind::Purchase) {
        a["amount"] = traceNumber(call.amount);
        a["currency"] = call.currency;
    } else if (call.kind == sdk::AppEventCall::Kind::Event) {
        a["name"] = call.name;
        a["value"] = call.value ? Json(traceNumber(*call.value)) : Json(nullptr);
    }
    if (call.kind != sdk::AppEventCall::Kind::Activate) {
        // Starts as an empty object so that a call without parameters writes {} and not null. If a
        // key is repeated, its last value stays.
        Json params = Json::object();
        for (const auto& [key, value] : call.params) params[key] = value;
        a["params"] = std::move(params);
    }
    Json j;
    j["f"] = frame;
    j["analytics"] = std::move(a);
    write(j);
}

void TraceWriter::notificationScheduled(std::uint64_t frame, const sdk::RepeatingNotification& n) {
    Json j;
    j["f"] = frame;
    j["notification"]["schedule"] = sdk::notificationJson<Json>(n);
    write(j);
}

void TraceWriter::badgeSet(std::uint64_t frame, int badge) {
    Json j;
    j["f"] = frame;
    j["notification"]["badge"] = badge;
    write(j);
}

void TraceWriter::sceneLoaded(std::uint64_t frame, int buildIndex, const std::string& name) {
    Json j;
    j["f"] = frame;
    j["scene"] = buildIndex;
    j["name"] = name;
    write(j);
}

void TraceWriter::state(std::uint64_t frame, Json state) {
    Json j;
    j["f"] = frame;
    j["state"] = std::move(state);
    write(j);
}

// Rounds to four decimals, working in double so that float noise is dropped: 1.23456f becomes
// 12346 / 10000 = 1.2346.
double traceNumber(float value) {
    const double r = std::round(static_cast<double>(value) * 10000.0) / 10000.0;
    // Negative zero equals zero, so -0.00001, which rounds to -0.0, is returned as plain 0.0 and
    // not printed with a sign.
    return r == 0 ? 0.0 : r;
}

// The engine's own lookup has precedence; the tree searches after it also reach inactive objects,
// the current scene before the persistent one.
eng::SceneObject* findAnyObject(eng::Engine& engine, const std::string& name) {
    if (auto* active = engine.find(name)) return active;
    if (auto* o = findIn(engine.scene().roots(), name)) return o;
    return findIn(engine.persistentScene().roots(), name);
}

// An object with a UiRect gives its own screen centre, with no camera involved. Others are
// projected through the main camera, and there is no result when none exists.
std::optional<eng::Vec2> screenPoint(const eng::Engine& engine, const eng::SceneObject& object) {
    if (const auto* rect = object.getComponent<eng::UiRect>()) return rect->screenCenter();
    if (const auto* camera = engine.mainCamera()) return camera->worldToScreen(object.position()).xy();
    return std::nullopt;
}

Json captureState(eng::Engine& engine, const std::vector<std::string>& objectNames, SettingsShown shown) {
    Json state;
    state["scene"] = engine.scene().buildIndex();
    state["score"] = game::context(engine).currentScore();
    state["arrows"] = game::context(engine).numberOfArrows();
    state["lives"] = game::context(engine).lifeCount.value();
    state["revive"] = engine.store().getInt(game::key::kReviveGame);
    state["popup"] = game::StreamVideo::popupShown(engine);
    // The more-games panel: whether it is up, and the packages of its grid's buttons in order.
    const eng::SceneObject* moreGames = engine.find(game::name::kMoreGamesPanel);
    Json grid = Json::array();
    if (const eng::SceneObject* content = moreGames ? findIn(moreGames->children(), "MoreGamesContent") : nullptr)
        for (const auto& button : content->children())
            if (button->activeSelf()) grid.push_back(button->name());
    state["grid"] = std::move(grid);
    state["moreGames"] = moreGames != nullptr;
    // The store's keys come sorted and each once: appended as they are, not looked up one by
    // one (the object would search itself for each, and a state line cost the square of them).
    Json settings = Json::object();
    auto& entries = settings.get_ref<Json::object_t&>();
    const auto all = shown == SettingsShown::Stored ? engine.store().stored() : engine.store().all();
    entries.reserve(all.size());
    for (const auto& [key, value] : all) entries.emplace_back(key, value);
    state["settings"] = std::move(settings);
    if (!objectNames.empty()) {
        Json objects = Json::object();
        for (const auto& name : objectNames) {
            const eng::SceneObject* o = findAnyObject(engine, name);
            objects[name] = o ? describe(engine, *o) : Json(nullptr);
        }
        state["objects"] = std::move(objects);
        // The window's size the screen points are measured in (a window can be resized).
        state["screen"] = {{"width", engine.screen().width}, {"height", engine.screen().height}};
    }
    return state;
}

} // namespace app
