#pragma once
// Doubles of the item, character and mission clients for the composite
// tests: what they answer is set here.
#include <cstdint>
#include <map>
#include <vector>

#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"

namespace compositedouble {
extern CharCliClassRecord                g_class;       // every class id and agent
extern bool                              g_noClass;     // no class has a record
extern uint32_t                          g_classValue;  // every agent
extern std::vector<uint32_t>             g_geometry;    // every agent's composite ids
extern std::map<uint32_t, ItemCliData>   g_items;       // by item id
extern uint32_t                          g_costumeRefreshFix;
void Reset();
}  // namespace compositedouble
