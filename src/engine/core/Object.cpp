/*
 * Tracks live objects in one table that maps a slot to a pointer and a serial. Construction claims
 * a slot, destruction gives it back, and Resolve compares serials.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Table {
    std::vector<Object*> slots{nullptr};  // slot 0 is the empty handle
    std::vector<std::uint64_t> serials{0};
    std::vector<std::uint32_t> freeSlots;
    std::uint64_t nextSerial = 1;
    std::size_t live = 0;
};

// A plain global: Resolve runs on every handle access, and objects are never made before main.
Table table;

Table& GetTable() { return table; }

}  // namespace

Object::Object() {
    Table& t = GetTable();
    std::uint32_t slot;
    // Slots are reused but serials are not: if the object {3, 7} dies, the next one may be {3, 8},
    // and the old handle no longer matches.
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(nullptr);
        t.serials.push_back(0);
    }
    t.slots[slot] = this;
    t.serials[slot] = t.nextSerial++;
    id_ = {slot, t.serials[slot]};
    ++t.live;
}

Object::~Object() {
    Table& t = GetTable();
    t.slots[id_.slot] = nullptr;
    t.serials[id_.slot] = 0;
    t.freeSlots.push_back(id_.slot);
    --t.live;
}

Object* ObjectTable::Resolve(ObjectId id) {
    const Table& t = GetTable();
    // Freed slots hold serial 0 as well, so an empty handle has to be turned away before the
    // comparison.
    if (id.serial == 0 || id.slot >= t.slots.size() || t.serials[id.slot] != id.serial)
        return nullptr;
    return t.slots[id.slot];
}

std::size_t ObjectTable::LiveCount() { return GetTable().live; }

}  // namespace engine
