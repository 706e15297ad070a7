// SPDX-License-Identifier: MIT
// The driver of an SDK layer in one engine: the component, on a persistent object of the
// layer's own (D::kObjectName), that holds the layer's state there and gives it its frame step.
// Made on first use and found again through an engine extension, so each engine has its own and
// no engine reaches another's. A driver that wants to act as soon as it is made has `made()`.
// Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace sdk {

template <class D>
class DriverOf final : public eng::Engine::Extension {
public:
    explicit DriverOf(eng::Engine& engine) : engine_(engine) {}

    // The driver if it was made and its object is still there, else null.
    D* find() const { return driver_.get(); }

    // The driver, made now (again, if its object was removed) when there is none.
    D& get() {
        if (D* d = driver_.get()) return *d;
        eng::SceneObject& o = engine_.createObject(D::kObjectName);
        engine_.keepAcrossScenes(o);
        D& d = o.template addComponent<D>();
        driver_ = &d;
        if constexpr (requires { d.made(); }) d.made();
        return d;
    }

private:
    eng::Engine& engine_;
    eng::Handle<D> driver_;
};

// The driver of D's layer in engine, made on first use.
template <class D>
D& driverOf(eng::Engine& engine) {
    return engine.extension<DriverOf<D>>().get();
}

// The driver of D's layer in engine if one was made there, else null; makes nothing.
template <class D>
D* findDriver(const eng::Engine& engine) {
    const auto* ext = engine.findExtension<DriverOf<D>>();
    return ext ? ext->find() : nullptr;
}

} // namespace sdk
