// An entry of the observer game list: the game's icon, its event name (for
// special events) and its title of the teams' names; selection highlight and
// clicks. The create record is the observe table's record, read at creation
// only (the mission client replaces the table between refreshes).
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"

namespace {

// The codes run without gaps because OnCreate loops from ENTRY_ICON to ENTRY_TITLE.
// ObGameEntryProc also tests for child 2, ENTRY_EVENT, by its number.
enum : int32_t { ENTRY_ICON = 0, ENTRY_SELECT = 1, ENTRY_EVENT = 2, ENTRY_TITLE = 3 };
enum : uint32_t { ICON_ART = 0x01026CCB, ICON_SIZE = 24, ART_WIDTH = 256, ART_HEIGHT = 128 };

// One image list serves all entries: made at FRAME_MSG_CLASS_INIT, released at
// FRAME_MSG_CLASS_SHUTDOWN. OnCreate tests it for null before use.
HFrameImageList s_imageList;

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// A first member of false marks a mission without a row, and the zeros after it are fillers. Ids
// from OB_MISSION_UNKNOWN up are not looked up.
ObMissionRow MissionRow(uint32_t missionId) {
  const ConstMission* m = missionId < OB_MISSION_UNKNOWN ? ConstMissionFind(missionId) : nullptr;
  return m ? ObMissionRow{true, m->type, m->unread21} : ObMissionRow{false, 0, 0};
}

class CObGameEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const MissionCliObserveRecord* game =
        create ? reinterpret_cast<const MissionCliObserveRecord*>(create->createParam) : nullptr;
    ASSERTMSG(game, "game");
    const uint32_t event   = game->values[1];
    const bool     special = ObEventIsSpecial(event);
    // The event line exists for special events alone, and its presence later stands for the kind:
    // ObGameEntryProc picks the form name by it.
    if (special)
      if (FrameId text = FrameCreate(m_frame, 0xA0000, ENTRY_EVENT, CtlTextProc, 0, L"TxtEvent")) {
        FrameSetTextStyle(text, 7);
        CtlTextSetCodedText(text, TextEncode(ConstObserveGetEventName(event)));
      }
    if (FrameId title = FrameCreate(m_frame, special ? 0xA0000 : 0x20000, ENTRY_TITLE, CtlTextProc, 0, L"TxtTitle")) {
      FrameSendMessage(title, OB_TEXT_EFFECTS_MSG, Ptr(OB_TEXT_EFFECTS), nullptr);
      // The text id and the parameters below both follow teamCount and have to match: 2 teams fill
      // two segments, 1 team fills one, and any other count, 0 or 3 say, uses a text without
      // parameters.
      const uint32_t text = ObEntryTitleText(game->teamCount);
      if (game->teamCount == 2)
        CtlTextSetCodedText(title, TextEncodeF(text, TEXT_PARAM_SEG1, ObTeamName(game->teams[0].name),
                                               TEXT_PARAM_SEG1 + 1, ObTeamName(game->teams[1].name), 0));
      else if (game->teamCount == 1)
        CtlTextSetCodedText(title, TextEncodeF(text, TEXT_PARAM_SEG1, ObTeamName(game->teams[0].name), 0));
      else
        CtlTextSetCodedText(title, TextEncode(text));
      const uint32_t color = OB_COLOR_PLAIN;
      CtlTextSetColor(title, &color);
    }
    if (FrameId icon = FrameCreate(m_frame, 0, ENTRY_ICON, CtlImageListProc, 0, L"Icon")) {
      // OB_ICON_NONE has to be caught before the cast to unsigned; then, or without an image list,
      // no picture is set on the icon frame.
      const int32_t index = ObGameIcon(event, game->missionId, MissionRow(game->missionId));
      if (index != OB_ICON_NONE && s_imageList)
        CtlImageListSetImage(icon, s_imageList, (uint32_t)index);
    }
    if (FrameId select = FrameCreate(m_frame, 0, ENTRY_SELECT, GmCtlSelectionProc, 0, L"Select"))
      FrameSetLayer(select, -2);
    for (int32_t code = ENTRY_ICON; code <= ENTRY_TITLE; ++code)
      if (FrameId c = FrameGetChild(m_frame, code))
        FrameSetMouseFlags(c, 0, ~0u);
    // The same two names are tested in ObGameEntryProc, which places the children by hand when the
    // form does not exist; change them together.
    FrameApplyForm(m_frame, special ? L"ObGameEntry-SpecialEvent" : L"ObGameEntry");
  }
  void OnMouseHover(uint32_t entered) override {
    if (FrameId select = FrameGetChild(m_frame, ENTRY_SELECT))
      FrameSendMessage(select, GM_SELECTION_MSG_HOVER, Ptr(entered != 0), nullptr);
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (!mouse || mouse->button != 0 || !mouse->inside)
      return;
    // A press with the low bit of doubleClick set reports the double click instead of a selection,
    // not both.
    FrameNotify(m_frame, (mouse->doubleClick & 1) ? OB_ENTRY_NOTIFY_DOUBLE : OB_ENTRY_NOTIFY_SELECT, 0, nullptr);
  }
  void Select(bool on) {
    if (FrameId title = FrameGetChild(m_frame, ENTRY_TITLE)) {
      const uint32_t color = on ? OB_COLOR_SELECTED : OB_COLOR_PLAIN;
      CtlTextSetColor(title, &color);
    }
    if (FrameId select = FrameGetChild(m_frame, ENTRY_SELECT))
      FrameSendMessage(select, GM_SELECTION_MSG_SET, Ptr(on), nullptr);
  }
  // Without the form: the icon at the left, the event line over the title.
  void Arrange(float width, float height) {
    MathRect m = {0, 0, width, height};
    if (FrameId select = FrameGetChild(m_frame, ENTRY_SELECT)) {
      // The highlight covers the whole entry. It is placed with a copy, so m is still whole for
      // the icon and the texts.
      MathRect all = m;
      FrameMarginsPlace(select, FILL_H | FILL_V, &all, nullptr);
    }
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
    p.width = p.height = (float)ICON_SIZE;
    // MARGINS_CONSUME_H takes the icon's width off m and the inset below adds a gap of 4: in a
    // width of 200 the texts start at 28 and have 172, the same room Measure gives them.
    if (FrameId icon = FrameGetChild(m_frame, ENTRY_ICON))
      FrameMarginsPlace(icon, LEFT | MARGINS_CENTER | MARGINS_CONSUME_H, &m, &p);
    FrameMarginsInset(4, LEFT, &m);
    // Below 28 units of width the inset would leave x1 left of x0 and a negative width for the
    // texts.
    if (m.x1 < m.x0)
      m.x1 = m.x0;
    if (FrameId event = FrameGetChild(m_frame, ENTRY_EVENT)) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, event, FramePoint{m.x1 - m.x0, 1000.0f});
      FrameMarginsParams e = {};
      e.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
      e.height             = size.y;
      FrameMarginsPlace(event, TOP | FILL_H | MARGINS_CONSUME_V, &m, &e);
    }
    if (FrameId title = FrameGetChild(m_frame, ENTRY_TITLE))
      FrameMarginsPlace(title, LEFT | FILL_H | FILL_V, &m, nullptr);
  }
  // Adds up the text heights, with the icon size plus 4 as the floor: lines of 14 and 16 give 30,
  // while a lone title of 16 gives 28.
  float Measure(float width) {
    float h = 0;
    for (int32_t code : {ENTRY_EVENT, ENTRY_TITLE})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint size = {0, 0};
        const float room = width - (float)ICON_SIZE - 4;
        FrameMeasure(&size, c, FramePoint{room > 0 ? room : 0.0f, 1000.0f});
        h += size.y;
      }
    return h > ICON_SIZE + 4 ? h : (float)(ICON_SIZE + 4);
  }
};

}  // namespace

int ObGameEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Class messages come before the instance test because the image list belongs to the class and
  // needs no entry.
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_imageList, "!s_imageList");
      wchar_t name[3];
      FileIdToName(ICON_ART, name);
      s_imageList = FrameImageListCreateFromArt(19, 7, 0, GrDims{ICON_SIZE, ICON_SIZE}, GrDims{ART_WIDTH, ART_HEIGHT},
                                                name, OB_ICONS);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_imageList)
        HandleRelease(s_imageList);
      // Cleared so that the assertion in FRAME_MSG_CLASS_INIT holds if the class is set up again.
      s_imageList = nullptr;
      return 0;
    default:
      break;
  }
  if (hdr->param && *hdr->param) {
    CObGameEntry* entry = static_cast<CObGameEntry*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
      case CTL_FRAMELIST_ITEM_MSG_SELECTED:
        entry->Select(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
        return 1;
      case FRAME_MSG_ARRANGE:
        // With a form the message goes on to UiCtlInstanceProc; Arrange steps in without one. The
        // measure case below answers either way.
        if (!FrameFormExists(FrameGetChild(hdr->frameId, 2) ? L"ObGameEntry-SpecialEvent" : L"ObGameEntry")) {
          const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
          entry->Arrange(a->clientWidth, a->clientHeight);
          return 1;
        }
        break;
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        m->size[1]            = entry->Measure(m->availWidth);
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObGameEntry>);
}
