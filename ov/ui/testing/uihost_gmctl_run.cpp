// uihost_run's game controls cases. "gmctl-items", started once the root
// exists: over the login screen, a panel holds an inventory-like grid of
// item images (PvP items 1 to 18 of the constant table, those of empty rows
// shown empty, with stack counts and key labels; a row with the blank icon;
// the selected and disabled frames; loaders over icons whose files are not
// in the archive) and
// rolling credits whose list the case fills, as the credits module will.
// The log gets:
//   gmctl items N loaders L      the images made and their waiting loaders
//                                (loaders come with the first draw: 0)
//   gmctl credits offset O       the roll's offset at the second picture
// Pictures at full size: "gmctl-items" (the panel) once the art is in,
// "gmctl-credits" (the control) a second and a half into the roll.
//
// "gmctl-skills": a row of skill images (plain, desaturated, recharging,
// charging with a key label, an elite skill in its type's frame, and one
// whose icon file the archive lacks, with the pending-file mark) and a
// skill list grouped by elite (account preference 17 = 3) holding twelve
// skills, one unavailable and one tagged, in each view mode (preference
// 18), with the card of its selection; then a skill of the list dragged
// with the system's mouse onto a drop target. The log gets:
//   gmctl skills groups G entries E    the list's groups and entries made
//   gmctl skills card skill S form F   the card's skill and its form (tag or no-tag)
//   gmctl skills dropped S user U kind K   what the target got
// Pictures: "gmctl-skill-images" (the row, its pending mark at full
// opacity), "gmctl-sklist-large" (the elite group closed), "-small" and
// "-detail" (both open; the last with an untagged selection).
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

enum : uint32_t { COLUMNS = 6, ROWS = 3, CELL = 60, CREDIT_LINES = 12 };
constexpr float kPanelX = 40, kPanelY = 120;

FrameId s_panel, s_credits;
bool    s_started, s_done;

// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 205, CODE_CREDITS = 206 };

void MakeGrid() {
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostGmCtl");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{COLUMNS * CELL + 20, ROWS * CELL + 20});
  static const uint32_t kCounts[COLUMNS] = {1, 7, 10, 99, 250, 0xFFFFFFFFu};
  uint32_t              loaders = 0, made = 0;
  for (uint32_t row = 0; row < ROWS; ++row)
    for (uint32_t col = 0; col < COLUMNS; ++col) {
      const uint32_t style = GM_ITEM_IMAGE_STYLE_STACK | (row == 1 ? GM_ITEM_IMAGE_STYLE_BLANK : 0u) |
                             (row == 2 ? (col % 2 ? GM_ITEM_IMAGE_STYLE_SELECTED : GM_ITEM_IMAGE_STYLE_DISABLED) : 0u);
      const GmItemImageParam param = {{style, 0, 1 + row * COLUMNS + col, 1}};
      FrameId image = FrameCreate(s_panel, 0, (int32_t)(row * COLUMNS + col), GmCtlItemImageProc,
                                  (uintptr_t)&param, nullptr);
      if (!image)
        continue;
      ++made;
      FrameSetRectOrigin(image, FramePoint{10 + (float)col * CELL, 10 + (float)(ROWS - 1 - row) * CELL},
                         FramePoint{54, 54});
      if (kCounts[col] != 0xFFFFFFFFu)
        FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)kCounts[col], nullptr);
      FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_KEY, (void*)(uintptr_t)(49 + col), nullptr);
    }
  FrameLayoutPass();
  for (uint32_t i = 0; i < ROWS * COLUMNS; ++i)
    loaders += FrameGetChild(FrameGetChild(s_panel, (int32_t)i), 0) != 0;
  LogMsg(1, "uihost: gmctl items %u loaders %u", made, loaders);
}

void MakeCredits() {
  s_credits = FrameCreate(FrameGetChild(0, 0), 0, CODE_CREDITS, GmCreditsProc, 0, L"UiHostCredits");
  // Right of the login frame, where nothing else is drawn.
  FrameSetRectOrigin(s_credits, FramePoint{920, 360}, FramePoint{300, 300});
  FrameSendMessage(s_credits, GM_CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)1, nullptr);
  // The credits module's part: one text per category.
  FrameId list = FrameGetChild(s_credits, 0);
  for (uint32_t i = 0; i < CREDIT_LINES && list; ++i)
    CtlFrameListCreateItem(list, 0, (int32_t)i, CtlTextProc, (uintptr_t)TextEncode(447));
}

// ---- "gmctl-skills" ----
enum : int32_t { CODE_SK_IMAGES = 207, CODE_SK_HOST = 208, CODE_SK_TARGET = 209 };
enum : uint32_t { SK_IMAGE = 56, SK_IMAGES = 6, SK_TAGGED = 13, SK_UNAVAILABLE = 12, SK_DRAGGED = 11 };
// Right of the login screen's frames, where nothing else is drawn.
constexpr float kSkListX = 900, kSkListY = 100, kSkListW = 420, kSkListH = 470;
// Six skills without and six with the elite flag; each has its icon in the
// archive (ov/ui/game/controls/testdata/uidata_skills.py).
const uint32_t kSkListSkills[] = {6, 7, 10, 11, 12, 13, 14, 15, 113, 115, 121, 123};
// The row: plain, desaturated, recharging, charging with key "1", elite in
// its type's frame, and skill 20, whose icon the archive lacks.
const uint32_t kSkImageSkills[SK_IMAGES] = {6, 7, 10, 11, 121, 20};

FrameId  s_skImages, s_skHost, s_skList, s_skTarget;
bool     s_skStarted, s_skDone;
unsigned s_skDragStep;

int SkHostProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlPanelProc;
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      // The window's part: every skill may be dragged.
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->notifyId == GM_SK_LIST_NOTIFY_MAY_DRAG && n->data)
        *static_cast<uint32_t*>(n->data) = 1;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int SkTargetProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlPanelProc;
      return 1;
    case FRAME_MSG_DRAG_OVER: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      if (m->result)
        *reinterpret_cast<uint32_t*>(m->result) = m->userValue == GM_SK_DRAG_SKILL;
      return 1;
    }
    case FRAME_MSG_DROP: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      GmSkDragData        d = {};
      if (m->data)
        memcpy(&d, m->data, sizeof(d));
      LogMsg(1, "uihost: gmctl skills dropped %u user %u kind %u", d.skill, d.user, d.kind);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void SkMakeImages() {
  s_skImages = FrameCreate(FrameGetChild(0, 0), 0, CODE_SK_IMAGES, UiCtlPanelProc, 0, L"UiHostSkillImages");
  FrameSetRectOrigin(s_skImages, FramePoint{kSkListX, kSkListY + kSkListH + 20},
                     FramePoint{SK_IMAGES * (SK_IMAGE + 10) + 10, SK_IMAGE + 20});
  for (uint32_t i = 0; i < SK_IMAGES; ++i) {
    const uint32_t style = i == 4 ? 0x1000u : 0u;
    FrameId image = FrameCreate(s_skImages, style, (int32_t)i, GmCtlSkillImageProc, 0, nullptr);
    if (!image)
      continue;
    FrameSetRectOrigin(image, FramePoint{10 + (float)i * (SK_IMAGE + 10), 10}, FramePoint{SK_IMAGE, SK_IMAGE});
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, (void*)(uintptr_t)kSkImageSkills[i], nullptr);
    if (i == 1)
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DESATURATED, GmSkillImageFlag(true), nullptr);
    if (i == 2) {
      // A long recharge: its clock's overlay (four tenths elapsed) moves
      // too little during the run to change the picture.
      const GmSkillImageTime t = {6000, 10000};
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_DESATURATED, GmSkillImageFlag(true), nullptr);
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_RECHARGE, const_cast<GmSkillImageTime*>(&t), nullptr);
    }
    if (i == 3) {
      const GmSkillImageCharge c = {3, 8};
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_CHARGE, const_cast<GmSkillImageCharge*>(&c), nullptr);
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_KEY, (void*)(uintptr_t)0x31, nullptr);
    }
  }
}

FrameId SkGroup(uint32_t key) {
  FrameId page = 0;
  FrameSendMessage(FrameGetChild(s_skList, GM_SK_LIST_GROUPS), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page ? FrameGetChild(page, (int32_t)key) : 0;
}

void SkLogCard() {
  FrameId card = FrameGetChild(s_skList, GM_SK_LIST_CARD);
  FrameId tag  = card ? FrameGetChild(card, GM_SK_CARD_TAG) : 0;
  GmSkEntryParam sel = {};
  FrameSendMessage(s_skList, GM_SK_LIST_MSG_SELECTION, nullptr, &sel);
  LogMsg(1, "uihost: gmctl skills card skill %u form %s", sel.skill, tag && FrameIsShown(tag) ? "tag" : "no-tag");
}

void SkMakeList() {
  s_skHost = FrameCreate(FrameGetChild(0, 0), 0, CODE_SK_HOST, SkHostProc, 0, L"UiHostSkillList");
  FrameSetRectOrigin(s_skHost, FramePoint{kSkListX, kSkListY}, FramePoint{kSkListW, kSkListH});
  s_skList = FrameCreate(s_skHost, FRAME_STYLE_FILL_PARENT, 0, GmCtlSkListProc, 0, nullptr);
  for (uint32_t skill : kSkListSkills) {
    const uint32_t flags = skill == SK_UNAVAILABLE ? GM_SK_ENTRY_UNAVAILABLE : skill == SK_TAGGED ? GM_SK_ENTRY_TAG_A : 0u;
    const GmSkEntryParam e = {skill, flags};
    FrameSendMessage(s_skList, GM_SK_LIST_MSG_ADD, const_cast<GmSkEntryParam*>(&e), nullptr);
  }
  const GmSkEntryParam sel = {SK_TAGGED, GM_SK_ENTRY_TAG_A};
  FrameSendMessage(s_skList, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&sel), nullptr);
  // The elite group closed for the first picture.
  if (FrameId elite = SkGroup(0))
    FrameSendMessage(elite, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(false), nullptr);
  uint32_t groups = 0, entries = 0;
  for (uint32_t key : {0u, 1u})
    if (FrameId g = SkGroup(key)) {
      ++groups;
      CArray<GmSkEntryParam> all;
      FrameSendMessage(g, GM_SK_GROUP_MSG_GET_ENTRIES, nullptr, &all);
      entries += all.Count();
    }
  LogMsg(1, "uihost: gmctl skills groups %u entries %u", groups, entries);
  s_skTarget = FrameCreate(FrameGetChild(0, 0), 0, CODE_SK_TARGET, SkTargetProc, 0, L"UiHostSkillTarget");
  FrameSetRectOrigin(s_skTarget, FramePoint{kSkListX, kSkListY + kSkListH + 130}, FramePoint{120, 120});
  FrameSetMouseFlags(s_skTarget, FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER, 0);
}

void SkPicture(const char* name) {
  MathRect r;
  FrameGetRect(&r, s_skList);
  UiHostPicture(name, &r, 1);
}

// The drag: press on the entry, move across in steps, release over the
// target; a step every 0.2 s so that each move is its own event.
void SkDragStep() {
  FrameId entry = 0;
  if (FrameId g = SkGroup(1))
    entry = FrameGetChild(FrameGetChild(g, GM_SK_GROUP_ENTRIES), (int32_t)SK_DRAGGED);
  if (!entry) {
    LogMsg(2, "uihost: gmctl skills no entry to drag");
    UiHostAfter(0.5f, [] { s_skDone = true; });
    return;
  }
  const POINT from = UiHostScreenPoint(entry, 0.2f, 0.5f), to = UiHostScreenPoint(s_skTarget, 0.5f, 0.5f);
  enum : unsigned { MOVES = 6 };
  const unsigned step = s_skDragStep++;
  if (step == 0) {
    UiHostMouse(0, from);
  } else if (step == 1) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, from);
  } else if (step < 2 + MOVES) {
    const float f = (float)(step - 1) / MOVES;
    UiHostMouse(0, POINT{from.x + (LONG)((float)(to.x - from.x) * f), from.y + (LONG)((float)(to.y - from.y) * f)});
  } else if (step == 2 + MOVES) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, to);
  } else {
    UiHostPointerRestore();
    UiHostAfter(0.5f, [] { s_skDone = true; });
    return;
  }
  UiHostAfter(0.2f, SkDragStep);
}

UiHostCaseStep SkillsCase(unsigned tick) {
  if (s_skDone)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_skStarted) {
    s_skStarted = true;
    PrefSetValue(GM_SK_PREF_SORT_METHOD, 3);
    PrefSetValue(GM_SK_PREF_VIEW_MODE, GM_SK_VIEW_LARGE);
    SkMakeImages();
    SkMakeList();
    // The pointer waits over the drop target, out of every picture.
    UiHostPointerKeep();
    UiHostMouse(0, UiHostScreenPoint(s_skTarget, 0.5f, 0.5f));
    // The missing icon keeps the file client asking: wait for the rest.
    UiHostWhenArtReady([] {
      MathRect row;
      FrameGetRect(&row, s_skImages);
      UiHostPicture("gmctl-skill-images", &row, 1);
      SkLogCard();
      SkPicture("gmctl-sklist-large");
      UiHostAfter(0.5f, [] {
        PrefSetValue(GM_SK_PREF_VIEW_MODE, GM_SK_VIEW_SMALL);
        if (FrameId elite = SkGroup(0))
          FrameSendMessage(elite, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(true), nullptr);
        // Art first drawn now (the selection's, the rows') is asked for by
        // the next draw and taken up some frames after it arrives.
        UiHostAfter(0.5f, [] {
          UiHostWhenArtReady([] {
            SkPicture("gmctl-sklist-small");
            UiHostAfter(0.5f, [] {
              PrefSetValue(GM_SK_PREF_VIEW_MODE, GM_SK_VIEW_DETAIL);
              const GmSkEntryParam sel = {10, 0};
              FrameSendMessage(s_skList, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&sel), nullptr);
              UiHostAfter(0.5f, [] {
                UiHostWhenArtReady([] {
                  SkLogCard();
                  SkPicture("gmctl-sklist-detail");
                  UiHostAfter(0.5f, SkDragStep);
                });
              });
            });
          });
        });
      });
    }, 3000000 + kSkListSkills[0]);
  }
  if (tick > 90) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostGmCtlCase(const char* name, unsigned tick) {
  if (!strcmp(name, "gmctl-skills"))
    return SkillsCase(tick);
  if (strcmp(name, "gmctl-items"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_started) {
    s_started = true;
    MakeGrid();
    UiHostWhenArtReady([] {
      MathRect grid;
      FrameGetRect(&grid, s_panel);
      UiHostPicture("gmctl-items", &grid, 1);
      MakeCredits();
      UiHostAfter(1.5f, [] {
        float offset = 0, limit = 0;
        GmCreditsGetRoll(s_credits, &offset, &limit);
        LogMsg(1, "uihost: gmctl credits offset %.0f limit %.0f", offset, limit);
        MathRect roll;
        FrameGetRect(&roll, s_credits);
        UiHostPicture("gmctl-credits", &roll, 1);
        UiHostAfter(0.5f, [] { s_done = true; });
      });
    });
  }
  if (tick > 60) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
