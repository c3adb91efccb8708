// The skill capture and skill tome dialogs: a choice of one skill from a
// skill list, handed to the character client (capture) or the item client
// (tome). Their create parameters come from the servers: a capture without
// bosses, a tome without an item or with a profession of 11 or more is not
// opened (the dialog closes at once); skills beyond the table are left out;
// all logged.
#include <cstddef>
#include <cwchar>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/skilldlg/skilldlg.h"
#include "ov/ui/game/skilldlg/skilldlgwnd.h"
#include "ov/ui/uitip.h"

// The game view hands the character client's payload of 0x10000052 over as
// the capture's create parameter.
static_assert(sizeof(SkdlgCaptureParam) == sizeof(CharCliAccumSwapMsg) &&
                  offsetof(SkdlgCaptureParam, bosses) == offsetof(CharCliAccumSwapMsg, values1) &&
                  offsetof(SkdlgCaptureParam, skillCount) == offsetof(CharCliAccumSwapMsg, count0) &&
                  offsetof(SkdlgCaptureParam, skills) == offsetof(CharCliAccumSwapMsg, values0),
              "the capture's create parameter is the client's payload");

namespace {

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
// The frame's param slot holds the address of the record that the create handlers allocate. A slot
// of 0 gives null, which tells the window procedures that they have no record to work with.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

enum : uint32_t {
  TEXT_TAKE         = 863,
  TEXT_CANCEL       = 864,
  TEXT_CAPTURE_TITLE = 861,
  TEXT_TWO_PROFESSIONS = 868,
  TEXT_ONE_PROFESSION  = 869,
  TEXT_CHAPTER_MISSING = 71304,
  TEXT_LEARN        = 58763,
  TEXT_CLOSE        = 24,
  TEXT_TOME         = 58764,
  TEXT_TOME_ELITE   = 58898,
  TEXT_TOME_PLAIN   = 58899,
  TEXT_LITERAL      = 8,
  SKILL_LIST_FILTER_TOME = 0xFFFFFFFD,  // -3
};
constexpr float kButtonMinCapture = 120, kButtonMinTome = 100;

// The result starts as {0, 0}, so a missing list and a list that writes no answer both read as
// skill 0, which the callers take as nothing selected.
GmSkEntryParam Selection(FrameId list) {
  GmSkEntryParam e = {0, 0};
  if (list)
    FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &e);
  return e;
}

void AddEntry(FrameId list, uint32_t skill, uint32_t flags) {
  const GmSkEntryParam e = {skill, flags};
  FrameSendMessage(list, GM_SK_LIST_MSG_ADD, const_cast<GmSkEntryParam*>(&e), nullptr);
}

// Buttons at the bottom right (the last at the right), at least `least`
// wide; answers the height they take.
float PlaceButtons(FrameId frame, const int32_t* codes, uint32_t n, float least, const MathRect& area) {
  // Works backwards from the right edge. With x1 400, least 120 and the codes {cancel, take}, a
  // take button measuring 90 is widened to 120 and starts at 280, and a cancel button measuring
  // 150 starts at 130.
  float right = area.x1, height = 0;
  for (uint32_t i = n; i-- > 0;) {
    FrameId b = FrameGetChild(frame, codes[i]);
    // A missing button takes no room, so the others close up; with none at all the height is 0.
    if (!b)
      continue;
    FramePoint size = {0, 0};
    FrameMeasureUnbounded(&size, b);
    const float w = size.x > least ? size.x : least;
    FrameSetRectOrigin(b, FramePoint{right - w, area.y0}, FramePoint{w, size.y});
    right -= w;
    height = size.y > height ? size.y : height;
  }
  return height;
}

}  // namespace

// ---------------------------------------------------------------------------
// The skill capture.

namespace {

// Owned by the frame: CaptureCreate stores it in the param slot and the destroy case deletes it.
// `refused` carries a rejected offer from the create message to the created message, where the
// dialog is taken down.
struct CaptureRec {
  FrameId frame;
  bool    refused;
};

FrameId CaptureList(FrameId frame) { return FrameGetChild(frame, CAPTURE_CHILD_SKILLS); }

// Recomputes the take button and its tooltip from the list's selection, so it has to run after
// whatever changes that selection or an entry's flags.
void CaptureUpdateButton(FrameId frame) {
  FrameId take = FrameGetChild(frame, CAPTURE_CHILD_TAKE);
  if (!take)
    return;
  const GmSkEntryParam     sel = Selection(CaptureList(frame));
  // A selected skill without a table row counts as no selection, so `row` is certain to be set
  // where chapterMissing is true below.
  const ConstSkill*        row = sel.skill ? ConstSkillFind(sel.skill) : nullptr;
  const SkdlgCaptureButton b =
      SkdlgCaptureButtonState(row != nullptr, sel.flags, row ? row->chapter : 0, MissionCliGetChapterMask());
  FrameEnable(take, b.enabled);
  // The old tip goes first, since the new selection may need none and would otherwise keep the
  // text of the skill chosen before.
  FrameClearTip(take);
  if (b.chapterMissing) {
    CArray<wchar_t> name, chapter;
    TextEncodeTo(&name, row->name);
    TextEncodeTo(&chapter, ConstChapterGetName(row->chapter));
    const wchar_t* tip = TextEncodeF(TEXT_CHAPTER_MISSING, TEXT_PARAM_SEG1, name.Ptr(), TEXT_PARAM_SEG1 + 1,
                                     chapter.Ptr(), 0);
    FrameSetTip(take, 0, UiTipTextProc, tip, (TextCodedLength(tip) + 1) * sizeof(wchar_t));
  }
}

void CaptureCreate(const FrameMsgHdr* hdr, const SkdlgCaptureParam* p) {
  const FrameId frame = hdr->frameId;
  // Stored before the offer is checked, so that a refused dialog still has a record for the
  // created case to read and the destroy case to free.
  CaptureRec*   rec   = new CaptureRec{frame, false};
  *hdr->param         = reinterpret_cast<uintptr_t>(rec);
  // A null skill array is accepted when the count is 0; that dialog opens and its information line
  // says that there are no skills.
  if (!p || !p->bossCount || (!p->bosses) || (p->skillCount && !p->skills)) {
    LogMsg(2, "Skill capture: an offer without bosses is not opened");
    rec->refused = true;
    return;
  }
  FrameCreate(frame, 0x220000, CAPTURE_CHILD_TAKE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_TAKE), nullptr);
  FrameCreate(frame, 0x220000, CAPTURE_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
  if (FrameId bosses = FrameCreate(frame, 0x300, CAPTURE_CHILD_BOSSES, CtlFrameListProc, 0, nullptr))
    for (uint32_t i = 0; i < p->bossCount; ++i) {
      const wchar_t* name = CharCliGetCharacterName(p->bosses[i]);
      if (!name)
        continue;
      if (FrameId item = CtlFrameListCreateItem(bosses, 0x80000, (int32_t)i, CtlTextMlProc, 0))
        CtlTextMlSetCodedText(item, name);
    }
  FrameId list = FrameCreate(frame, 0x300, CAPTURE_CHILD_SKILLS, GmCtlSkListProc, 0, nullptr);
  if (FrameId title = FrameCreate(frame, 0x300, CAPTURE_CHILD_TITLE, CtlTextMlProc, 0, nullptr)) {
    FrameSetTextStyle(title, 8);
    CtlTextMlSetCodedText(title, TextEncode(TEXT_CAPTURE_TITLE));
  }
  FrameId info = FrameCreate(frame, 0x300, CAPTURE_CHILD_INFO, CtlTextMlProc, 0, nullptr);
  // Creating children runs other window procedures; if the frame is gone by now, the child ids
  // taken above must not be used.
  if (!FrameIsValid(frame))
    return;
  const uint32_t agent = CharCliAgentGetControlled();
  uint32_t       offered = 0, learned = 0;
  if (list) {
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_FILTER, Ptr(0), nullptr);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_USER, Ptr(agent), nullptr);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_PREF_TYPE, Ptr(0), nullptr);
    const uint32_t primary = agent ? CharCliGetPrimaryProfession(agent) : 0;
    const uint32_t second  = agent ? CharCliGetSecondaryProfession(agent) : 0;
    CArray<wchar_t> a, b;
    TextEncodeTo(&a, ConstCharGetProfessionName(primary));
    TextEncodeTo(&b, ConstCharGetProfessionName(second));
    const wchar_t* caption = second && second < SKDLG_PROFESSIONS
                                 ? TextEncodeF(TEXT_TWO_PROFESSIONS, TEXT_PARAM_SEG1, a.Ptr(), TEXT_PARAM_SEG1 + 1,
                                               b.Ptr(), 0)
                                 : TextEncodeF(TEXT_ONE_PROFESSION, TEXT_PARAM_SEG1, a.Ptr(), 0);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_CAPTION, const_cast<wchar_t*>(caption), nullptr);
    for (uint32_t i = 0; i < p->skillCount; ++i) {
      const uint32_t skill = p->skills[i];
      // Skills are dropped before they are counted, so the information line speaks of the listed
      // ones only. Four offered with one dropped and three learned gives 3 of 3, text 866.
      if (skill >= SKDLG_SKILL_IDS || !ConstSkillFind(skill)) {
        LogMsg(2, "Skill capture: skill %u is not in the table; left out", skill);
        continue;
      }
      const bool known = CharCliIsSkillLearned(skill) != 0;
      // The value 3 sets both bits at once: bit 0 is the one the capture's button tests, bit 1 the
      // one the tome's button tests.
      AddEntry(list, skill, known ? (uint32_t)SKDLG_ENTRY_LEARNED : 0u);
      ++offered;
      learned += known ? 1 : 0;
    }
  }
  if (info)
    CtlTextMlSetCodedText(info, TextEncode(SkdlgCaptureInfoText(offered, learned)));
  CaptureUpdateButton(frame);
  for (uint32_t msg : {(uint32_t)SKDLG_UI_SKILL_LEARNED, (uint32_t)SKDLG_UI_CAPTURE_CLOSE})
    FrameRegisterMessage(frame, msg);
}

// The y axis points up: the buttons sit at y0 and each text placed lowers y1. With a height of
// 500, buttons 30 high and a line of 16, y0 becomes 30; an information text of 40 lowers y1 to 460
// and the gap to 444.
void CaptureArrange(FrameId frame, const FrameArrangeRecord* a) {
  MathRect      m          = {0, 0, a->clientWidth, a->clientHeight};
  const int32_t buttons[]  = {CAPTURE_CHILD_CANCEL, CAPTURE_CHILD_TAKE};
  const float   h          = PlaceButtons(frame, buttons, 2, kButtonMinCapture, m);
  // Each edge is held at the opposite one, so a window too small for its contents gives an empty
  // area and not an inverted one.
  m.y0                     = m.y0 + h < m.y1 ? m.y0 + h : m.y1;
  const float   line       = FrameGetFontHeight(frame);
  if (FrameId info = FrameGetChild(frame, CAPTURE_CHILD_INFO))
    FrameMarginsPlace(info, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  m.y1 = m.y1 - line > m.y0 ? m.y1 - line : m.y0;
  if (FrameId title = FrameGetChild(frame, CAPTURE_CHILD_TITLE))
    FrameMarginsPlace(title, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  // The bosses are placed in a copy moved in by 20, so only the height they use goes back to m and
  // the skill list keeps the full width.
  if (FrameId bosses = FrameGetChild(frame, CAPTURE_CHILD_BOSSES)) {
    MathRect indented = m;
    indented.x0       = indented.x0 + 20 < indented.x1 ? indented.x0 + 20 : indented.x1;
    FrameMarginsPlace(bosses, TOP | FILL_H | MARGINS_CONSUME_V, &indented, nullptr);
    m.y1 = indented.y1;
  }
  m.y1 = m.y1 - line > m.y0 ? m.y1 - line : m.y0;
  if (FrameId list = FrameGetChild(frame, CAPTURE_CHILD_SKILLS))
    FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
}

}  // namespace

// Create and destroy are handled before the record is looked up, since they make and free it. The
// rest needs the record; without one a message goes straight to the next procedure.
int GmDlgSkillCaptureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CaptureCreate(hdr, reinterpret_cast<const SkdlgCaptureParam*>(
                             static_cast<const FrameCreateRecord*>(data)->createParam));
      return 1;
    case FRAME_MSG_DESTROY:
      delete Rec<CaptureRec>(hdr);
      *hdr->param = 0;
      return 1;
    default:
      break;
  }
  CaptureRec* rec = Rec<CaptureRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      // The frame is destroyed here and not in CaptureCreate, where it is still in the middle of
      // its create message.
      if (rec->refused) {
        FrameDestroy(frame);
        return 1;
      }
      break;
    case FRAME_MSG_QUERY_CLOSE:
      // Closed any other way: the server hears the capture cancelled.
      CharCliSkillCaptureRequest();
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      if (note->childCode == CAPTURE_CHILD_TAKE && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // Read while the list still exists, as destroying the dialog takes its children along.
        // With nothing selected the dialog stays open.
        const GmSkEntryParam sel = Selection(CaptureList(frame));
        if (!sel.skill) {
          LogMsg(2, "Skill capture: nothing selected to take");
          return 1;
        }
        CharCliSkillCaptureChoose(sel.skill);
        FrameDestroy(frame);
      } else if (note->childCode == CAPTURE_CHILD_CANCEL && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        CharCliSkillCaptureRequest();
        FrameDestroy(frame);
      } else if (note->childCode == CAPTURE_CHILD_SKILLS && note->notifyId == GM_SK_LIST_NOTIFY_SELECTION) {
        CaptureUpdateButton(frame);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      CaptureArrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case SKDLG_UI_SKILL_LEARNED: {
      const uint32_t* w    = static_cast<const uint32_t*>(data);
      FrameId         list = CaptureList(frame);
      if (!w || !list)
        return 1;
      // `copies` stays 0 when the list does not hold the skill, and then nothing changes. A held
      // entry is taken out and added again with the learned flags, and the button is recomputed
      // because the selection or its flags may have changed.
      GmSkEntryParam e      = {w[0], 0};
      uint32_t       copies = 0;
      FrameSendMessage(list, GM_SK_LIST_MSG_COPY_COUNT, &e, &copies);
      if (copies) {
        FrameSendMessage(list, GM_SK_LIST_MSG_REMOVE, Ptr(w[0]), nullptr);
        AddEntry(list, w[0], SKDLG_ENTRY_LEARNED);
        CaptureUpdateButton(frame);
      }
      return 1;
    }
    case SKDLG_UI_CAPTURE_CLOSE:
      FrameDestroy(frame);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The skill tome.

namespace {

struct TomeRec {
  FrameId  frame;
  bool     refused;
  uint32_t item, profession;
  bool     elite;
};

FrameId TomeList(FrameId frame) { return FrameGetChild(frame, TOME_CHILD_SKILLS); }

void TomeUpdateButton(TomeRec* rec) {
  if (FrameId learn = FrameGetChild(rec->frame, TOME_CHILD_LEARN)) {
    const GmSkEntryParam sel = Selection(TomeList(rec->frame));
    FrameEnable(learn, SkdlgTomeButton(sel.skill != 0, sel.flags));
  }
}

// Rebuilds the whole list, so it can run again on any change: the selection is saved, the list
// cleared and filled, the selection asked for again and the button recomputed. The save has to
// come before the clear.
void TomeFill(TomeRec* rec) {
  FrameId list = TomeList(rec->frame);
  if (!list)
    return;
  const GmSkEntryParam kept = Selection(list);
  FrameSendMessage(list, GM_SK_LIST_MSG_CLEAR, nullptr, nullptr);
  const CArray<uint32_t>* unlocked = nullptr;
  AccountCliGetUnlockedSkills(&unlocked);
  // Without unlocked skills the list is left empty and the dialog stays open; a later message in
  // GmSkillTomeProc can fill it by calling this again.
  if (!unlocked || !unlocked->Count())
    LogMsg(1, "Skill tome: the account's unlocked skills are not in yet");
  const uint32_t mask = MissionCliGetChapterMask();
  for (uint32_t w = 0; unlocked && w < unlocked->Count(); ++w)
    for (uint32_t b = 0; b < 32; ++b) {
      // The unlocked skills are a bit set of 32-bit words: word 2 bit 5 is skill 69. In word 107
      // bit 8 is skill 3432, the last one let through; bits 9 and up are skipped.
      const uint32_t skill = w * 32 + b;
      if (!((*unlocked)[w] >> b & 1) || skill >= SKDLG_SKILL_IDS)
        continue;
      const ConstSkill* row = ConstSkillFind(skill);
      if (row && SkdlgTomeLists(row->profession, row->flags, row->chapter, rec->profession, rec->elite, mask))
        AddEntry(list, skill, CharCliIsSkillLearned(skill) ? (uint32_t)SKDLG_ENTRY_LEARNED : 0u);
    }
  if (kept.skill)
    FrameSendMessage(list, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&kept), nullptr);
  // The kept skill may no longer be listed, so the button is computed from the list's answer and
  // not from `kept`.
  TomeUpdateButton(rec);
}

// The item, profession and elite flag are stored before TomeFill runs, since it filters by the
// last two; the list child has to exist by then too, or TomeFill returns without doing anything.
void TomeCreate(const FrameMsgHdr* hdr, const SkdlgTomeParam* p) {
  const FrameId frame = hdr->frameId;
  TomeRec*      rec   = new TomeRec{frame, false, 0, 0, false};
  *hdr->param         = reinterpret_cast<uintptr_t>(rec);
  if (!p || !p->item || p->profession >= SKDLG_PROFESSIONS) {
    LogMsg(2, "Skill tome: tome %u of profession %u is not opened", p ? p->item : 0, p ? p->profession : 0);
    rec->refused = true;
    return;
  }
  rec->item       = p->item;
  rec->profession = p->profession;
  rec->elite      = p->elite != 0;
  FrameCreate(frame, 0x20100, TOME_CHILD_LEARN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEARN), nullptr);
  FrameCreate(frame, 0x20100, TOME_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
  if (FrameId list = FrameCreate(frame, 0x300, TOME_CHILD_SKILLS, GmCtlSkListProc, 0, nullptr)) {
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_FILTER, Ptr(SKILL_LIST_FILTER_TOME), nullptr);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_USER, Ptr(CharCliAgentGetControlled()), nullptr);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_PREF_TYPE, Ptr(2), nullptr);
    CArray<wchar_t> name;
    TextEncodeTo(&name, ConstCharGetProfessionName(rec->profession));
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_CAPTION,
                     const_cast<wchar_t*>(TextEncodeF(rec->elite ? TEXT_TOME_ELITE : TEXT_TOME_PLAIN, TEXT_PARAM_SEG1,
                                                      name.Ptr(), 0)),
                     nullptr);
  }
  if (FrameId text = FrameCreate(frame, 0x100, TOME_CHILD_TEXT, CtlTextMlProc, 0, nullptr))
    CtlTextMlSetCodedText(text, TextEncode(TEXT_TOME));
  // If the frame was destroyed while its children were created, the destroy case has already
  // deleted `rec`, so it must not be touched from here on.
  if (!FrameIsValid(frame))
    return;
  TomeFill(rec);
  // Two of these can close the dialog, the professions message and the item message; the other
  // five lead to a refill.
  for (uint32_t msg : {(uint32_t)SKDLG_UI_PROFESSIONS, (uint32_t)SKDLG_UI_SKILL_LEARNED, (uint32_t)SKDLG_UI_SKILL_BITS,
                       (uint32_t)SKDLG_UI_SKILL_REMOVED, (uint32_t)SKDLG_UI_UNLOCKED_SKILL,
                       (uint32_t)SKDLG_UI_UNLOCKED, (uint32_t)SKDLG_UI_ITEM_GONE})
    FrameRegisterMessage(frame, msg);
}

// The list lies between text and buttons with half a line free on both sides. Height 400, buttons
// 30, font 16 and a text of 40 leave it 38 to 352.
void TomeArrange(FrameId frame, const FrameArrangeRecord* a) {
  MathRect      m         = {0, 0, a->clientWidth, a->clientHeight};
  const int32_t buttons[] = {TOME_CHILD_CANCEL, TOME_CHILD_LEARN};
  const float   h         = PlaceButtons(frame, buttons, 2, kButtonMinTome, m);
  m.y0                    = m.y0 + h < m.y1 ? m.y0 + h : m.y1;
  const float half        = FrameGetFontHeight(frame) / 2;
  if (FrameId text = FrameGetChild(frame, TOME_CHILD_TEXT))
    FrameMarginsPlace(text, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  m.y1 = m.y1 - half > m.y0 ? m.y1 - half : m.y0;
  m.y0 = m.y0 + half < m.y1 ? m.y0 + half : m.y1;
  if (FrameId list = FrameGetChild(frame, TOME_CHILD_SKILLS))
    FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
}

}  // namespace

// There is no query-close case here and the cancel button only destroys the frame, so of the two
// buttons only the learn button makes a client request.
int GmSkillTomeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      TomeCreate(hdr, reinterpret_cast<const SkdlgTomeParam*>(
                          static_cast<const FrameCreateRecord*>(data)->createParam));
      return 1;
    case FRAME_MSG_DESTROY:
      delete Rec<TomeRec>(hdr);
      *hdr->param = 0;
      return 1;
    default:
      break;
  }
  TomeRec* rec = Rec<TomeRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  const uint32_t* w = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      if (rec->refused) {
        FrameDestroy(frame);
        return 1;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      if (note->childCode == TOME_CHILD_LEARN && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        const GmSkEntryParam sel = Selection(TomeList(frame));
        if (!sel.skill) {
          LogMsg(2, "Skill tome: nothing selected to learn");
          return 1;
        }
        // Called before the destroy, which frees `rec` and with it the item id.
        ItemCliUseTome(rec->item, sel.skill);
        FrameDestroy(frame);
      } else if (note->childCode == TOME_CHILD_CANCEL && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameDestroy(frame);
      } else if (note->childCode == TOME_CHILD_SKILLS && note->notifyId == GM_SK_LIST_NOTIFY_SELECTION) {
        TomeUpdateButton(rec);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      TomeArrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    // w[0] is the agent, w[1] and w[2] its two professions. One match is enough to keep the tome
    // open, and a change of another agent is ignored.
    case SKDLG_UI_PROFESSIONS:
      // The player's professions changed away from the tome's: it closes.
      if (w && w[0] == CharCliAgentGetControlled() && w[1] != rec->profession && w[2] != rec->profession)
        FrameDestroy(frame);
      return 1;
    case SKDLG_UI_ITEM_GONE:
      if (w && w[1] == rec->item)
        FrameDestroy(frame);
      return 1;
    // None of these payloads is read: the list is rebuilt from what is learned and unlocked at
    // that moment.
    case SKDLG_UI_SKILL_LEARNED:
    case SKDLG_UI_SKILL_BITS:
    case SKDLG_UI_SKILL_REMOVED:
    case SKDLG_UI_UNLOCKED_SKILL:
    case SKDLG_UI_UNLOCKED:
      TomeFill(rec);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The skill placement.

namespace {

// `chosen` is a slot index from 0 to 7 once PlaceChoose has accepted one. It never returns to -1
// after that, so the equip button, once on, stays on.
struct PlaceRec {
  FrameId  frame;
  bool     refused;
  int32_t  chosen;  // -1 none
  uint32_t skill;
};

// The texts ending in NOT_OWNED replace their partners when the parameter's `owned` is 0. The
// title is the same in both forms, and the later text appears only for an owned skill.
enum : uint32_t {
  TEXT_PLACE_TITLE = 870,
  TEXT_LEARNED = 871, TEXT_LEARNED_NOT_OWNED = 56176,
  TEXT_NO_ROOM = 872, TEXT_NO_ROOM_NOT_OWNED = 56177,
  TEXT_LATER = 873,
  TEXT_EQUIP = 874, TEXT_EQUIP_NOT_OWNED = 56175,
  TEXT_PLACE_CANCEL = 875, TEXT_PLACE_CANCEL_NOT_OWNED = 24,
};

// Each skill goes through the image message, so GmSkPlaceSlotProc updates the slot's tooltip along
// with the picture.
void PlaceRefreshSlots(FrameId frame) {
  const uint32_t agent = CharCliAgentGetControlled();
  for (uint32_t slot = 0; slot < 8; ++slot) {
    // Both start at 0 in each round, so without a controlled agent the slot gets skill 0, which
    // also clears its tip. An id of 3433 or more is sent as 0 too.
    uint32_t skill = 0, copy = 0;
    if (agent)
      CharCliGetHotKeySkill(agent, slot, &skill, &copy);
    if (FrameId image = FrameGetChild(frame, PLACE_CHILD_SLOT0 + (int32_t)slot))
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, Ptr(skill < SKDLG_SKILL_IDS ? skill : 0), nullptr);
  }
}

FrameId PlaceText(FrameId frame, int32_t code, const wchar_t* name, uint32_t text) {
  FrameId t = FrameCreate(frame, 0x300, code, CtlTextProc, 0, name);
  if (t)
    CtlTextSetCodedText(t, TextEncode(text));
  return t;
}

// Creates the children, leaving hidden or disabled what waits for a choice, then applies the form
// and only then fills the slots. The form stands in for an arrange case, which this dialog does
// not have.
void PlaceCreate(const FrameMsgHdr* hdr, const SkdlgPlaceParam* p) {
  const FrameId frame = hdr->frameId;
  PlaceRec*     rec   = new PlaceRec{frame, false, -1, 0};
  *hdr->param         = reinterpret_cast<uintptr_t>(rec);
  if (!p || !p->skill || p->skill >= SKDLG_SKILL_IDS) {
    LogMsg(2, "Skill placement: skill %u is not opened", p ? p->skill : 0);
    rec->refused = true;
    return;
  }
  rec->skill          = p->skill;
  const bool owned    = p->owned != 0;
  const uint32_t agent = CharCliAgentGetControlled();
  if (FrameId title = PlaceText(frame, PLACE_CHILD_TITLE, L"TxtTitle", TEXT_PLACE_TITLE))
    FrameSetTextStyle(title, 8);
  PlaceText(frame, PLACE_CHILD_LEARNED, L"TxtLearned", owned ? TEXT_LEARNED : TEXT_LEARNED_NOT_OWNED);
  if (FrameId card = FrameCreate(frame, 0x300, PLACE_CHILD_CARD, GmCtlSkCardProc, 0, L"SkillInfo")) {
    FrameSendMessage(card, 70, Ptr(agent), nullptr);
    FrameSendMessage(card, 72, Ptr(p->skill), nullptr);
    FrameSubclass(card, UiCtlAnimSelectionProc, 2);
  }
  PlaceText(frame, PLACE_CHILD_NO_ROOM, L"TxtNoRoom", owned ? TEXT_NO_ROOM : TEXT_NO_ROOM_NOT_OWNED);
  // Slot i has the child code PLACE_CHILD_SLOT0 + i, on which the notify case and PlaceChoose
  // rely, but the names count from 1: slot 0 is SkillIcon1. A name has 10 characters and fits the
  // buffer of 16.
  for (int32_t i = 0; i < 8; ++i) {
    wchar_t name[16];
    swprintf(name, 16, L"SkillIcon%d", i + 1);
    FrameCreate(frame, 0x300, PLACE_CHILD_SLOT0 + i, GmSkPlaceSlotProc, 0, name);
  }
  // Stays hidden until a slot is chosen; PlaceChoose then sizes, places and shows it.
  if (FrameId added = FrameCreate(frame, 0x300, PLACE_CHILD_NEW, GmCtlSkillImageProc, 0, nullptr)) {
    FrameSendMessage(added, GM_SKILL_IMAGE_MSG_SKILL, Ptr(p->skill), nullptr);
    FrameShow(added, false);
  }
  if (owned)
    PlaceText(frame, PLACE_CHILD_LATER, L"TxtLater", TEXT_LATER);
  // Equip starts off because no slot is chosen yet; PlaceChoose turns it on.
  if (FrameId equip = FrameCreate(frame, 0x24000, PLACE_CHILD_EQUIP, UiCtlBtnProc,
                                  (uintptr_t)TextEncode(owned ? TEXT_EQUIP : TEXT_EQUIP_NOT_OWNED), L"BtnEquip"))
    FrameEnable(equip, false);
  FrameCreate(frame, 0x20000, PLACE_CHILD_CANCEL, UiCtlBtnProc,
              (uintptr_t)TextEncode(owned ? TEXT_PLACE_CANCEL : TEXT_PLACE_CANCEL_NOT_OWNED), L"BtnCancel");
  if (FrameId border = FrameCreate(frame, 0x300, PLACE_CHILD_BORDER, UiCtlAnimSelectionProc, 0, L"IconBorder"))
    FrameSetMouseFlags(border, 0, ~0u);
  if (!FrameIsValid(frame))
    return;
  FrameSubclass(frame, CtlDefDlgProc, 0);
  FrameApplyForm(frame, owned ? L"GmSkillPlace" : L"GmSkillPlace-NotOwned");
  PlaceRefreshSlots(frame);
  FrameRegisterMessage(frame, SKDLG_UI_SKILL_BAR);
}

// A slot chosen: marked, the new skill's image just above it, Equip on.
void PlaceChoose(PlaceRec* rec, int32_t slot) {
  // Choosing the marked slot again must stop here: further down the old slot's mark is cleared
  // after the new one is set, so with both the same the mark would vanish.
  if (slot == rec->chosen)
    return;
  const FrameId frame = rec->frame;
  FrameId       image = FrameGetChild(frame, PLACE_CHILD_SLOT0 + slot);
  FrameId       added = FrameGetChild(frame, PLACE_CHILD_NEW);
  // Checked before anything changes, so a failure leaves the earlier choice, its mark and the
  // equip button as they were.
  if (!image || !added) {
    LogMsg(2, "Skill placement: slot %d or the new skill's image is missing", slot);
    return;
  }
  FrameSendMessage(image, GM_SKILL_IMAGE_MSG_HIGHLIGHT, Ptr(1), nullptr);
  MathRect r;
  FrameGetRect(&r, image);
  // Both rectangles share one coordinate system, while the new image is placed relative to the
  // dialog, so the dialog's corner is subtracted. A slot at 140,60 in a dialog at 100,40 gives the
  // origin 40,20.
  FramePoint origin = {r.x0, r.y0};
  MathRect   own;
  FrameGetRect(&own, frame);
  origin.x -= own.x0;
  origin.y -= own.y0;
  // If that slot is 50 high, y is 20 + 50 + 2 = 72, two units above the slot's top edge; the new
  // image takes the slot's size.
  FrameSetRectOrigin(added, FramePoint{origin.x, origin.y + (r.y1 - r.y0) + 2}, FramePoint{r.x1 - r.x0, r.y1 - r.y0});
  FrameShow(added, true);
  if (rec->chosen >= 0)
    if (FrameId previous = FrameGetChild(frame, PLACE_CHILD_SLOT0 + rec->chosen))
      FrameSendMessage(previous, GM_SKILL_IMAGE_MSG_HIGHLIGHT, Ptr(0), nullptr);
  if (FrameId equip = FrameGetChild(frame, PLACE_CHILD_EQUIP))
    FrameEnable(equip, true);
  // Stored last, because the lines above still need the previous slot to take its mark away.
  rec->chosen = slot;
}

}  // namespace

// A click on a slot only marks it. The equip button sends the marked slot, while the cancel button
// and the close query send PLACE_SLOT_NONE.
int GmDlgSkillPlaceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PlaceCreate(hdr, reinterpret_cast<const SkdlgPlaceParam*>(
                           static_cast<const FrameCreateRecord*>(data)->createParam));
      return 1;
    case FRAME_MSG_DESTROY:
      delete Rec<PlaceRec>(hdr);
      *hdr->param = 0;
      return 1;
    default:
      break;
  }
  PlaceRec* rec = Rec<PlaceRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      if (rec->refused) {
        FrameDestroy(frame);
        return 1;
      }
      break;
    case FRAME_MSG_QUERY_CLOSE:
      // Closed without a choice: the server hears no slot.
      CharCliSkillPlaceRequest(PLACE_SLOT_NONE);
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      // The slot codes have to be consecutive for this range test and for the subtraction below:
      // the first code plus 3 chooses slot 3.
      if (note->childCode >= PLACE_CHILD_SLOT0 && note->childCode < PLACE_CHILD_SLOT0 + 8 &&
          note->notifyId == FRAME_NOTIFY_CLICK) {
        PlaceChoose(rec, note->childCode - PLACE_CHILD_SLOT0);
      } else if (note->childCode == PLACE_CHILD_EQUIP && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // The button is off until a slot is chosen, but a click that arrives all the same must not
        // turn -1 into the unsigned slot 0xFFFFFFFF.
        if (rec->chosen < 0)
          return 1;
        CharCliSkillPlaceRequest((uint32_t)rec->chosen);
        FrameDestroy(frame);
      } else if (note->childCode == PLACE_CHILD_CANCEL && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        CharCliSkillPlaceRequest(PLACE_SLOT_NONE);
        FrameDestroy(frame);
      }
      return 1;
    }
    case SKDLG_UI_SKILL_BAR: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      if (w && w[0] == CharCliAgentGetControlled())
        PlaceRefreshSlots(frame);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A skill image with a tooltip and a hover layer added. The hover and skill cases break after
// their own work, so those messages still reach the skill image through FrameCallNextProc.
int GmSkPlaceSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmCtlSkillImageProc;
      return 1;
    case FRAME_MSG_CREATE:
      FrameSetTipParams(frame, 12, 3, FramePoint{-4, -4});
      return 0;
    case FRAME_MSG_MOUSE_HOVER:
      FrameSetLayer(frame, data ? 1 : 0);
      break;
    // The tooltip follows the picture: a skill sets the tip, and skill 0 clears it so that an
    // emptied slot does not keep the old one. The message then goes on, as the image itself still
    // has to change.
    case GM_SKILL_IMAGE_MSG_SKILL: {
      const uint32_t skill = (uint32_t)(uintptr_t)data;
      if (skill) {
        const TipSkillMsgCreate tip = {skill, 0, TIP_SKILL_POWER_AGENT, CharCliAgentGetControlled(), 0};
        FrameSetTip(frame, 0, GmTipSkillProc, &tip, sizeof(tip));
      } else {
        FrameClearTip(frame);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The mission selection.

namespace {

enum : uint32_t {
  TEXT_SELECT_OK = 31436,
  TEXT_FOE_LABEL = 837,
  TEXT_FOE_RANDOM = 838,
  TEXT_FOE_RANDOM_DESC = 839,
  TEXT_RANDOM_DESC = 840,
  TEXT_RANDOM_NAME = 841,
  // Accepted mission ids run from 1 to 876; 0 is kept free to stand for the random entry.
  MISSION_IDS = 877,
};
constexpr float kSelectButtonMin = 100;

// `missions` holds the accepted ids in the order of the parameter. Both the entries and the random
// pick are made from it, so a random choice can only hit a listed mission.
struct SelectRec {
  FrameId          frame;
  bool             refused;
  CArray<uint32_t> missions;
};

// The options are a copy in the order of the drop list, whose row 0 is the random choice:
// options[n] is row n + 1.
struct FoeRec {
  FrameId                frame;
  CArray<SkdlgFoeOption> options;
};

// Null makes the callers use the random texts, both for the random entry's 0 and for an id without
// a table row.
const ConstMission* MissionRow(uint32_t mission) { return mission ? ConstMissionFind(mission) : nullptr; }

FrameId SelectEntries(FrameId frame) {
  FrameId page = 0;
  if (FrameId view = FrameGetChild(frame, SELECT_CHILD_LIST))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Copies the usable missions first, since both the refusal and the entries depend on what is left.
// The foe pane gets the same parameter and copies the foe options while it is created.
void SelectCreate(const FrameMsgHdr* hdr, const SkdlgMissionParam* p) {
  const FrameId frame = hdr->frameId;
  SelectRec*    rec   = new SelectRec{frame, false, CArray<uint32_t>(64)};
  *hdr->param         = reinterpret_cast<uintptr_t>(rec);
  if (p && p->missions)
    for (uint32_t i = 0; i < p->missionCount; ++i) {
      // Mission 0 has to be dropped, because its entry would share the code of the random entry.
      if (p->missions[i] >= MISSION_IDS || !p->missions[i]) {
        LogMsg(2, "Mission selection: mission %u left out", p->missions[i]);
        continue;
      }
      rec->missions.Add(p->missions[i]);
    }
  if (!rec->missions.Count()) {
    LogMsg(2, "Mission selection: no mission to choose; not opened");
    rec->refused = true;
    return;
  }
  FrameCreate(frame, 0x20100, SELECT_CHILD_OK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SELECT_OK), nullptr);
  FrameCreate(frame, 0x20100, SELECT_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
  // The address of this local is handed over and is good only until the function returns, so the
  // view has to take what it needs before then.
  const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
  FrameCreate(frame, 0x20000, SELECT_CHILD_LIST, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
  FrameCreate(frame, 0x100, SELECT_CHILD_FOE, GmSelectMissionFoeProc, reinterpret_cast<uintptr_t>(p), nullptr);
  if (!FrameIsValid(frame))
    return;
  if (FrameId list = SelectEntries(frame)) {
    FrameSubclass(list, UiCtlAnimSelectionProc, 0);
    // The random entry first (code 0), then the missions in order.
    CtlFrameListCreateItem(list, 0, 0, GmSelectMissionEntryProc, 0);
    // The mission id serves twice: as the item's code, which comes back as the selection, and as
    // the create parameter from which the entry finds its texts.
    for (uint32_t m : rec->missions)
      CtlFrameListCreateItem(list, 0, (int32_t)m, GmSelectMissionEntryProc, m);
  }
}

// Turns the selection into a pair of mission and foe, with random choices already resolved, and
// notifies the dialog's owner of it. With nothing selected the dialog stays open.
void SelectChoose(SelectRec* rec) {
  const FrameId frame = rec->frame;
  FrameId       list  = SelectEntries(frame);
  int32_t       code  = 0;
  if (!list || !CtlFrameListGetSelection(list, &code)) {
    LogMsg(1, "Mission selection: nothing selected");
    return;
  }
  uint32_t mission = (uint32_t)code;
  // Code 0 is the random entry. With 5 missions and a random number of 13 the index is 3, the
  // fourth mission in the list.
  if (!mission) {
    uint32_t index = 0;
    if (!SkdlgRandomPick(RandGet(), rec->missions.Count(), &index))
      return;
    mission = rec->missions[index];
  }
  // Stays 0 when there is no pane; otherwise the pane resolves its own random choice before it
  // answers.
  uint32_t foe = 0;
  if (FrameId pane = FrameGetChild(frame, SELECT_CHILD_FOE))
    FrameSendMessage(pane, FOE_MSG_GET_VALUE, nullptr, &foe);
  SkdlgMissionChoice choice = {mission, foe};
  // `choice` is a local, so the receiver must copy what it wants to keep. Its handler may also
  // destroy this dialog, hence the validity test before the destroy.
  FrameNotify(frame, SELECT_NOTIFY_CHOSEN, 0, &choice);
  if (FrameIsValid(frame))
    FrameDestroy(frame);
}

// The buttons and the foe pane are taken off the bottom first, so that the list gets the height
// that remains.
void SelectArrange(FrameId frame, const FrameArrangeRecord* a) {
  MathRect      m         = {0, 0, a->clientWidth, a->clientHeight};
  const int32_t buttons[] = {SELECT_CHILD_CANCEL, SELECT_CHILD_OK};
  const float   h         = PlaceButtons(frame, buttons, 2, kSelectButtonMin, m);
  m.y0                    = m.y0 + h < m.y1 ? m.y0 + h : m.y1;
  if (FrameId foe = FrameGetChild(frame, SELECT_CHILD_FOE))
    FrameMarginsPlace(foe, BOTTOM | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  if (FrameId list = FrameGetChild(frame, SELECT_CHILD_LIST))
    FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
}

// `index` is a drop list row: 0 or a row past the options shows the random text, and row 2 shows
// the description of options[1].
void FoeShowDescription(FoeRec* rec, uint32_t index) {
  FrameId view = FrameGetChild(rec->frame, FOE_CHILD_VIEW), page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (!page)
    return;
  const uint32_t text = index == 0 || index > rec->options.Count() ? (uint32_t)TEXT_FOE_RANDOM_DESC
                                                                   : rec->options[index - 1].description;
  CtlTextMlSetCodedText(page, TextEncode(text));
}

}  // namespace

int GmSelectMissionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      SelectCreate(hdr, reinterpret_cast<const SkdlgMissionParam*>(
                            static_cast<const FrameCreateRecord*>(data)->createParam));
      return 1;
    case FRAME_MSG_DESTROY:
      delete Rec<SelectRec>(hdr);
      *hdr->param = 0;
      return 1;
    default:
      break;
  }
  SelectRec* rec = Rec<SelectRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      if (rec->refused) {
        FrameDestroy(frame);
        return 1;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      if (note->childCode == SELECT_CHILD_OK && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        SelectChoose(rec);
      } else if (note->childCode == SELECT_CHILD_CANCEL && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameDestroy(frame);
      } else if (note->childCode == SELECT_CHILD_LIST && note->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        // The value is the selected entry's code, that is the mission id; 0 makes the pane show
        // its random name.
        if (FrameId foe = FrameGetChild(frame, SELECT_CHILD_FOE))
          FrameSendMessage(foe, FOE_MSG_SET_MISSION, Ptr(note->value), nullptr);
      } else if (note->childCode == SELECT_CHILD_LIST && note->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && note->data &&
                 static_cast<const CtlFrameListNotify*>(note->data)->notifyId == ENTRY_NOTIFY_ACTIVATE) {
        // An activated entry is turned into a press of the OK button, so a double click and the
        // button take the same way to SelectChoose.
        if (FrameId ok = FrameGetChild(frame, SELECT_CHILD_OK))
          FrameSendMessage(ok, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      SelectArrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmSelectMissionEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const uint32_t      mission = (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam;
      const ConstMission* row     = MissionRow(mission);
      if (FrameId sel = FrameCreate(frame, 0, ENTRY_CHILD_SELECTION, GmCtlSelectionProc, 0, nullptr)) {
        // Layer -1 puts the selection frame behind the texts that share its area. The mouse flags
        // cleared here and below leave presses to the entry itself.
        FrameSetLayer(sel, -1);
        FrameSetMouseFlags(sel, 0, ~0u);
      }
      const CtlViewChildParam page = {0, CtlTextMlProc, 0};
      if (FrameId view = FrameCreate(frame, 0x20100, ENTRY_CHILD_VIEW, UiCtlViewProc,
                                     reinterpret_cast<uintptr_t>(&page), nullptr)) {
        FrameSetMouseFlags(view, 0, ~0u);
        FrameId text = 0;
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &text);
        if (text) {
          FrameSetMouseFlags(text, 0, ~0u);
          CtlTextMlSetCodedText(text, TextEncode(row ? row->description : (uint32_t)TEXT_RANDOM_DESC));
        }
      }
      if (FrameId name = FrameCreate(frame, 0x80100, ENTRY_CHILD_NAME, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(name, 8);
        FrameSetMouseFlags(name, 0, ~0u);
        CtlTextSetCodedText(name, TextEncode(row ? row->name : (uint32_t)TEXT_RANDOM_NAME));
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Selecting comes first, because activation makes the dialog read the list's selection. The
      // first notice may destroy the entry, so its frame is tested before the second.
      if (m && m->button == 0) {
        FrameNotify(frame, ENTRY_NOTIFY_SELECT, 0, nullptr);
        if (m->doubleClick && FrameIsValid(frame))
          FrameNotify(frame, ENTRY_NOTIFY_ACTIVATE, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      if (FrameId sel = FrameGetChild(frame, ENTRY_CHILD_SELECTION))
        FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, data, nullptr);
      break;
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
      if (FrameId sel = FrameGetChild(frame, ENTRY_CHILD_SELECTION))
        FrameSendMessage(sel, GM_SELECTION_MSG_SET, Ptr(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED), nullptr);
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      m->size[1]            = 100;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a    = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m    = {0, 0, a->clientWidth, a->clientHeight};
      const float               line = FrameGetFontHeight(frame);
      if (FrameId sel = FrameGetChild(frame, ENTRY_CHILD_SELECTION)) {
        // The selection covers the whole entry and gets a copy, so that the insets below start
        // from an untouched m.
        MathRect all = m;
        FrameMarginsPlace(sel, FILL_H | FILL_V, &all, nullptr);
      }
      // Rounds half a line to a whole number, halves upwards: a line of 15 gives 7.5 + 0.999 =
      // 8.499, so 8, and 14 gives 7.999, so 7.
      const float half = (float)(int)(line / 2 + 0.999f);
      // With a height of 100 and a line of 15, x0 is 8, y1 is 92 and y0 is 15. A name 15 high
      // lowers y1 to 77, the gap below it to 62, and the description gets 15 to 62.
      m.x0 = m.x0 + half < m.x1 ? m.x0 + half : m.x1;
      m.y1 = m.y1 - half > m.y0 ? m.y1 - half : m.y0;
      m.y0 = m.y0 + line < m.y1 ? m.y0 + line : m.y1;
      if (FrameId name = FrameGetChild(frame, ENTRY_CHILD_NAME))
        FrameMarginsPlace(name, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      m.y1 = m.y1 - line > m.y0 ? m.y1 - line : m.y0;
      if (FrameId view = FrameGetChild(frame, ENTRY_CHILD_VIEW))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Unlike the dialogs, the pane has no refused state: without options it stays up with a disabled
// list and answers foe 0.
int GmSelectMissionFoeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const SkdlgMissionParam* p = reinterpret_cast<const SkdlgMissionParam*>(
          static_cast<const FrameCreateRecord*>(data)->createParam);
      FoeRec* rec = new FoeRec{frame, CArray<SkdlgFoeOption>(21)};
      *hdr->param = reinterpret_cast<uintptr_t>(rec);
      if (p && p->foes)
        rec->options.Add(p->foeCount, p->foes);
      if (FrameId list = FrameCreate(frame, 0x100, FOE_CHILD_LIST, UiCtlDropListProc, 0, nullptr)) {
        // The random choice only where there is something to pick from.
        if (rec->options.Count())
          CtlDropListAddItem(list, TextEncode(TEXT_FOE_RANDOM), 0);
        // Added in option order after the random row, because the value query and
        // FoeShowDescription turn a row back into an option by subtracting 1.
        for (const SkdlgFoeOption& o : rec->options)
          CtlDropListAddItem(list, TextEncode(o.name), o.value);
        if (rec->options.Count())
          CtlDropListSetSelection(list, 0);
        FrameEnable(list, rec->options.Count() != 0);
      }
      const CtlViewChildParam page = {0, CtlTextMlProc, 0};
      FrameCreate(frame, 0x20100, FOE_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      if (FrameId label = FrameCreate(frame, 0x80100, FOE_CHILD_LABEL, CtlTextProc, 0, nullptr))
        CtlTextSetCodedText(label, TextEncode(TEXT_FOE_LABEL));
      if (FrameId name = FrameCreate(frame, 0x80100, FOE_CHILD_NAME, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(name, 8);
        CtlTextSetCodedText(name, TextEncode(TEXT_RANDOM_NAME));
      }
      if (!rec->options.Count())
        LogMsg(1, "Mission selection: no foe options");
      // Needs the stored record and the view created above; at the start the random row counts as
      // chosen.
      FoeShowDescription(rec, 0);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete Rec<FoeRec>(hdr);
      *hdr->param = 0;
      return 1;
    default:
      break;
  }
  FoeRec* rec = Rec<FoeRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FOE_MSG_GET_VALUE: {
      if (!result)
        return 1;
      uint32_t value = 0;
      FrameId  list  = FrameGetChild(frame, FOE_CHILD_LIST);
      // A missing list gives -1, which the test below treats like row 0: a random option.
      const int32_t item = list ? CtlDropListGetSelection(list) : -1;
      const uint32_t count = rec->options.Count();
      if (count) {
        uint32_t index = 0;
        // Rows above 0 are shifted by one and held inside the array: with 3 options row 2 gives
        // index 1, and row 7 would give 2. The random pick cannot fail here, because count is not
        // 0.
        if (item <= 0)
          SkdlgRandomPick(RandGet(), count, &index);
        else
          index = (uint32_t)item - 1 < count ? (uint32_t)item - 1 : count - 1;
        value = rec->options[index].value;
      }
      *static_cast<uint32_t*>(result) = value;
      return 1;
    }
    case FOE_MSG_SET_MISSION: {
      const ConstMission* row = MissionRow((uint32_t)(uintptr_t)data);
      if (FrameId name = FrameGetChild(frame, FOE_CHILD_NAME))
        CtlTextSetCodedText(name, TextEncode(row ? row->name : (uint32_t)TEXT_RANDOM_NAME));
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note && note->childCode == FOE_CHILD_LIST && note->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
        FoeShowDescription(rec, note->value);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      m->size[1]            = 160;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a    = static_cast<const FrameArrangeRecord*>(data);
      const float               line = FrameGetFontHeight(frame);
      const float               half = (float)(int)(line / 2 + 0.999f);
      // A client area of 300 by 160 with a line of 15 gives 8,8 to 292,145. The two clamps that
      // follow keep a very small pane from giving negative sizes.
      MathRect m = {half, half, a->clientWidth - half, a->clientHeight - line};
      if (m.x1 < m.x0)
        m.x1 = m.x0;
      if (m.y1 < m.y0)
        m.y1 = m.y0;
      if (FrameId name = FrameGetChild(frame, FOE_CHILD_NAME))
        FrameMarginsPlace(name, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      FrameId label = FrameGetChild(frame, FOE_CHILD_LABEL), list = FrameGetChild(frame, FOE_CHILD_LIST);
      // Label and list share one row under the name, as high as the taller of the two. Both are
      // needed, since the list starts where the label ends.
      if (label && list) {
        FramePoint ls = {0, 0}, ds = {0, 0};
        FrameMeasureUnbounded(&ls, label);
        FrameMeasureUnbounded(&ds, list);
        const float row = ls.y > ds.y ? ls.y : ds.y;
        FrameSetRectOrigin(label, FramePoint{m.x0, m.y1 - row}, FramePoint{ls.x, row});
        // With m from 8 to 292 and a label 60 wide, the list starts at 72 and is 284 - 60 - 4 =
        // 220 wide; a label wider than the area leaves it a width of 0.
        const float width = m.x1 - m.x0 - ls.x - 4 > 0 ? m.x1 - m.x0 - ls.x - 4 : 0;
        FrameSetRectOrigin(list, FramePoint{m.x0 + ls.x + 4, m.y1 - row}, FramePoint{width, ds.y});
        // These two were not placed through FrameMarginsPlace, so their row is taken off the top
        // by hand before the view gets the rest.
        m.y1 = m.y1 - row > m.y0 ? m.y1 - row : m.y0;
      }
      if (FrameId view = FrameGetChild(frame, FOE_CHILD_VIEW))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
