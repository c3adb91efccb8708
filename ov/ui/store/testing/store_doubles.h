#pragma once
// The store window's requests in its host tests, in call order.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/frame/frame.h"
#include <vector>

namespace StoreDoubles {
std::string Narrow(const wchar_t* text);
std::vector<std::string>& Requests();  // also "music MODE ID" of the theme's music
// Error boxes made: {child code, record code}.
std::vector<std::pair<int32_t, uint32_t>>& Boxes();
// The account's access masks (1 and 0 at start).
uint64_t& Access();
uint64_t& Extra();
// The text language: the primary, and whether the store allows it (with
// the refusal's reason); "language replaced" and "language pending" join
// the requests, and each error text its parent and child code.
struct Language {
  uint32_t primary = 3;
  bool     allowed = true;
  uint32_t reason  = 0;
};
Language& Lang();
std::vector<std::pair<FrameId, int32_t>>& Texts();
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result);  // "open 7", "catalog", "catalog unlinked", "close"
}
