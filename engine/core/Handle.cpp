// SPDX-License-Identifier: MIT
#include "engine/core/Handle.h"

#include <vector>

namespace eng {

const std::uint32_t* Identity::liveGenerations_ = nullptr;
std::size_t Identity::liveCount_ = 0;

// Process-wide, main thread only: handles may outlive an engine (static singleton fields).
struct IdentityTable {
    std::vector<std::uint32_t> generations{0}; // slot 0 is never used
    std::vector<std::uint32_t> liveGeneration{0};
    std::vector<std::uint32_t> freeSlots;
    // Shows the live generations to Identity::isLive (after they may have moved).
    void publish() const {
        Identity::liveGenerations_ = liveGeneration.data();
        Identity::liveCount_ = liveGeneration.size();
    }
    // At the process's end handles read empty, never the freed table.
    ~IdentityTable() {
        Identity::liveGenerations_ = nullptr;
        Identity::liveCount_ = 0;
    }
};

namespace {

IdentityTable& table() {
    static IdentityTable t;
    return t;
}

HandleId allocate() {
    auto& t = table();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.generations.size());
        t.generations.push_back(0);
        t.liveGeneration.push_back(0);
    }
    std::uint32_t gen = ++t.generations[index];
    if (gen == 0) gen = ++t.generations[index];
    t.liveGeneration[index] = gen;
    t.publish();
    return {index, gen};
}

void release(HandleId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.liveGeneration.size()) return;
    t.liveGeneration[id.index] = 0;
    t.freeSlots.push_back(id.index);
}

} // namespace

Identity::Identity() : id_(allocate()) {}
Identity::Identity(const Identity&) : id_(allocate()) {}
Identity::~Identity() { release(id_); }

} // namespace eng
