// SPDX-License-Identifier: MIT
// Frame time and time since start, from a real clock or a virtual one.
#pragma once

#include <chrono>
#include <cstdint>

namespace eng {

struct Time {
    float deltaTime = 0; // seconds of this frame (the fixed step inside physics steps)
    double time = 0;     // game seconds since start, at the start of this frame
    std::uint64_t frameCount = 0;
    static constexpr float kPhysicsStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f; // longer frames are cut (a stalled window)
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call: since the clock was made).
    virtual float nextFrameTime() = 0;
};

// Every frame lasts the same, by default 1/60 s: tests, replays and the headless runner.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(float frameTime = 1.0f / 60.0f) : frameTime_(frameTime) {}
    float nextFrameTime() override { return frameTime_; }

private:
    float frameTime_;
};

class RealClock : public Clock {
public:
    RealClock() : last_(std::chrono::steady_clock::now()) {}
    float nextFrameTime() override {
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return dt;
    }

private:
    std::chrono::steady_clock::time_point last_;
};

} // namespace eng
