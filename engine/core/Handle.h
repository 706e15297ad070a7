// SPDX-License-Identifier: MIT
// Weak handles: a link to a scene object or component that reads empty once its
// target is removed (or its scene unloaded). Every object and component owns a slot
// in one table; a slot's generation grows when it is freed, so a stale handle is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Assert.h"

namespace eng {

struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a live slot
    bool operator==(const HandleId&) const = default;
};

// Base of everything a handle can point at. Copying gives a fresh identity.
class Identity {
public:
    Identity();
    Identity(const Identity&);
    Identity& operator=(const Identity&) { return *this; }
    virtual ~Identity();

    HandleId handleId() const { return id_; }
    // Inline: every handle's read asks it, many times a frame.
    static bool isLive(HandleId id) {
        return id.generation != 0 && id.index < liveCount_ && liveGenerations_[id.index] == id.generation;
    }

private:
    friend struct IdentityTable;
    HandleId id_;
    // The table's live generation of each slot (0: free), kept up to date by the table itself;
    // constant-initialised, so a handle read before any identity exists reads empty. Defined
    // once, in the engine: the game's modules read the executable's.
    static const std::uint32_t* liveGenerations_;
    static std::size_t liveCount_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target), id_(target ? static_cast<const Identity*>(target)->handleId() : HandleId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    // The target, or nullptr when none is set or it has been removed.
    T* get() const { return ptr_ && Identity::isLive(id_) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // Reaching through a handle is for a target known to be alive: ask get() or bool first
    // where it may be gone. An empty one is a programmer's error (a player's build logs it and
    // hands back null, as get() does).
    T* operator->() const { return alive(); }
    T& operator*() const { return *alive(); }
    void reset() { *this = Handle(); }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* alive() const {
        T* target = get();
        ARCHERY_ASSERT(target, "a handle used after its target was removed, or before one was set");
        return target;
    }

    T* ptr_ = nullptr;
    HandleId id_;
};

// A handler that calls fn(target, args...) while target is alive and does nothing once it is gone:
// for buttons, ad events and other callbacks that may fire after their component was removed.
// fn is a member function pointer (&Ads::endTheGame) or any callable taking T& first.
template <class T, class Fn>
auto bindWeak(T& target, Fn fn) {
    return [handle = Handle<T>(&target), fn](auto&&... args) {
        if (T* t = handle.get()) std::invoke(fn, *t, std::forward<decltype(args)>(args)...);
    };
}

} // namespace eng
