#pragma once
// Doubles of the book reader's neighbours for its frame test and fuzz
// target: the item client (items with details, book, page mask and model;
// the inventory; page texts), the mission map, the close key's rule, the
// art loader, the UI's and the agent's sounds, each recording what it is
// asked. book_kind_recorders.cpp adds the four book kinds as recorders.
#include <cstdint>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace book_doubles {

struct Item {
  bool     detailed;
  uint32_t book, mask, model;
};

struct State {
  std::map<uint32_t, Item>                 items;
  std::vector<uint32_t>                    inventory;
  std::vector<std::string>                 log;  // requests: "99 book", "100 book page-item page", ...
  std::vector<uint32_t>                    sounds;
  std::vector<uint32_t>                    artLoaded;
  std::vector<std::vector<uint32_t>>       artParams;  // texture flags, op, layer flags, material flags
  std::map<FrameId, std::vector<uint32_t>> kindMessages;
  uint32_t                                 closeKeyUpdates = 0;
  uint32_t                                 inventoryAgent  = 77;
  // Page texts by {book, page - 1}: title, missing title, body, cipher text.
  std::map<std::pair<uint32_t, uint32_t>, std::array<std::wstring, 4>> texts;
  uint32_t                                 map = 0;  // the mission map (0: an outpost)
  std::vector<std::wstring>                uiSounds;
};
State& S();

}  // namespace book_doubles
