#include "engine/core/Handle.h"

#include <vector>

namespace eng {

namespace {

// Process-wide, main thread only: handles may outlive an engine (static singleton fields).
struct SlotTable {
    std::vector<std::uint32_t> generations{0}; // slot 0 is never used
    std::vector<std::uint32_t> liveGeneration{0};
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& table() {
    static SlotTable t;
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

bool Identity::isLive(HandleId id) {
    auto& t = table();
    return id.generation != 0 && id.index < t.liveGeneration.size() && t.liveGeneration[id.index] == id.generation;
}

} // namespace eng
