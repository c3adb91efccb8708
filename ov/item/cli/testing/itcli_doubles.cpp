// Recording doubles of the item client's neighbours.
#include "ov/item/cli/testing/itcli_doubles.h"

#include <cstring>

#include "engine/agent/agent.h"
#include "ov/download/dnapi.h"

namespace itcli_doubles {

// The one recording that all the doubles write and the tests read. It is built on first use, so it
// exists even if a double is called during static initialisation.
State& S() {
  static State s;
  return s;
}
// Assigns a fresh State in place, which empties the recordings and forgets the download callback
// while references from S() stay valid.
void Reset() { S() = State(); }

// Returns copies, so a later Reset or broadcast leaves the result alone.
std::vector<std::vector<uint32_t>> Of(uint32_t id) {
  std::vector<std::vector<uint32_t>> out;
  for (const Broadcast& b : S().broadcasts)
    if (b.id == id)
      out.push_back(b.words);
  return out;
}

std::vector<uint32_t> Ids() {
  std::vector<uint32_t> out;
  for (const Broadcast& b : S().broadcasts)
    out.push_back(b.id);
  return out;
}

namespace {
// Payload words of the item client's UI messages.
uint32_t Words(uint32_t id) {
  // The counts must match the payload records listed in itemcli.h, since the broadcast double
  // copies this many words from the sender's data. An id not listed counts as one word.
  switch (id) {
    case 0x100000E1: case 0x100000E3: case 0x100000E5: case 0x100000EE: case 0x100000F0: case 0x10000101: return 3;
    case 0x100000E2: case 0x100000E4: case 0x100000E7: case 0x100000E8: case 0x100000E9: case 0x100000EA:
    case 0x100000EB: case 0x100000F2: case 0x10000107: return 2;
    case 0x100000EC: case 0x100000ED: case 0x100000EF: return 4;
    case 0x100000FB: case 0x10000106: return 5;
    case 0x100000FC: case 0x100000FD: case 0x100000FE: case 0x10000108: case 0x10000109: return 0;
    default: return 1;
  }
}
}  // namespace

}  // namespace itcli_doubles

using namespace itcli_doubles;

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b{msgId, {}};
  // A null payload is recorded with no words, whatever the table says.
  const uint32_t n = data ? Words(msgId) : 0;
  b.words.resize(n);
  if (n)
    memcpy(b.words.data(), data, 4 * n);
  S().broadcasts.push_back(b);
}

// Nothing is loaded: flags 5 with ids 7 and 8 is recorded as {5, 7, 8}, and the full count is
// returned.
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
  std::vector<uint32_t> r{flags};
  r.insert(r.end(), baseIds, baseIds + count);
  S().fileRequests.push_back(r);
  return count;
}
void DownloadAddCallback(DownloadCallback proc, bool) {
  ++S().callbacks;
  // Keeps the latest callback, so a test can call it to play a finished download.
  S().callback = proc;
}
void DownloadRemoveCallback(DownloadCallback) {
  // The count is unsigned, so the check keeps a removal without a registration from wrapping it
  // round.
  if (S().callbacks)
    --S().callbacks;
  S().callback = nullptr;
}

// The agent view's item rows: the item views are the agent view's (tested
// there); here they do nothing.
void AvCreateItemView(uint32_t, uint32_t) {}
void AvItemRelease(uint32_t) {}
void AvItemRefresh(uint32_t) {}
void AvItemMoveToAgent(uint32_t, uint32_t) {}
void AvSetItemState(uint32_t, uint32_t) {}
void AvAttachToAgent(uint32_t, uint32_t) {}
