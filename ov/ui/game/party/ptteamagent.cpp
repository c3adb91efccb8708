// The team agent row (PtTeamAgentProc): a minion, pet or other allied agent
// of a party with its status bar and, for the player's own pets, a numbered
// check button opening the pet's commander window. Pets are numbered after
// the active heroes, as their commander windows and hot keys are.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// The k...Art values are art file ids for FileIdToName. The kLayer values are bit positions in a
// build record's layer mask as well as the layers drawn on, so layer 2 is tested as 1 << 2 = 4.
enum : uint32_t {
  kArtButton     = 0x01038441,  // two 20 x 20 images on 64 x 32
  kArtHighlight  = 0x0102112B,  // one 32 x 32 image
  kTextNumber    = 4,           // {1: number}
  kMouseFlags    = 17,
  kPetsMax       = 64,
  kLayerImage    = 0,
  kLayerHighlight = 2,
  kLayerText     = 6,
};
enum : int32_t { kChildBar = 0, kChildButton = 1 };

// One Row per frame, allocated in OnCreate, kept in the frame's param word and deleted on
// FRAME_MSG_DESTROY.
struct Row {
  FrameId  frame;
  uint32_t agent;
  // Stays 0 until Refresh first finds the agent to be a pet.
  uint32_t number;
  bool     petMsgs;  // the pet messages are registered
};

// Shared by all commander buttons: loaded on class init and released on class shutdown, not per
// frame.
HFrameImageList s_imageList, s_highlightImageList;

// Some messages carry a plain number in the data pointer itself. Word and WordOf convert between
// the two, and such a pointer must not be dereferenced.
void*    Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
uint32_t WordOf(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
Row*     RowOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Row*>(*hdr->param) : nullptr; }

// The pet's number: its place among the player's pets after the active
// heroes; a pet the enumeration does not list counts after the others.
uint32_t PetNumber(uint32_t agent) {
  // The walk ends at the agent itself, since later pets cannot change its place. It also ends at
  // 64 entries, so a pet beyond the 64th is numbered like one the enumeration does not list.
  uint32_t pets[kPetsMax];
  uint32_t count = 0, cursor = 0;
  while (count < kPetsMax) {
    const uint32_t pet = CharCliEnumPets(&cursor);
    if (!pet)
      break;
    pets[count++] = pet;
    if (pet == agent)
      break;
  }
  return PtPetNumberOf(pets, count, agent, CharCliGetActiveHeroCount());
}

// Brings the row in line with what the character client now knows of the agent. It runs at
// creation and again when the agent is reported as a pet, so each step has to bear repeating.
void Refresh(Row* row, bool notify) {
  CharCliPetInfo info   = {};
  const bool     isPet  = CharCliGetPetInfo(row->agent, &info);
  const FrameId  button = FrameGetChild(row->frame, kChildButton);
  // Arrange and Measure give the bar only the width a shown button leaves, so a change of
  // visibility needs a new layout.
  if (button && FrameIsShown(button) != isPet) {
    FrameShow(button, isPet);
    FrameInvalidateLayout(row->frame);
  }
  // An agent that is no pet keeps its hidden button and never registers for the pet messages.
  if (!isPet)
    return;
  row->number = PetNumber(row->agent);
  if (button) {
    CtlBtnSetCodedText(button, TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, row->number, 0));
    // The broadcast is a question answered in place: slot 0 names the agent, and a listener sets
    // slot 1 if the commander window is open. With no answer slot 1 stays 0 and the button is
    // unchecked.
    uint32_t query[2] = {row->agent, 0};
    FrameBroadcastMessage(PT_MSG_PET_COMMANDER_QUERY, query, nullptr);
    FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, Word(query[1] != 0), nullptr);
  }
  // The flag keeps a second Refresh from registering the same messages again.
  if (!row->petMsgs) {
    row->petMsgs = true;
    for (uint32_t m : {(uint32_t)PT_MSG_PET_COMMANDER_CLOSED, (uint32_t)PT_MSG_PET_COMMANDER_OPENED,
                       (uint32_t)PT_MSG_PET_NUMBER_QUERY})
      FrameRegisterMessage(row->frame, m);
  }
  // The parent is told last, when number, button and registrations are already up to date.
  if (notify)
    FrameNotify(row->frame, PT_NOTIFY_REFILE, row->agent, nullptr);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  const PartyMsgMinion* msg = c ? reinterpret_cast<const PartyMsgMinion*>(c->createParam) : nullptr;
  // The agent id is copied out of the creator's message, so the row keeps no pointer into it.
  // Without an agent the row still exists with agent 0, which the other handlers rely on.
  Row* row    = new Row{hdr->frameId, msg && msg->agentId ? *msg->agentId : 0, 0, false};
  *hdr->param = reinterpret_cast<uintptr_t>(row);
  if (!msg || !msg->agentId)
    LogMsg(1, "Party: a team agent row without its agent");
  const FrameId bar = FrameCreate(hdr->frameId, PtTeamAgentGetBarStyle(hdr->frameId) | 0x300, kChildBar,
                                  PtTeamAgentBarProc, row->agent, nullptr);
  // Copies the state the row has at creation; later changes reach the bar through
  // FRAME_MSG_ENABLE.
  if (bar)
    FrameEnable(bar, FrameIsEnabled(hdr->frameId));
  // Starts hidden because most of the layout depends on visibility; Refresh shows it once the
  // agent proves to be a pet.
  if (FrameId button = FrameCreate(hdr->frameId, 0x300, kChildButton, PtAgentCommanderBtnProc, 0, nullptr))
    FrameShow(button, false);
  // Registered for every row, pet or not, because the pet data may arrive after the row was made.
  FrameRegisterMessage(hdr->frameId, CHAR_UI_PET_ADDED);
  Refresh(row, false);
}

// Puts the button at the top left, as y grows upward, and gives the bar the rest. In a 100 x 30
// row a 20 x 20 button sits at (0, 10) and the bar spans x 20 to 100. The offset is capped at the
// row's width so that the bar's width cannot go negative.
void Arrange(const Row* row, float w, float h) {
  float         left   = 0;
  const FrameId button = FrameGetChild(row->frame, kChildButton);
  if (button && FrameIsShown(button)) {
    FramePoint m = {0, 0};
    FrameMeasure(&m, button, FramePoint{w, h});
    FrameSetRectOrigin(button, FramePoint{0, h - m.y}, m);
    left = m.x < w ? m.x : w;
  }
  if (FrameId bar = FrameGetChild(row->frame, kChildBar))
    FrameSetRectOrigin(bar, FramePoint{left, 0}, FramePoint{w - left, h});
}

// Mirrors Arrange: widths add up, the height is the larger of the two. With 150 available and a 20
// x 20 button, the bar is measured against 130; if it answers 130 x 24, the row asks for 150 x 24.
void Measure(const Row* row, FrameMeasureRecord* m) {
  float         w = 0, h = 0, left = 0;
  const FrameId button = FrameGetChild(row->frame, kChildButton);
  if (button && FrameIsShown(button)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, button, FramePoint{m->availWidth, m->availHeight});
    w = left = s.x;
    h        = s.y;
  }
  if (FrameId bar = FrameGetChild(row->frame, kChildBar)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, bar, FramePoint{m->availWidth > left ? m->availWidth - left : 0, m->availHeight});
    w += s.x;
    h = s.y > h ? s.y : h;
  }
  m->size[0] = w;
  m->size[1] = h;
}

}  // namespace

int PtTeamAgentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Null until FRAME_MSG_CREATE has stored the row and again after destruction, hence the row
  // checks below.
  Row* row = RowOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      delete row;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      // Here data is only a yes or no. Disabling passes no flags and a full mask, so the row stops
      // taking the mouse.
      FrameSetMouseFlags(hdr->frameId, data ? (uint32_t)kMouseFlags : 0u, data ? 0u : ~0u);
      if (FrameId bar = FrameGetChild(hdr->frameId, kChildBar))
        FrameEnable(bar, data != nullptr);
      break;
    case FRAME_MSG_ARRANGE:
      if (row) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        Arrange(row, a->clientWidth, a->clientHeight);
      }
      return 1;
    case FRAME_MSG_MEASURE:
      if (row && data && static_cast<FrameMeasureRecord*>(data)->size)
        Measure(row, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Notifications of the bar go on to the next procedure; only the button's are used up here.
      if (!row || !n || n->childCode != kChildButton)
        break;
      // These two broadcasts pass the address of the agent id, unlike the CLOSED and OPENED
      // messages, which carry the id as the data word itself.
      uint32_t agent = row->agent;
      if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
        FrameBroadcastMessage(PT_MSG_PET_COMMANDER_OPEN, &agent, nullptr);
      else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
        FrameBroadcastMessage(PT_MSG_PET_COMMANDER_CLOSE, &agent, nullptr);
      return 1;
    }
    case CHAR_UI_PET_ADDED: {
      const auto* m = static_cast<const CharCliPetMsg*>(data);
      // Every row hears of every new pet, so each picks out its own agent. The parent is notified
      // this time, as the row may now belong elsewhere.
      if (row && m && m->agent == row->agent)
        Refresh(row, true);
      break;
    }
    // Keeps the check mark in step when the window opens or closes by some way other than this
    // button.
    case PT_MSG_PET_COMMANDER_CLOSED:
    case PT_MSG_PET_COMMANDER_OPENED:
      if (row && WordOf(data) == row->agent)
        if (FrameId button = FrameGetChild(hdr->frameId, kChildButton))
          FrameSendMessage(button, CTL_BTN_MSG_SET_CHECKED, Word(hdr->msgId == PT_MSG_PET_COMMANDER_OPENED), nullptr);
      break;
    // Answered in place with the number from the last Refresh; rows of other agents leave the slot
    // untouched.
    case PT_MSG_PET_NUMBER_QUERY: {
      uint32_t* q = static_cast<uint32_t*>(data);
      if (row && q && q[0] == row->agent)
        q[1] = row->number;
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtTeamAgentBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmStatProc;
      return 1;
    case FRAME_MSG_MEASURE: {
      // The base procedure has to measure first, because the extra height is added to its result:
      // at a scale above 1 a height of 20 becomes 24, snapped to a pixel.
      const int   rc = FrameCallNextProc(hdr, data, result);
      const auto* m  = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size && FrameGetUiScale() > 1.0f)
        m->size[1] = FrameSnapToPixel(m->size[1] + 4);
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtAgentCommanderBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = CtlBtnProc;
      if (q->styles)
        *q->styles |= CTL_BTN_STYLE_CHECK;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT: {
      if (s_imageList || s_highlightImageList) {
        LogMsg(1, "Party: the commander button's art is loaded already");
        break;
      }
      // The buffer serves both names in turn, so the first list must be created before the second
      // name is written.
      wchar_t name[3];
      FileIdToName(kArtButton, name);
      s_imageList = FrameImageListCreateFromArt(17, 7, 18, GrDims{20, 20}, GrDims{64, 32}, name, 2);
      FileIdToName(kArtHighlight, name);
      s_highlightImageList = FrameImageListCreateFromArt(21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, name, 1);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      for (HFrameImageList* list : {&s_imageList, &s_highlightImageList})
        if (*list) {
          // Clearing the handle after release lets a later class init pass its check and load the
          // art again.
          HandleRelease(*list);
          *list = nullptr;
        }
      break;
    case FRAME_MSG_CREATE:
      FrameSetMouseFlags(hdr->frameId, kMouseFlags, 0);
      break;
    case FRAME_MSG_GET_INSETS:
      return 1;  // no insets
    case FRAME_MSG_ADD_RECT:
      return 1;  // no check box: the images stand for it
    // The highlight image and the caption colour both depend on the mouse, so the content must be
    // rebuilt.
    case FRAME_MSG_MOUSE_HOVER:
      FrameInvalidate(hdr->frameId);
      break;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        m->size[0] = 20;
        m->size[1] = 20;
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* build = static_cast<const FrameBuildRecord*>(data);
      if (!build)
        break;
      // The base button holds the checked state, so it is asked by message; image 0 is unchecked,
      // image 1 checked.
      uint32_t checked = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      if ((build->layers & (1u << kLayerImage)) && s_imageList)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_imageList, checked ? 1 : 0, kLayerImage, nullptr);
      if ((build->layers & (1u << kLayerHighlight)) && s_highlightImageList && FrameIsMouseOver(hdr->frameId))
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_highlightImageList, 0, kLayerHighlight, nullptr);
      break;  // the engine button draws the caption through message 79
    }
    case CTL_BTN_MSG_CHECK_BOX_SIZE: {
      float* box = static_cast<float*>(result);
      if (box)
        box[0] = box[1] = box[2] = 0;
      return 1;
    }
    case CTL_BTN_MSG_DRAW_TEXT: {
      const auto* t = static_cast<const FrameTextMessage*>(data);
      if (!t)
        break;
      // Disabled is tested first, so a disabled button stays grey even under the mouse.
      const uint32_t colour = !FrameIsEnabled(hdr->frameId)   ? 0xFFA0A0A0
                              : FrameIsMouseOver(hdr->frameId) ? 0xFFFFFF00
                                                               : 0xFFFFFFFF;
      // The message's rectangle is const, so a copy is moved. Both edges shift together to keep
      // the height: 0 to 20 becomes -1 to 19.
      MathRect rect = t->rect;
      rect.y0 -= 1;  // frame y grows upward: one unit down
      rect.y1 -= 1;
      FrameAddText(hdr->frameId, t->text, t->length, rect, FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V, 5,
                   t->words[1] | 64, colour,
                   static_cast<const FrameTextParams*>(t->ptrs[0]), static_cast<CArray<HGrModel>*>(t->ptrs[1]),
                   kLayerText);
      // Ends the message here, so that the base button does not draw the caption a second time.
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
