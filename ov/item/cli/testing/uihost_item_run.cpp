// uihost_run's item client case ("item-inventory"), against the realm in
// the test's process: the test account logs in, character select plays
// Bram and the realm's outpost world arrives, its items last. A watch frame
// logs every item UI message with its words, in order; once the last one
// (the market list) is in,
// the log gets the equipment of the inventory agent by slot, the gold, and
// each equipped item's name decoded from its coded text.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 70 };

bool     s_loggedIn, s_marketSeen;
unsigned s_shownAt, s_playAt, s_doneAt;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

struct Watched {
  uint32_t id;
  uint32_t words;
};
const Watched kWatched[] = {
    {UI_MSG_ITEM_BAG_ADDED, 3}, {UI_MSG_ITEM_BAG_REMOVED, 2}, {UI_MSG_ITEM_GOLD, 2},   {UI_MSG_ITEM_ADDED, 4},
    {UI_MSG_ITEM_EQUIPPED, 4},  {UI_MSG_ITEM_SET_MASK, 3},    {UI_MSG_ITEM_REMOVED, 4}, {UI_MSG_ITEM_SET_CHANGED, 2},
    {UI_MSG_ITEM_MARKET_LIST, 1},
};

uint32_t Word(const void* data, uint32_t at) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(data) + 4 * at, 4);
  return v;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN && r->data && r->bytes >= GC_LOGIN_RESULT_BYTES && !Word(r->data, 0)) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  }
  if (hdr->msgId == UI_MSG_ITEM_MARKET_LIST)
    s_marketSeen = true;  // the realm's last item message
  for (const Watched& w : kWatched)
    if (hdr->msgId == w.id && data) {
      std::string line;
      for (uint32_t k = 0; k < w.words; ++k)
        line += " " + std::to_string(Word(data, k));
      LogMsg(1, "uihost: item ui %#x%s", w.id, line.c_str());
    }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

void OnName(uintptr_t item, const wchar_t* text) {
  std::string line;
  for (const wchar_t* p = text; p && *p; ++p)
    line += *p < 0x80 ? (char)*p : '?';
  LogMsg(1, "uihost: item name %u %s", (unsigned)item, line.c_str());
}

void LogModel() {
  const uint32_t agent = ItemCliGetInventoryAgent();
  LogMsg(1, "uihost: item inventory %u", agent);
  if (!agent)
    return;
  std::string slots;
  for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s) {
    uint32_t visible;
    slots += " " + std::to_string(ItemCliGetEquippedItem(agent, s, &visible));
  }
  LogMsg(1, "uihost: item equipped%s", slots.c_str());
  LogMsg(1, "uihost: item gold %u", ItemCliGetGold());
  for (uint32_t s = 0; s < 4; ++s) {
    uint32_t visible;
    if (const uint32_t item = ItemCliGetEquippedItem(agent, s, &visible))
      TextDecode(ItemCliComposeName(item, 3, 0), OnName, item);
  }
}

}  // namespace

UiHostCaseStep UiHostItemCase(const char* name, unsigned tick) {
  if (strcmp(name, "item-inventory"))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 104, WatchProc, 0, L"UiHostItem")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      for (const Watched& w : kWatched)
        FrameRegisterMessage(watch, w.id);
    }
    GcApiLogin(L"tester", L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_playAt && !s_doneAt && s_marketSeen) {
    LogModel();
    s_doneAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  // The names' string files may come from the realm: a few ticks for them.
  if (s_doneAt && tick == s_doneAt + 3)
    return UIHOST_CASE_DONE;
  return UIHOST_CASE_GOES_ON;
}
