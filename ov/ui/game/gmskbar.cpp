// The skill bar's frames: the bar (layout, edge, frame art, the agent) and
// its eight slots (the skill image of a hot key with its states, key label,
// tool tip, use on a click, drags between slots and from skill lists).
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charskill.h"
#include "ov/comm/commcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : int32_t { CHILD_DARKENER = 0, CHILD_IMAGE = 2 };
enum : uint32_t {
  kImageStyles      = 0x2080,
  kDarkenerStyles   = 0x80,
  kDarkenerColour   = 0xA0000000,
  kSlotMouseDrop    = FRAME_MOUSE_DROP,
  kAnnounceSkillBar = 9,
  kCommNotice       = 10,
  kCursorDrop       = 0x01002472,
  kCursorRefused    = 0x010023FC,
  kCursorOverlay    = 0x010160DB,
  // UI messages.
  kUiSuppressingActions = 0x1000019B,  // {answer}
  kUiDeckBuilderAgent   = 0x1000018B,  // {agent}
  kUiDeckBuilderGet     = 0x1000018C,  // {answer}
  kUiDeckBuilderOpen    = 0x1000018D,  // {agent}
  kUiSkillSlotFlash     = 0x1000019A,  // {index + 6}
};

struct Bar {
  FrameId  frame;
  uint32_t agent;
  uint32_t edge, type;
};

struct Slot {
  FrameId  frame;
  uint32_t agent;
  uint32_t hotKey;
  bool     darkened;
  uint32_t skill, copy;
  uint32_t edge, type;
};

// A data word of a message: small values come as the pointer itself.
uint32_t DataWord(const void* data) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(data);
  return v < 0x10000 ? uint32_t(v) : *static_cast<const uint32_t*>(data);
}

bool InGameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }

// The skill and copy of the slot's hot key; a skill beyond the table (the
// server's) shows an empty slot.
void ReadHotKey(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  *skill = *copy = 0;
  if (!agent)
    return;
  CharCliGetHotKeySkill(agent, hotKey, skill, copy);
  if (*skill >= SKILLS) {
    LogMsg(1, "Skill bar: hot key %u of agent %u holds skill %u beyond the table; shown empty", hotKey, agent, *skill);
    *skill = *copy = 0;
  }
}

// ---- the slot ----

Slot* GetSlot(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Slot*>(*hdr->param) : nullptr; }

FrameId Image(const Slot* s) { return FrameGetChild(s->frame, CHILD_IMAGE); }

void ImageFlag(const Slot* s, uint32_t msg, bool on) {
  if (FrameId image = Image(s))
    FrameSendMessage(image, msg, GmSkillImageFlag(on), nullptr);
}

bool IsHero(uint32_t agent) { return agent && CharCliGetActiveHero(agent) != nullptr; }

void RefreshTip(Slot* s) {
  if (!s->skill || (!FrameTestStyles(s->frame, GM_SKBAR_STYLE_TIPS_ALWAYS) && PrefGetFlag(GM_SKBAR_PREF_NO_TIPS))) {
    FrameClearTip(s->frame);
    return;
  }
  uint32_t hint = 0;
  if (IsHero(s->agent))
    hint = 1 + (CharCliTestHotKeyFlag(s->agent, s->hotKey) ? 1 : 0);
  const TipSkillMsgCreate tip = {s->skill, hint, TIP_SKILL_POWER_AGENT, s->agent, 0};
  FrameSetTip(s->frame, 0, GmTipSkillProc, &tip, sizeof(tip));
}

void SendCharge(const Slot* s) {
  FrameId image = Image(s);
  if (!image)
    return;
  const ConstSkill* row = s->skill ? ConstSkillFind(s->skill) : nullptr;
  if (row && s->agent && InGameMap()) {
    const GmSkillImageCharge charge = {CharCliGetHotKeyAdrenaline(s->agent, s->hotKey), row->adrenaline};
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, const_cast<GmSkillImageCharge*>(&charge), nullptr);
  } else {
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, nullptr, nullptr);
  }
}

void RefreshImage(Slot* s) {
  FrameId image = Image(s);
  if (!image)
    return;
  const bool has = s->skill != 0 && s->agent != 0;
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(s->skill)), nullptr);
  SendCharge(s);
  ImageFlag(s, GM_SKILL_IMAGE_MSG_MARK, has && CharCliTestHotKeyFlag(s->agent, s->hotKey));
  ImageFlag(s, GM_SKILL_IMAGE_MSG_ACTIVE, has && CharCliIsHotKeyPending(s->agent, s->hotKey));
  ImageFlag(s, GM_SKILL_IMAGE_MSG_MARK_OTHER, has && CharCliIsHotKeyActive(s->agent, s->hotKey));
  const ConstSkill* row = s->skill ? ConstSkillFind(s->skill) : nullptr;
  const GmSkBarRecharge r =
      GmSkillBarRecharge(has, has ? CharCliGetHotKeyRecharge(s->agent, s->hotKey) : 0, row ? row->recharge : 0);
  const GmSkillImageTime time = {r.remaining, r.total};
  if (FrameId img = Image(s))
    FrameSendMessage(img, GM_SKILL_IMAGE_MSG_RECHARGE, const_cast<GmSkillImageTime*>(&time), nullptr);
  ImageFlag(s, GM_SKILL_IMAGE_MSG_DISALLOWED, GmSkIsAllowed(s->skill));
  ImageFlag(s, GM_SKILL_IMAGE_MSG_STANDBY,
            FrameTestStyles(s->frame, GM_SKBAR_STYLE_OWN) && s->skill && InGameMap());
  RefreshTip(s);
}

void RefreshKeyLabel(const Slot* s) {
  uint32_t key = GM_SKBAR_KEYS;
  if (FrameTestStyles(s->frame, GM_SKBAR_STYLE_OWN) && s->agent && s->agent == CharCliAgentGetControlled()) {
    uint32_t remap[GM_SKBAR_KEYS];
    FrameKeyGetRemapTable(GM_SKBAR_KEYS, remap);
    key = GmSkillBarKeyLabel(remap, s->hotKey);
  }
  if (FrameId image = Image(s))
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_KEY, reinterpret_cast<void*>(uintptr_t(key)), nullptr);
}

void ApplyTipPlacement(const Slot* s) {
  if (s->edge >= GM_SKBAR_EDGES || s->type >= GM_SKBAR_TYPES)
    return;
  const GmSkBarArt& art = GmSkillBarArt(s->type, s->edge);
  FrameSetTipParams(s->frame, 0, 0, FramePoint{float(art.tipX), float(art.tipY)});
}

void ApplyDarkener(Slot* s, uint32_t deckAgent) {
  const bool darkened = FrameTestStyles(s->frame, GM_SKBAR_STYLE_DECK_BUILDER) && deckAgent != 0;
  if (darkened == s->darkened)
    return;
  s->darkened = darkened;
  ImageFlag(s, GM_SKILL_IMAGE_MSG_DESATURATED, darkened);
  FrameId existing = FrameGetChild(s->frame, CHILD_DARKENER);
  if (!darkened) {
    ASSERTMSG(existing, "darkenerFrameId");
    FrameDestroy(existing);
    return;
  }
  ASSERTMSG(!existing, "!darkenerFrameId");
  FrameId dark = FrameCreate(s->frame, kDarkenerStyles, CHILD_DARKENER, CtlImgProc, 0, nullptr);
  if (!dark)
    return;
  FrameSetLayer(dark, 2);
  FrameSetMouseFlags(dark, 0, ~0u);
  HGrMaterial material = GrMaterialCreateFromColor(kDarkenerColour);
  const CtlImgDescription desc = {material, 1, 1, 0, 0, 1, 1};
  CtlImgSetImage(dark, &desc);
  if (material)
    HandleClose(material);
}

void SetAgent(Slot* s, uint32_t agent) {
  if (agent == s->agent)
    return;
  s->agent = agent;
  if (FrameId image = Image(s))
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_AGENT, reinterpret_cast<void*>(uintptr_t(agent)), nullptr);
  ReadHotKey(s->agent, s->hotKey, &s->skill, &s->copy);
  RefreshImage(s);
  RefreshKeyLabel(s);
  if (!FrameIsValid(s->frame))
    return;
  uint32_t deckAgent = 0;
  FrameBroadcastMessage(kUiDeckBuilderGet, &deckAgent, nullptr);
  if (FrameIsValid(s->frame))
    ApplyDarkener(s, deckAgent);
}

void CreateSlot(const FrameMsgHdr* hdr, void* data) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  const uint32_t hotKey = rec ? uint32_t(rec->createParam) : 0;
  ASSERT(hotKey < GM_SKBAR_SLOTS);
  Slot* s = new Slot{hdr->frameId, 0, hotKey, false, 0, 0, GM_SKBAR_EDGE_UNSET, GM_SKBAR_TYPE_UNSET};
  *hdr->param = reinterpret_cast<uintptr_t>(s);
  if (FrameId image = FrameCreate(s->frame, kImageStyles, CHILD_IMAGE, GmCtlSkillImageProc, 0, nullptr)) {
    FrameSetMouseFlags(image, 0, ~0u);
    FrameSetLayer(image, 0);
  }
  RefreshImage(s);
  ApplyTipPlacement(s);
  RefreshKeyLabel(s);
  FrameSetMouseFlags(s->frame, kSlotMouseDrop, 0);
  FrameRegisterMessage(s->frame, FRAME_MSG_KEY_REMAP);
  if (FrameTestStyles(s->frame, GM_SKBAR_STYLE_DECK_BUILDER))
    FrameRegisterMessage(s->frame, FRAME_MSG_HOVER_CHANGED);
  for (uint32_t msg = CHAR_UI_ADRENALINE_GAIN; msg <= CHAR_UI_SKILL_BAR; ++msg)
    FrameRegisterMessage(s->frame, msg);
  FrameRegisterMessage(s->frame, PREF_MSG_FLAG);
  FrameRegisterMessage(s->frame, kUiDeckBuilderAgent);
  FrameRegisterMessage(s->frame, kUiSkillSlotFlash);
}

// The hot key's skill and copy now: the client's hot keys change before
// their notification reaches the slot, so a notification is matched
// against them rather than the slot's cache.
bool MatchesHotKey(const Slot* s, uint32_t skill, uint32_t copy) {
  uint32_t now = 0, nowCopy = 0;
  ReadHotKey(s->agent, s->hotKey, &now, &nowCopy);
  return now && now == skill && nowCopy == copy;
}

void OnHotKeysChanged(Slot* s) {
  uint32_t skill = 0, copy = 0;
  ReadHotKey(s->agent, s->hotKey, &skill, &copy);
  if (skill && skill != s->skill && InGameMap())
    if (FrameId image = Image(s))
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CAPTURE, nullptr, nullptr);
  s->skill = skill;
  s->copy = copy;
  RefreshImage(s);
}

void OnCharMessage(Slot* s, uint32_t msgId, const void* data) {
  if (!data || reinterpret_cast<uintptr_t>(data) < 0x10000)
    return;
  const uint32_t agent = *static_cast<const uint32_t*>(data);
  if (agent != s->agent || !agent)
    return;
  switch (msgId) {
    case CHAR_UI_ADRENALINE_GAIN: {
      float value = static_cast<const CharCliAdrenalineGainMsg*>(data)->value;
      if (FrameId image = Image(s))
        FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE_TIMER, &value, nullptr);
      break;
    }
    case CHAR_UI_ADRENALINE:
      SendCharge(s);
      break;
    case CHAR_UI_HOTKEY_FLAG: {
      const auto* m = static_cast<const CharCliHotKeyFlagMsg*>(data);
      if (m->hotKey == s->hotKey) {
        ImageFlag(s, GM_SKILL_IMAGE_MSG_MARK, m->on != 0);
        RefreshTip(s);
      }
      break;
    }
    case CHAR_UI_SKILL_PENDING:
    case CHAR_UI_HOTKEY_ACTIVE: {
      const auto* m = static_cast<const CharCliSkillCopyMsg*>(data);
      if (MatchesHotKey(s, m->skill, m->copy))
        ImageFlag(s, msgId == CHAR_UI_SKILL_PENDING ? GM_SKILL_IMAGE_MSG_ACTIVE : GM_SKILL_IMAGE_MSG_MARK_OTHER,
                  m->on != 0);
      break;
    }
    case CHAR_UI_RECHARGE: {
      const auto* m = static_cast<const CharCliRechargeMsg*>(data);
      if (MatchesHotKey(s, m->skill, m->copy)) {
        GmSkillImageTime time = {m->remaining, m->total};
        if (FrameId image = Image(s))
          FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, &time, nullptr);
      }
      break;
    }
    case CHAR_UI_SKILL_BAR:
      OnHotKeysChanged(s);
      break;
    default:
      break;
  }
}

// ---- drags ----

void StartDrag(Slot* s, const FrameMouseMsg* m) {
  MathRect rect;
  FrameId image = Image(s);
  if (!image)
    return;
  FrameGetRect(&rect, image);
  const FramePoint size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
  if (FrameId drag = FrameDragCreate(0, GmCtlSkillImageProc, 0, FramePoint{size.x / 2, size.y / 2}, size))
    FrameSendMessage(drag, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(s->skill)), nullptr);
  const GmSkDragData d = {s->skill, s->agent, s->hotKey};
  FrameDragBegin(s->frame, m->button, 0, GM_MOUSE_OP_DRAG_SKILL, &d, sizeof(d));
}

void OnMouseDown(Slot* s, const FrameMouseMsg* m) {
  if (m->button != 0)
    return;
  const uint32_t agent = s->agent;
  const bool hero = IsHero(agent);
  if (hero && s->skill) {
    uint32_t suppressing = 0;
    FrameBroadcastMessage(kUiSuppressingActions, &suppressing, nullptr);
    if (suppressing) {
      CharCliUseHeroSkill(agent, s->hotKey);
      return;
    }
  }
  if (GmChatIsAnnounceKeyHeld() && MissionCliGetMap() == MISSION_MAP_OUTPOST) {
    CharCliAnnounce(kAnnounceSkillBar, agent);
    return;
  }
  if (FrameTestStyles(s->frame, GM_SKBAR_STYLE_DECK_BUILDER)) {
    uint32_t a = agent;
    FrameBroadcastMessage(kUiDeckBuilderOpen, &a, nullptr);
    return;
  }
  if (FrameTestStyles(s->frame, GM_SKBAR_STYLE_OWN)) {
    if (!s->skill || !InGameMap())
      return;
    if (hero) {
      if (CharCliIsHotKeyActive(agent, s->hotKey))
        CharCliAgentCancelSkill(agent, s->hotKey);
      else
        CharCliAgentUseSkill(agent, s->hotKey, AvGetTarget());
    } else {
      GmSkUseHotkey(agent, s->hotKey);
    }
    return;
  }
  if (s->skill)
    StartDrag(s, m);
}

bool AcceptsDrag(const Slot* s, const FrameDragMsg* d) {
  if (d->userValue != GM_MOUSE_OP_DRAG_SKILL || !d->data || !s->agent)
    return false;
  const auto* rec = static_cast<const GmSkDragData*>(d->data);
  return rec->user == s->agent && rec->skill != s->skill &&
         (MissionCliGetMap() == MISSION_MAP_OUTPOST || rec->kind < GM_SKBAR_SLOTS);
}

// The copies of a skill the slot's agent may hold; 0 refuses the drop.
uint32_t AllowedCopies(const Slot* s, uint32_t skill, const ConstSkill& row) {
  GmSkAllowedInput in{};
  in.controlled = s->agent == CharCliAgentGetControlled();
  in.hero = !in.controlled && IsHero(s->agent);
  if (in.controlled) {
    in.learned = CharCliIsSkillLearned(skill);
    const uint32_t mission = MissionCliGetMissionId();
    in.allSkillsMission = ConstSkillIsId721To725(mission);
    const uint32_t seed = PrefGetValue(GM_SK_PREF_SEALED_SEED);
    in.sealedDeck = ConstSealedDeckIsMission(mission) && seed != 0;
    if (in.sealedDeck) {
      const bool elite = (row.flags & SKILLFLAG_ELITE) != 0;
      in.listedInDeck = ConstSealedDeckHasSkill(skill, seed, row.profession, elite) ||
                        ConstSealedDeckHasSkill(skill, seed, 0, elite);
    }
  } else if (in.hero) {
    // The account's unlocked skills come from the server: a skill it has
    // not unlocked is refused.
    const CArray<uint32_t>* bits = nullptr;
    AccountCliGetUnlockedSkills(&bits);
    in.unlocked = bits && skill / 32 < bits->Count() && ((*bits)[skill / 32] >> (skill % 32) & 1);
    if (!in.unlocked)
      LogMsg(1, "Skill bar: skill %u is not unlocked for heroes; the drop is refused", skill);
  } else {
    LogMsg(1, "Skill bar: agent %u is neither controlled nor an active hero; the drop is refused", s->agent);
  }
  return GmSkillBarAllowedCopies(in);
}

void PlaceFromList(Slot* s, uint32_t source) {
  const ConstSkill* row = ConstSkillFind(source);
  if (!row || source == s->skill)
    return;
  const uint32_t skill = GmSkillBarLinkedSkill(source, row->flags, row->relatedSkill);
  const ConstSkill* placed = ConstSkillFind(skill);
  if (!placed)
    return;
  const uint32_t allowed = AllowedCopies(s, skill, *placed);
  if (!allowed)
    return;
  uint32_t skills[GM_SKBAR_SLOTS], copies[GM_SKBAR_SLOTS];
  for (uint32_t k = 0; k < GM_SKBAR_SLOTS; ++k)
    CharCliGetHotKeySkill(s->agent, k, &skills[k], &copies[k]);
  const uint32_t conflicts = ConstSkillGetHotKeyConflicts(skill, s->hotKey, skills);
  const GmSkPlacement p = GmSkillBarPlace(skill, s->hotKey, allowed, skills, copies, conflicts);
  if (!p.placed)
    return;
  const uint32_t agent = s->agent, hotKey = s->hotKey;
  for (uint32_t i = 0; i < p.clearCount; ++i) {
    const uint32_t removed = skills[p.clear[i]];
    CharCliSetHotKey(agent, p.clear[i], 0, 0);
    if (p.moved)
      continue;
    // A skill beyond the table (the server's) has no name to post.
    const ConstSkill* removedRow = removed ? ConstSkillFind(removed) : nullptr;
    if (removed && !removedRow)
      LogMsg(1, "Skill bar: hot key %u held skill %u beyond the table; cleared without a notice", p.clear[i],
             removed);
    if (removedRow && (removedRow->flags & GM_SKBAR_REMOVED_NOTICE_FLAG))
      CommCliPostCoded(kCommNotice,
                       TextEncodeF(GM_SKBAR_TEXT_REMOVED, TEXT_PARAM_SEG1, TextEncode(removedRow->name), 0));
  }
  CharCliSetHotKey(agent, hotKey, skill, p.copy);
}

void OnDrop(Slot* s, const FrameDragMsg* d) {
  if (d->userValue == GM_MOUSE_OP_DRAG_SKILL && d->data && s->agent) {
    const GmSkDragData rec = *static_cast<const GmSkDragData*>(d->data);
    // Only this agent's skills: another agent's hot keys are not swapped.
    if (rec.skill && rec.user == s->agent && rec.kind <= GM_SKBAR_SLOTS) {
      if (rec.kind == GM_SKBAR_SLOTS) {
        PlaceFromList(s, rec.skill);
      } else {
        uint32_t skill = 0, copy = 0;
        CharCliGetHotKeySkill(s->agent, rec.kind, &skill, &copy);
        if (skill == rec.skill)
          CharCliSwapHotKeys(s->agent, rec.kind, s->hotKey);
      }
    }
  }
  if (FrameIsValid(s->frame))
    ImageFlag(s, GM_SKILL_IMAGE_MSG_SELECTED, false);
}

void OnDragEnd(Slot* s, const FrameDragMsg* d) {
  if (d->result == GM_SKBAR_DROP_EFFECT_REMOVE && d->userValue == GM_MOUSE_OP_DRAG_SKILL && d->data) {
    // Cleared only while the hot key still holds the dragged skill.
    const auto* rec = static_cast<const GmSkDragData*>(d->data);
    uint32_t skill = 0, copy = 0;
    if (s->agent)
      CharCliGetHotKeySkill(s->agent, s->hotKey, &skill, &copy);
    if (skill && skill == rec->skill)
      CharCliSetHotKey(s->agent, s->hotKey, 0, 0);
  }
  if (FrameIsValid(s->frame))
    FrameClearCursor(s->frame);
  FrameDragDestroy();
}

void OnDragFeedback(Slot* s, const FrameDragMsg* d) {
  wchar_t name[3];
  if (d->result) {
    FileIdToName(kCursorDrop, name);
    FrameSetCursorArt(s->frame, name, FrameHotSpot{0, 0});
  } else {
    FileIdToName(kCursorRefused, name);
    FrameSetCursorArt(s->frame, name, FrameHotSpot{0, 0});
    FileIdToName(kCursorOverlay, name);
    FrameSetCursorOverlay(s->frame, name);
  }
}

// ---- the bar ----

Bar* GetBar(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Bar*>(*hdr->param) : nullptr; }

void SendMode(const Bar* b) {
  GmSkBarMode mode = {b->edge, b->type};
  for (int32_t i = 0; i < int32_t(GM_SKBAR_SLOTS); ++i)
    if (FrameId slot = FrameGetChild(b->frame, i))
      FrameSendMessage(slot, GM_SKSLOT_MSG_MODE, &mode, nullptr);
}

void CreateBar(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!obj");
  Bar* b = new Bar{hdr->frameId, 0, GM_SKBAR_EDGE_UNSET, GM_SKBAR_TYPE_UNSET};
  *hdr->param = reinterpret_cast<uintptr_t>(b);
  const uint32_t styles = hdr->styles & GM_SKBAR_SLOT_STYLES;
  for (uint32_t i = 0; i < GM_SKBAR_SLOTS; ++i)
    FrameCreate(b->frame, styles, int32_t(i), GmSkillSlotProc, i, nullptr);
  if (!FrameIsValid(b->frame))
    return;
  b->edge = 0;
  b->type = MissionCliGetMap() == MISSION_MAP_OUTPOST ? 1u : 0u;
  SendMode(b);
  FrameInvalidate(b->frame);
}

void BuildArt(const Bar* b, const FrameBuildRecord* build) {
  if (b->edge >= GM_SKBAR_EDGES || b->type >= GM_SKBAR_TYPES)
    return;
  const float client[4] = {build->clientRect.x0, build->clientRect.y0, build->clientRect.x1, build->clientRect.y1};
  float rect[4];
  GmSkillBarArtRect(b->type, b->edge, client, rect);
  const GmSkBarArt& art = GmSkillBarArt(b->type, b->edge);
  wchar_t name[3];
  FileIdToName(art.fileId, name);
  FrameAddArtGrid(b->frame, MathRect{rect[0], rect[1], rect[2], rect[3]}, name, FramePoint{64, 64}, 7, 26, 0,
                  nullptr);
}

void ArrangeBar(const Bar* b, const FrameArrangeRecord* a) {
  const GmSkBarLayout l = GmSkillBarLayout(a->clientWidth, a->clientHeight,
                                           FrameTestStyles(b->frame, GM_SKBAR_STYLE_ONE_ROW) != 0);
  const float height = a->clientHeight > 0 ? a->clientHeight : 0;
  for (uint32_t i = 0; i < GM_SKBAR_SLOTS; ++i)
    if (FrameId slot = FrameGetChild(b->frame, int32_t(i))) {
      float x, y;
      GmSkillBarSlotOrigin(l, height, i, &x, &y);
      FrameSetRectOrigin(slot, FramePoint{x, y}, FramePoint{l.iconSize, l.iconSize});
    }
}

}  // namespace

int GmSkillSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Slot* s = GetSlot(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateSlot(hdr, data);
      break;
    case FRAME_MSG_DESTROY:
      delete s;
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (s && data)
        OnMouseDown(s, static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
      if (s && !FrameTestStyles(hdr->frameId, GM_SKBAR_STYLE_DECK_BUILDER))
        ImageFlag(s, GM_SKILL_IMAGE_MSG_HOVER, data && s->skill);
      break;
    case FRAME_MSG_DRAG_FEEDBACK:
      if (s && data)
        OnDragFeedback(s, static_cast<const FrameDragMsg*>(data));
      return 1;
    case FRAME_MSG_DRAG_OVER:
      if (s && data) {
        const auto* d = static_cast<const FrameDragMsg*>(data);
        const bool accept = AcceptsDrag(s, d);
        ImageFlag(s, GM_SKILL_IMAGE_MSG_SELECTED, accept);
        if (d->result)
          *reinterpret_cast<uint32_t*>(d->result) = accept ? uint32_t(GM_SKBAR_DROP_EFFECT_ACCEPT) : 0u;
      }
      return 1;
    case FRAME_MSG_DRAG_HOVER:
      if (s && !data)
        ImageFlag(s, GM_SKILL_IMAGE_MSG_SELECTED, false);
      return 1;
    case FRAME_MSG_DROP:
      if (s && data)
        OnDrop(s, static_cast<const FrameDragMsg*>(data));
      return 1;
    case FRAME_MSG_DRAG_END:
      if (s && data)
        OnDragEnd(s, static_cast<const FrameDragMsg*>(data));
      return 1;
    case FRAME_MSG_KEY_REMAP:
      if (s)
        RefreshKeyLabel(s);
      break;
    case FRAME_MSG_HOVER_CHANGED:
      if (s && data && FrameTestStyles(hdr->frameId, GM_SKBAR_STYLE_DECK_BUILDER)) {
        const FrameId bar = FrameGetParent(hdr->frameId);
        const FrameId hover = static_cast<const FrameHoverChangedMsg*>(data)->newHover;
        ImageFlag(s, GM_SKILL_IMAGE_MSG_HOVER, hover && (hover == bar || FrameIsAncestorOf(bar, hover)));
      }
      break;
    case GM_SKSLOT_MSG_AGENT:
      if (s)
        SetAgent(s, DataWord(data));
      return 1;
    case GM_SKSLOT_MSG_MODE:
      if (s && data) {
        const auto* m = static_cast<const GmSkBarMode*>(data);
        ASSERTMSG(m->edge < GM_SKBAR_EDGES, "msg.modeEdge < MODE_EDGES");
        ASSERTMSG(m->type < GM_SKBAR_TYPES, "msg.modeType < MODE_TYPES");
        if (m->edge != s->edge || m->type != s->type) {
          s->edge = m->edge;
          s->type = m->type;
          ApplyTipPlacement(s);
        }
      }
      return 1;
    case PREF_MSG_FLAG:
      if (s && data && static_cast<const PrefFlagMsg*>(data)->id == GM_SKBAR_PREF_NO_TIPS)
        RefreshTip(s);
      break;
    case kUiDeckBuilderAgent:
      if (s)
        ApplyDarkener(s, data ? DataWord(data) : 0);
      break;
    case kUiSkillSlotFlash:
      if (s && data && DataWord(data) == s->hotKey + 6 && s->agent && s->agent == CharCliAgentGetControlled())
        if (FrameId image = Image(s))
          FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CAPTURE, nullptr, nullptr);
      break;
    default:
      if (s && hdr->msgId >= CHAR_UI_ADRENALINE_GAIN && hdr->msgId <= CHAR_UI_SKILL_BAR)
        OnCharMessage(s, hdr->msgId, data);
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmSkillBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Bar* b = GetBar(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateBar(hdr);
      break;
    case FRAME_MSG_DESTROY:
      delete b;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const int rc = FrameCallNextProc(hdr, data, result);
      if (b && data && FrameIsValid(hdr->frameId) && FrameTestStyles(hdr->frameId, GM_SKBAR_STYLE_ART))
        BuildArt(b, static_cast<const FrameBuildRecord*>(data));
      return rc;
    }
    case FRAME_MSG_MOVED:
      if (b && data) {
        const auto* m = static_cast<const FrameMovedRecord*>(data);
        const uint32_t edge = GmSkillBarEdge(m->x, m->y, m->width, m->height, m->parentWidth, m->parentHeight);
        if (edge != b->edge) {
          b->edge = edge;
          SendMode(b);
          FrameInvalidate(b->frame);
        }
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (b && data)
        ArrangeBar(b, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_MEASURE:
      if (b && data) {
        const int rc = FrameCallNextProc(hdr, data, result);
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        const GmSkBarLayout l =
            GmSkillBarLayout(m->availWidth, m->availHeight, FrameTestStyles(hdr->frameId, GM_SKBAR_STYLE_ONE_ROW));
        m->size[0] = float(l.columns) * l.iconSize;
        m->size[1] = float(l.rows) * l.iconSize;
        return rc;
      }
      break;
    case GM_SKBAR_MSG_ICON_SIZE:
      if (b && result) {
        MathRect rect = {0, 0, 0, 0};
        if (FrameId slot = FrameGetChild(hdr->frameId, 0))
          FrameGetRect(&rect, slot);
        float* size = static_cast<float*>(result);
        size[0] = rect.x1 - rect.x0;
        size[1] = rect.y1 - rect.y0;
      }
      return 1;
    case GM_SKBAR_MSG_AGENT:
      if (b) {
        const uint32_t agent = DataWord(data);
        if (agent != b->agent) {
          b->agent = agent;
          for (int32_t i = 0; i < int32_t(GM_SKBAR_SLOTS); ++i)
            if (FrameId slot = FrameGetChild(hdr->frameId, i)) {
              uint32_t word = agent;
              FrameSendMessage(slot, GM_SKSLOT_MSG_AGENT, &word, nullptr);
            }
        }
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
