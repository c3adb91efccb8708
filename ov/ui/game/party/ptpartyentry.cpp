// The party entry (PtPartyEntryProc): another party in a roster's
// invitation list (incoming with style 0x8000, outgoing otherwise): its
// leader's name plate, its size from two members on, and a tool tip
// listing every member; clicks and targeting one of its players ask the
// roster to select it.
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/uitip.h"

namespace {

// Child codes under the entry's frame. OnCreate makes the frames with them, and FrameGetChild
// finds them again later, so no child's frame id is stored in Entry.
enum : int32_t { kChildName = 0, kChildSelection = 1, kChildCount = 2 };
// Capacity of the line array in TipSource::GetText, which also clamps the returned line count to
// it.
enum : uint32_t { kTipLinesMax = 3 * PARTY_MEMBERS_MAX };

// State of one entry, allocated in OnCreate and deleted on FRAME_MSG_DESTROY. The party id is
// fixed for the entry's life; leader and size are read from the party client whenever they are
// needed.
struct Entry {
  FrameId  frame;
  uint32_t party;
};

void*  Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
// Gives null before creation and after destruction, when the slot holds 0, so message handlers
// test the result before using it.
Entry* EntryOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Entry*>(*hdr->param) : nullptr; }

// A member's name as coded text, or text 704.
const wchar_t* NameOr704(const wchar_t* name) {
  // A null, empty or invalid name falls back to the nameless text, so the result can go straight
  // into the tip's format call.
  return name && *name && TextValidateCoded(name) ? name : TextEncode(PT_TEXT_NAMELESS);
}

// The tip's text: every player with the heroes it brought, then the
// henchmen, one line each.
class TipSource : public CUiTipSource {
 public:
  // Keeps only the party id. Members are looked up each time text is asked for, so a rebuilt tip
  // shows the party as it is then.
  explicit TipSource(uint32_t party) : m_party(party) {}
  const wchar_t* GetText() override {
    const uint32_t players = PartyCliGetPlayerCount(m_party), heroes = PartyCliGetHeroCount(m_party),
                   henchmen = PartyCliGetHenchmanCount(m_party);
    CArray<uint32_t> playerIds, owners;
    for (uint32_t i = 0; i < players; ++i) {
      const PartyPlayer* p = PartyCliGetPlayerEntry(m_party, i);
      // A missing entry is stored as 0 rather than skipped, so positions in playerIds and owners
      // stay equal to the client's indices, which lines[i].index refers to below.
      playerIds.Add(p ? p->playerId : 0);
    }
    for (uint32_t i = 0; i < heroes; ++i) {
      const PartyHero* h = PartyCliGetHeroEntry(m_party, i);
      owners.Add(h ? h->ownerId : 0);
    }
    PtTipLine      lines[kTipLinesMax];
    uint32_t       n = PtPartyEntryTipLines(playerIds.Ptr(), players, owners.Ptr(), heroes, henchmen, lines,
                                            kTipLinesMax);
    // Keeps the loop inside the array even if the returned count is larger than the capacity.
    n = n < kTipLinesMax ? n : (uint32_t)kTipLinesMax;
    m_text.Clear();
    TextEncodeTo(&m_text, PT_TEXT_EMPTY);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t       agent = 0;
      const wchar_t* name  = nullptr;
      // Kind 0 indexes playerIds, kind 1 the party's heroes, and the remaining kind its henchmen.
      // Heroes and henchmen are named through their agent, so agent 0 leaves the name null and
      // NameOr704 supplies the fallback.
      if (lines[i].kind == 0) {
        agent = CharCliGetPlayerAgent(playerIds[lines[i].index]);
        name  = CharCliGetPlayerName(playerIds[lines[i].index]);
      } else if (lines[i].kind == 1) {
        const PartyHero* h = PartyCliGetHeroEntry(m_party, lines[i].index);
        agent              = h ? h->agentId : 0;
        name               = agent ? CharCliGetCharacterName(agent) : nullptr;
      } else {
        const PartyHenchman* h = PartyCliGetHenchmanEntry(m_party, lines[i].index);
        agent                  = h ? h->agentId : 0;
        name                   = agent ? CharCliGetCharacterName(agent) : nullptr;
      }
      const std::wstring profession = GmAgentProfessionText(agent, true);
      const std::wstring member     = NameOr704(name);
      // The buffer ends in a terminator, which must go before more text is appended. With 5
      // characters stored the count is 6; it drops to 5, a line of 3 characters adds 4, and the
      // count is 9 with a single terminator at the end.
      m_text.SetCount(m_text.Count() ? m_text.Count() - 1 : 0);  // past the terminator
      const wchar_t* line = TextEncodeF(lines[i].text, TEXT_PARAM_SEG1, profession.c_str(), TEXT_PARAM_SEG1 + 1,
                                        member.c_str(), 0);
      m_text.Add(StrLen(line) + 1, line);
      // Breaks go only between lines, so three lines get two. The terminator is dropped and added
      // again in the same way as for a line.
      if (i + 1 < n) {
        m_text.SetCount(m_text.Count() - 1);
        const wchar_t* br = TextEncode(PT_TEXT_LINE_BREAK);
        m_text.Add(StrLen(br) + 1, br);
      }
    }
    return m_text.Ptr();
  }
  // Tells whether a message changes this tip. The first test relies on the henchman and hero
  // messages having consecutive ids; the second on the party id being the first word of the
  // payload. Keep it in step with GetMessages.
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    const uint32_t m = hdr->msgId;
    if (!(m >= UI_MSG_PARTY_HENCHMAN_ADD && m <= UI_MSG_PARTY_HERO_REMOVE) && m != UI_MSG_PARTY_PLAYER_ADD &&
        m != UI_MSG_PARTY_PLAYER_REMOVE)
      return false;
    return data && *static_cast<const uint32_t*>(data) == m_party;
  }
  void GetMessages(CArray<uint32_t>* ids) override {
    for (uint32_t m : {(uint32_t)UI_MSG_PARTY_HENCHMAN_ADD, (uint32_t)UI_MSG_PARTY_HENCHMAN_REMOVE,
                       (uint32_t)UI_MSG_PARTY_HENCHMEN_CLEAR, (uint32_t)UI_MSG_PARTY_HERO_ADD,
                       (uint32_t)UI_MSG_PARTY_HERO_REMOVE, (uint32_t)UI_MSG_PARTY_PLAYER_ADD,
                       (uint32_t)UI_MSG_PARTY_PLAYER_REMOVE})
      ids->Add(m);
  }

 private:
  uint32_t        m_party;
  CArray<wchar_t> m_text;
};

// Parameter block for FrameSetTip. MakeTip casts its pointer back to this type, so the block
// passed in UpdateCount and the cast must change together.
struct TipParam {
  UiTipSourceFactory factory;
  uint32_t           party;
};
CUiTipSource* MakeTip(const void* param) { return new TipSource(static_cast<const TipParam*>(param)->party); }

// Only asks; the entry does not change its own look here. The roster decides and answers with
// PT_MSG_SELECTION, which ends in ShowSelected. The record is a local, so it is good only during
// the notification.
void RequestSelection(const Entry* e) {
  PartySelection sel = PtPartyEntryRequestOf(FrameTestStyles(e->frame, PT_PARTY_ENTRY_INCOMING), e->party);
  FrameNotify(e->frame, PT_NOTIFY_SELECT, 0, &sel);
}

// Brings count text, tip and form in line with the party's present size. It can be repeated at
// will and runs at creation and on every message about this party.
void UpdateCount(Entry* e) {
  const PtPartyEntryCount c     = PtPartyEntryCountOf(PtGetPartySize(e->party));
  const FrameId           count = FrameGetChild(e->frame, kChildCount);
  if (!c.shown) {
    FrameClearTip(e->frame);
    if (count)
      FrameShow(count, false);
  } else {
    // An existing tip is left in place, since its source reads the members afresh and follows
    // party changes by itself.
    if (!FrameHasTip(e->frame)) {
      const TipParam p = {MakeTip, e->party};
      FrameSetTip(e->frame, 0, UiTipSourceProc, &p, sizeof(p));
    }
    if (count) {
      CtlTextSetCodedText(count, TextEncodeF(c.text, TEXT_PARAM_NUM1, PtGetPartySize(e->party), 0));
      FrameShow(count, true);
    }
  }
  // Done in both cases, because showing or hiding the count changes the width Arrange leaves for
  // the name.
  FrameApplyForm(e->frame, c.form);
  FrameInvalidateLayout(e->frame);
}

// Player entry 0 is taken as the leader. With update set, a party without players sends id 0 to
// replace the old leader; at creation, update is false and nothing is sent.
void SetLeader(const Entry* e, bool update) {
  const PartyPlayer* leader = PartyCliGetPlayerEntry(e->party, 0);
  if (FrameId name = FrameGetChild(e->frame, kChildName))
    if (leader || update)
      FrameSendMessage(name, NAME_PLATE_MSG_PLAYER, Word(leader ? leader->playerId : 0), nullptr);
}

// Agent 0, or an agent that is no player, gives player 0 and ends here. Otherwise membership alone
// decides whether selection is requested.
void TargetCheck(const Entry* e, uint32_t agent) {
  const uint32_t player = agent ? AvGetPlayerId(agent) : 0;
  if (player && PartyCliFindPlayer(e->party, player, nullptr))
    RequestSelection(e);
}

// A record that names another party or the other direction is ignored. A matching one with
// selected at 0 restores the normal colour, so this both marks and unmarks the entry.
void ShowSelected(const Entry* e, const PartySelection* sel) {
  if (!sel || !PtPartyEntryNamedBy(FrameTestStyles(e->frame, PT_PARTY_ENTRY_INCOMING), e->party, *sel))
    return;
  const uint32_t colour = sel->selected ? PT_COLOR_SELECTED : PT_COLOR_TEXT;
  if (FrameId h = FrameGetChild(e->frame, kChildSelection))
    FrameSendMessage(h, GM_SELECTION_MSG_SET, Word(sel->selected != 0), nullptr);
  if (FrameId name = FrameGetChild(e->frame, kChildName))
    FrameSendMessage(name, NAME_PLATE_MSG_COLOR, Word(colour), nullptr);
  if (FrameId count = FrameGetChild(e->frame, kChildCount))
    CtlTextSetColor(count, &colour);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  // The state is stored in the frame's slot before any child is made, so messages arriving during
  // the rest of creation find it.
  Entry* e    = new Entry{hdr->frameId, c ? (uint32_t)c->createParam : 0};
  *hdr->param = reinterpret_cast<uintptr_t>(e);
  if (!e->party)
    LogMsg(1, "Party entry: no party");
  // Arrange stretches this frame over the whole entry, so it gets a layer apart from the name and
  // count.
  if (FrameId sel = FrameCreate(hdr->frameId, 0, kChildSelection, GmCtlSelectionProc, 0, L"Selection"))
    FrameSetLayer(sel, -1);
  FrameCreate(hdr->frameId, NAME_PLATE_STYLE_CHARACTER, kChildName, GmAgentNamePlateProc, 0, L"NameProf");
  if (FrameId count = FrameCreate(hdr->frameId, 0x88000, kChildCount, CtlTextProc, 0, L"TxtCount")) {
    // Sets no mouse flags and clears all of them, so the count takes no mouse input of its own.
    FrameSetMouseFlags(count, 0, ~0u);
    const uint32_t colour = PT_COLOR_TEXT;
    CtlTextSetColor(count, &colour);
  }
  UpdateCount(e);
  SetLeader(e, false);
  // This request reaches the roster while the item is still being created and not yet in its
  // rules. AddItem in ptroster.cpp therefore sends the selection record again once the item is
  // listed.
  if (const uint32_t target = AvGetTarget())
    TargetCheck(e, target);
  FrameRegisterMessage(hdr->frameId, AV_MSG_TARGET);
  PtRegisterPartyUiMsgs(hdr->frameId);
}

// Places the count at the right edge and gives the name the rest. With w 200, h 24 and a count of
// 30 by 16, the count starts at x 166, y 4, and the name spans x 4 to 166. With the count hidden,
// the name is 196 wide.
void Arrange(const Entry* e, float w, float h) {
  if (FrameId sel = FrameGetChild(e->frame, kChildSelection))
    FrameSetRectOrigin(sel, FramePoint{0, 0}, FramePoint{w, h});
  float         right = w;
  const FrameId count = FrameGetChild(e->frame, kChildCount);
  if (count && FrameIsShown(count)) {
    FramePoint m = {0, 0};
    FrameMeasure(&m, count, FramePoint{w, h});
    right = w - m.x - 4 > 0 ? w - m.x - 4 : 0;
    FrameSetRectOrigin(count, FramePoint{right, (h - m.y) / 2}, m);
  }
  if (FrameId name = FrameGetChild(e->frame, kChildName))
    FrameSetRectOrigin(name, FramePoint{4, 0}, FramePoint{right > 4 ? right - 4 : 0, h});
}

}  // namespace

// Cases that return 1 end the message here; those that break pass it on to the next procedure as
// well.
int PtPartyEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Entry* e = EntryOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      // Clearing the slot after the delete makes EntryOf return null for anything that still
      // arrives.
      delete e;
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (!e || !m || m->button != 0)
        break;
      if (const PartyPlayer* leader = PartyCliGetPlayerEntry(e->party, 0)) {
        // The leader's id is copied into the message before the broadcast, so receivers do not
        // depend on the party entry.
        UiMsgGameSelect msg = {PtPartyEntryClickFlags(m->doubleClick), leader->playerId};
        FrameBroadcastMessage(UI_MSG_GAME_SELECT_PLAYER, &msg, nullptr);
      }
      // A receiver of the broadcast may have destroyed this entry and freed e. The test uses the
      // id from hdr, and e is touched only if the frame still exists.
      if (FrameIsValid(hdr->frameId))
        RequestSelection(e);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      if (FrameId sel = FrameGetChild(hdr->frameId, kChildSelection))
        FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, Word(data != nullptr), nullptr);
      break;
    case FRAME_MSG_MOVED: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      if (!m)
        break;
      // The middle of the entry, for example (100, 12) at 200 by 24, is mapped out of the entry's
      // own space and its x compared with the screen's width to choose the tip's side. This is
      // redone on every move.
      FramePoint centre = {0, 0}, root = {0, 0};
      FrameMapPoint(&centre, hdr->frameId, FramePoint{m->width / 2, m->height / 2}, 0);
      FrameGetScreenSize(&root);
      uint32_t a = 0, b = 0;
      PtPartyEntryTipSide(centre.x, root.x, &a, &b);
      FrameSetTipParams(hdr->frameId, a, b, FramePoint{0, 0});
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (e) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        Arrange(e, a->clientWidth, a->clientHeight);
      }
      return 1;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        // Takes all the width offered and a fixed height, whether or not the count is shown.
        m->size[0] = m->availWidth;
        m->size[1] = 24;
      }
      return 1;
    }
    case PT_MSG_SELECTION:
      if (e)
        ShowSelected(e, static_cast<const PartySelection*>(data));
      return 1;
    case AV_MSG_TARGET:
      if (e && data)
        TargetCheck(e, *static_cast<const uint32_t*>(data));  // the target shown
      break;
    default:
      // The message id is tested before the payload is read, because only party messages are known
      // to start with a party id.
      if (e && data && PtIsPartyUiMsg(hdr->msgId) && *static_cast<const uint32_t*>(data) == e->party) {
        UpdateCount(e);
        // The player who left may have been the leader, so entry 0 is read again, and the plate is
        // reset if nobody is left.
        if (hdr->msgId == UI_MSG_PARTY_PLAYER_REMOVE)
          SetLeader(e, true);
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
