// Random guild and account service records (service masks with every bit,
// faction words, prices), the server's results of every kind and reason,
// gold, guild, stat and name changes, character lists, typing and presses
// through the guild services, faction, registration, tabard and account name
// panes (the guild's tabard with any words),
// on the frame system with doubles of the neighbours
// (testing/vnguild_doubles.cpp): nothing may assert, crash or leak.
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/testing/vnguild_doubles.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"

using namespace VnGuildDoubles;

namespace {
struct Reader {
  const uint8_t* data;
  size_t         size;
  uint8_t        U8() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | U8();
    return v;
  }
  // A name of up to 40 characters, mostly letters and spaces.
  std::wstring Name() {
    std::wstring s;
    for (int n = U8() % 41; n > 0; --n) {
      const uint8_t c = U8();
      s += c < 200 ? (wchar_t)(c % 2 ? L'A' + c % 26 : c % 7 ? L'a' + c % 26 : L' ') : (wchar_t)(c * 131);
    }
    return s;
  }
};

// Every frame under `root`, depth first.
void Collect(FrameId root, std::vector<FrameId>* out) {
  for (FrameId f = FrameGetRelative(root, FRAME_REL_CHILD_FIRST, 0); f; f = FrameGetRelative(root, FRAME_REL_CHILD_NEXT, f)) {
    out->push_back(f);
    Collect(f, out);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader       r{data, size};
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  GrDouble::Reset();
  CtlTesting::Reset();
  TextDouble::Reset();
  VnGuildDoubles::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);

  std::vector<std::wstring> names;  // the strings the doubles point to
  names.reserve(8);
  for (int n = r.U8() % 12; n > 0; --n)
    g_summaries.push_back({r.U8() < 200 ? 0u : r.U32(), r.Name()});
  names.push_back(r.Name());
  names.push_back(r.Name());
  names.push_back(r.Name());
  g_accountName = r.U8() & 1 ? names[0].c_str() : nullptr;
  g_playerName = r.U8() & 1 ? names[1].c_str() : nullptr;
  g_playerCoded = r.U8() & 1 ? (r.U8() & 1 ? L"\x0105" : L"plain name") : nullptr;
  g_guildName = names[2].c_str();
  g_ownGuild = r.U8() & 1 ? r.U8() : 0;
  g_gold = r.U32();
  g_allianceFaction = r.U8() < 200 ? r.U8() % 2 : r.U32();
  g_alliancePoints = r.U32();
  g_allianceLeader = r.U8();
  g_stats[1] = (int32_t)r.U32();
  g_stats[3] = (int32_t)r.U32();
  // The guild's tabard: words mostly in range, any word at times.
  g_hasTabard = r.U8() & 1;
  uint32_t words[7];
  for (uint32_t& w : words)
    w = r.U8() < 220 ? r.U8() % 40 : r.U32();
  g_tabard = {words[0], words[1], words[2], words[3], words[4], words[5] * 5, words[6]};
  g_rank = r.U8() % 7;

  FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{800, 600});
  static const FrameProc kPanes[5] = {VendorGuildAddServiceProc, VendorGuildAdjustFactionProc,
                                      VendorGuildRegisterProc, VendorAcctNameSetProc, VendorGuildTabardProc};
  static const uint32_t  kKinds[5] = {5, 6, 8, 0, 9};
  const uint8_t          which = r.U8() % 5;
  const VnGuildServiceDesc desc = {{kKinds[which], 9, r.U32(), 1}, {r.U32(), r.U32(), r.U32()}};
  FrameId pane = FrameCreate(root, 0, 1, kPanes[which], (uintptr_t)&desc, nullptr);
  FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{(float)(r.U8() * 3), (float)(r.U8() * 3)});

  std::vector<std::wstring> typed;
  for (unsigned step = 0; step < 48 && r.size && FrameIsValid(pane); ++step) {
    switch (r.U8() % 8) {
      case 0: {
        const uint32_t w[2] = {r.U8() < 200 ? kKinds[r.U8() % 5] : r.U32(), r.U8() < 200 ? r.U8() % 20u : r.U32()};
        FrameBroadcastMessage(r.U8() & 1 ? VENDOR_UI_REFUSED : VENDOR_UI_DONE, (void*)w, nullptr);
        break;
      }
      case 1: {
        static const uint32_t kMessages[] = {UI_MSG_GOLD_CHANGED, UI_MSG_GUILD_JOINED, UI_MSG_GUILD_RESET,
                                             UI_MSG_GUILD_FACTION, CHAR_UI_STAT, UI_MSG_GUILD_RANK};
        const uint32_t msg = kMessages[r.U8() % 6];
        if (msg == UI_MSG_GUILD_RANK)
          g_rank = r.U8() % 7;
        g_gold = r.U32();
        if (msg == UI_MSG_GUILD_JOINED || msg == UI_MSG_GUILD_RESET)
          g_ownGuild = msg == UI_MSG_GUILD_JOINED ? 1 + r.U8() : 0;
        uint32_t stat = r.U8() % 5;
        if (msg == CHAR_UI_STAT)
          g_stats[stat] = (int32_t)r.U32();
        FrameBroadcastMessage(msg, &stat, nullptr);
        break;
      }
      case 2: {
        typed.push_back(r.Name());
        FrameDecodedText decoded = {0, typed.back().c_str()};
        IFrame::Send(IFrame::Get(pane), FRAME_MSG_DECODED_TEXT, &decoded, nullptr);
        break;
      }
      default: {
        // Any frame of the pane: an edit box typed into, a button pressed,
        // a list's entry selected, or a notification of a pane's child or entry.
        std::vector<FrameId> frames;
        Collect(pane, &frames);
        if (frames.empty())
          break;
        FrameId       f = frames[r.U8() % frames.size()];
        const uint8_t how = r.U8();
        if (how < 80 && FrameHasClass(f, UiCtlEditProc)) {
          typed.push_back(r.Name());
          FrameSendMessage(f, CTL_EDIT_MSG_SET_TEXT, (void*)typed.back().c_str(), nullptr);
          FrameNotify(f, r.U8() & 1 ? CTL_EDIT_NOTIFY_CHANGED : CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
        } else if (how < 160 && FrameHasClass(f, UiCtlBtnProc)) {
          FrameSendMessage(f, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        } else if (how < 200 && FrameHasClass(f, CtlFrameListSelProc)) {
          // One of its entries, as a click selects it.
          std::vector<FrameId> entries;
          for (FrameId e = FrameGetRelative(f, FRAME_REL_CHILD_FIRST, 0); e; e = FrameGetRelative(f, FRAME_REL_CHILD_NEXT, e))
            entries.push_back(e);
          if (!entries.empty())
            CtlFrameListSelectItem(f, FrameGetChildCode(entries[r.U8() % entries.size()]));
        } else if (FrameIsValid(f)) {
          // Notifications as the panes' own children and entries send them.
          const FrameId parent = FrameGetParent(f);
          if (parent == pane || FrameHasClass(parent, CtlFrameListSelProc))
            FrameNotify(f, 6 + r.U8() % 4, r.U8(), nullptr);
        }
        break;
      }
    }
    if (FrameIsValid(pane)) {
      uint32_t sample[2] = {};
      FrameOnUpdateEvent(16);
      FrameOnFrameEvent(sample);
    }
    TextFreeScratch();
  }
  if (FrameIsValid(pane))
    FrameDestroy(pane);
  FrameShutdown();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
