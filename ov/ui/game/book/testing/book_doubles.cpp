// Doubles of the book reader's neighbours (see book_doubles.h).
#include "ov/ui/game/book/testing/book_doubles.h"

#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/composite/composite.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/game.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/ui.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uitip.h"

using book_doubles::S;

namespace book_doubles {
// Replaces the book UI's neighbours with functions that share one State, built on the first call
// of S() and kept until the program ends. Item, page and inventory queries answer from what a test
// put there, while item requests and sounds are appended to lists that can be read back in order.
// Nothing here clears the State, so a caller that needs a fresh start has to reset it.
State& S() {
  static State s;
  return s;
}
}  // namespace book_doubles

namespace {

// Null for an unknown item, which lets the two callers answer false where the at() lookups below
// throw.
const book_doubles::Item* Find(uint32_t item) {
  auto it = S().items.find(item);
  return it == S().items.end() ? nullptr : &it->second;
}

}  // namespace

void BookPlayAgentSound(uint32_t fileId) { S().sounds.push_back(fileId); }

void UiCtlDlgUpdateCloseKey(FrameId, bool, bool) { ++S().closeKeyUpdates; }

HGrMaterial UiArtLoadMaterial(uint32_t fileId, uint32_t textureFlags, unsigned textureOp, uint32_t layerFlags,
                              uint32_t materialFlags) {
  S().artLoaded.push_back(fileId);
  S().artParams.push_back({textureFlags, textureOp, layerFlags, materialFlags});
  // A plain white texture, so no art file is needed; fileId is only recorded.
  HGrTexture  texture = GrTextureCreateSolidColor(0xFFFFFFFFu, 0);
  unsigned    op      = textureOp;
  uint32_t    flags   = layerFlags;
  HGrMaterial m       = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, materialFlags, 0);
  // Drops the reference created here; the material goes to the caller.
  HandleRelease(texture);
  return m;
}

// The item client's queries assert an unknown item, like the real one.
bool ItemCliIsDetailed(uint32_t item) {
  const book_doubles::Item* p = Find(item);
  return p && p->detailed;
}
bool ItemCliValidate(uint32_t item) { return Find(item) != nullptr; }
uint32_t ItemCliGetBook(uint32_t item) { return S().items.at(item).book; }
uint32_t ItemCliGetBookValue(uint32_t item) { return S().items.at(item).mask; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  // One record serves all calls, so a pointer kept from an earlier call shows the model of the
  // latest item.
  static ItemCliData d;
  d             = ItemCliData{};
  d.modelFileId = S().items.at(item).model;
  return &d;
}
uint32_t ItemCliHasInventory() { return S().inventoryAgent ? 1 : 0; }
uint32_t ItemCliGetInventoryAgent() { return S().inventoryAgent; }
void ItemCliGetAllItems(uint32_t, uint32_t max, uint32_t* outIds, uint32_t* outCount) {
  *outCount = 0;
  // Stops filling at max: five items with a max of 3 give the first three ids and a count of 3.
  for (uint32_t id : S().inventory)
    if (*outCount < max)
      outIds[(*outCount)++] = id;
}
void ItemCliBookAction(uint32_t item) { S().log.push_back("99 " + std::to_string(item)); }
void ItemCliApplyItemToItem(uint32_t item, uint32_t target, uint32_t page) {
  S().log.push_back("100 " + std::to_string(item) + " " + std::to_string(target) + " " + std::to_string(page));
}
void ItemCliMovePageToBag(uint32_t item, uint32_t page, int32_t bagSlot, uint32_t slot) {
  // The cast logs a slot of 0xFFFFFFFF as -1.
  S().log.push_back("101 " + std::to_string(item) + " " + std::to_string(page) + " " + std::to_string(bagSlot) + " " +
                    std::to_string((int32_t)slot));
}

uint32_t ItemCliGetBookPage(uint32_t item, uint32_t page, const wchar_t* out[4]) {
  // Cleared first, so a page without texts leaves four nulls and not old pointers.
  for (uint32_t t = 0; t < 4; ++t)
    out[t] = nullptr;
  auto it = S().texts.find({S().items.at(item).book, page});
  if (it == S().texts.end())
    return 0;
  // These point into the State's strings and hold only while that entry is unchanged.
  for (uint32_t t = 0; t < 4; ++t)
    out[t] = it->second[t].c_str();
  return 1;
}
// Offsets by 1000 to give each item its own text id: item 5 becomes 1005.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t, uint32_t) { return TextEncode(1000 + item); }
uint32_t MissionCliGetMap() { return S().map; }
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  S().uiSounds.push_back(name ? name : L"");
  return 0;
}
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
HGrTexture CompositeLoadUiTexture(uint32_t, uint32_t) { return GrTextureCreateSolidColor(0xFF808080u, 0); }
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
