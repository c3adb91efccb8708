#pragma once
// Recording doubles of the creation context's neighbours: the frame
// broadcast, the servers' requests, preferences, text, music and the icon
// cache are written to a call list; the appearance, colour and composite
// tables are synthetic (testdata/gen_crcontext.py states the same formulas);
// the clock is driven by the test.
#include <cstdint>
#include <string>
#include <vector>

namespace CrDoubles {

// Empties the call list, forgets items and sets the clock to a time just
// before the millisecond clock wraps.
void Reset();
std::vector<std::string>& Calls();
// The calls since the last Take, and the list emptied.
std::vector<std::string> Take();

void     SetNow(uint32_t ms);
void     Advance(uint32_t ms);
uint32_t Now();

// The equipment slot an item is worn in (ITEM_EQUIP_SLOTS: not worn).
void SetItemSlot(uint32_t item, uint32_t equipSlot);
// The inventory agent and what it wears.
void SetInventory(uint32_t agent, const uint32_t (&items)[9]);

}  // namespace CrDoubles
