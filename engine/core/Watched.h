// SPDX-License-Identifier: MIT
// A value components can rest on: a component with nothing to do until the value changes
// asks to be woken, then rests in a stage (Component::restIn); every assignment wakes all
// that asked, whatever the value assigned. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {

// Components resting until something happens, each in the stage it rests in: wakeAll() wakes
// every one still there and empties the list.
class WakeList {
public:
    void add(Component& component, Component::Stage stage) {
        waiting_.emplace_back(Handle<Component>(&component), stage);
    }
    void wakeAll() {
        if (waiting_.empty()) return;
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& [component, stage] : waiting)
            if (Component* c = component.get()) c->wakeIn(stage);
    }

private:
    std::vector<std::pair<Handle<Component>, Component::Stage>> waiting_;
};

template <class T>
class Watched {
public:
    Watched(T value = T{}) : value_(value) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    operator T() const { return value_; }
    T value() const { return value_; }

    Watched& operator=(T value) {
        value_ = value;
        waiting_.wakeAll();
        return *this;
    }
    Watched& operator+=(T d) { return *this = value_ + d; }
    Watched& operator-=(T d) { return *this = value_ - d; }
    Watched& operator++() { return *this += T{1}; }
    Watched& operator--() { return *this -= T{1}; }

    // Wakes `component` in `stage` at the next assignment. Components gone by then are passed over.
    void wakeOnChange(Component& component, Component::Stage stage) { waiting_.add(component, stage); }

private:
    T value_;
    WakeList waiting_;
};

} // namespace eng
