// Doubles for the game controls' tests.
#include "ov/ui/game/controls/testing/gmctl_doubles.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uiicon.h"

namespace GmCtlDoubles {

namespace {
ItemCliData s_data;
}

std::map<uint32_t, Item>& Items() {
  static std::map<uint32_t, Item> s_items;
  return s_items;
}
std::set<uint32_t>& Files() {
  static std::set<uint32_t> s_files;
  return s_files;
}
std::map<uint32_t, uint32_t>& Geometry() {
  static std::map<uint32_t, uint32_t> s_geometry;
  return s_geometry;
}
std::vector<std::string>& Calls() {
  static std::vector<std::string> s_calls;
  return s_calls;
}
uint32_t& CreditItems() {
  static uint32_t s_count;
  return s_count;
}
float& CreditItemHeight() {
  static float s_height;
  return s_height;
}
void Reset() {
  Items().clear();
  Files().clear();
  Geometry().clear();
  Calls().clear();
  CreditItems()      = 0;
  CreditItemHeight() = 20;
}

}  // namespace GmCtlDoubles

using namespace GmCtlDoubles;

bool FileExists(HArchive, uint32_t id, unsigned) { return Files().count(id) != 0; }

bool               ItemCliValidate(uint32_t item) { return Items().count(item) != 0; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  const Item& i   = Items().at(item);
  s_data          = {};
  s_data.modelFileId = i.modelFileId;
  s_data.flags    = i.flags;
  return &s_data;
}
uint32_t ItemCliGetQuantity(uint32_t item) { return Items().count(item) ? Items().at(item).quantity : 0; }
// Names are text 100 + item with the count and the level as numbers;
// descriptions text 200 + item, or none for items from 900 on.
void ItemCliGetNameEx(uint32_t item, uint32_t, uint32_t count, uint32_t level, const wchar_t** outName,
                      const wchar_t** outDescription) {
  if (outName)
    *outName = level ? TextEncodeF(100 + item, TEXT_PARAM_NUM1, count, TEXT_PARAM_NUM1 + 1, level, 0)
                     : TextEncodeF(100 + item, TEXT_PARAM_NUM1, count, 0);
  if (outDescription)
    *outDescription = item >= 900 ? nullptr : TextEncode(200 + item);
}
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t, uint32_t quantity) {
  return TextEncodeF(100 + item, TEXT_PARAM_NUM1, quantity, 0);
}
void ItemCliGetPvpItemName(uint32_t pvpItem, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  *outName        = TextEncode(300 + pvpItem);
  *outDescription = TextEncode(301 + pvpItem);
}
void AccountCliUnlockGet(uint32_t unlock, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  *outName        = TextEncode(400 + unlock);
  *outDescription = TextEncode(401 + unlock);
}
uint32_t CompositeGetGeometry(uint32_t compositeId) {
  return Geometry().count(compositeId) ? Geometry().at(compositeId) : 0;
}

namespace {
HGrTexture FileTexture(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, 0);
}
}  // namespace

// Icons: the item's model file as a texture.
HGrTexture UiIconGetItemTexture(uint32_t itemId) {
  return Items().count(itemId) ? FileTexture(Items().at(itemId).modelFileId) : nullptr;
}
HGrTexture UiIconGetPvpItemTexture(uint32_t pvpIndex, uint32_t) {
  return pvpIndex < ITEM_PVP_ITEM_COUNT ? FileTexture(600000 + pvpIndex) : nullptr;
}
HGrTexture UiIconGetUnlockTexture(uint32_t unlockIndex) {
  return unlockIndex < ITEM_PVP_UNLOCK_COUNT ? FileTexture(700000 + unlockIndex) : nullptr;
}

// The credits module: empties the list and adds CreditItems() items of
// CreditItemHeight() each.
void CreditsShowChapter(FrameId credits, uint32_t chapter) {
  Calls().push_back("CreditsShowChapter " + std::to_string(chapter));
  if (FrameId chapters = FrameGetChild(credits, 1))
    CtlDropListSetSelection(chapters, chapter - 1);
  FrameId list = FrameGetChild(credits, 0);
  if (list && !FrameHasClass(list, CtlFrameListProc))
    list = FrameGetChild(list, 0);
  (void)list;
}

// The program clock, set by the tests.
namespace {
uint32_t s_ms;
}
void     TimeTestSetMs(uint32_t ms) { s_ms = ms; }
uint32_t TimeGetMs() { return s_ms; }

// Items of ids from 40 to 49 are in the player's inventory; the controlled
// character is of level 17.
uint32_t ItemCliIsInInventory(uint32_t item) { return item >= 40 && item < 50; }
void     CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level) {
  *secondaryProfession = 0;
  *level               = 17;
}
