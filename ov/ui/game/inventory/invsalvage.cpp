// The salvage window (the choice of what a kit salvages) and the upgrade
// confirmation. Each answers the server once: a window destroyed without an
// answer (the game view closes its dialogs on travel) cancels, so the
// server's salvage or upgrade is not left waiting.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"

namespace {

// The two groups reuse the same numbers because they have different parents: the SV codes are
// children of the window, the OPTION codes children of one option.
enum : int32_t {
  SV_CHILD_CONFIRM = 0,
  SV_CHILD_CANCEL = 1,
  SV_CHILD_SALVAGE = 2,
  SV_CHILD_DESCRIPTION = 3,
  SV_CHILD_HEADING = 4,
  SV_CHILD_OPTIONS = 5,
  SV_CHILD_ICON = 6,
  OPTION_CHILD_IMAGE = 0,
  OPTION_CHILD_DESCRIPTION = 1,
  OPTION_CHILD_NAME = 2,
};
enum : uint32_t {
  TEXT_CANCEL = 24,
  TEXT_SALVAGE = 38526,
  TEXT_HEADING_STACK = 50580,
  TEXT_MATERIALS_CONFIRM = 44177,
  TEXT_ACCEPT = 25,
  TEXT_DECLINE = 26,
  TEXT_MATERIALS_DESCRIPTION = 52136,
  TEXT_COMPONENT_DESCRIPTION = 38528,
  TEXT_MATERIALS_NAME = 44176,
  TITLE_SALVAGE_A = 45,
  TITLE_SALVAGE_B = 46,
  FLAG_SHOWN_AS_TARGET = 0x80000,
  NAME_PARTS_NAME = 1,
  NAME_PARTS_COMPLETE = 0,
  OPTION_NOTIFY_SELECT = 7,
  LIST_NOTIFY_SELECTED = 8,
  DLG_NOTIFY_NO = 9,
  DLG_NOTIFY_YES = 11,
  DLG_MSG_TEXT = 72,
  DLG_MSG_NO = 76,
  DLG_MSG_YES = 78,
  CONFIRM_STYLES = 0x254000,
  // The upgrade confirmation.
  UP_CHILD_CANCEL = 0,
  UP_CHILD_CONFIRM = 1,
  UP_CHILD_HEADING = 2,
  UP_CHILD_DESCRIPTION = 3,
  UP_CHILD_IMAGE = 4,
  UP_CHILD_NAME = 5,
  TEXT_UPGRADE = 39909,
  TEXT_UPGRADE_HEADING = 52391,
  NAME_PARTS_SHOWN = 65,
};
constexpr float kWidth = 320, kButtonHeight = 24, kOptionHeight = 52;

void* W(uint32_t v) { return (void*)(uintptr_t)v; }

// Creates a label with all its mouse flags cleared, so that a press on an option's text can reach
// the option itself. Null text leaves the label empty for a later SetText.
FrameId Text(FrameId parent, int32_t code, const wchar_t* coded) {
  const FrameId text = FrameCreate(parent, 0x300, code, CtlTextMlProc, 0, nullptr);
  if (text) {
    FrameSetMouseFlags(text, 0, ~0u);
    if (coded)
      CtlTextMlSetCodedText(text, coded);
  }
  return text;
}

// A missing child is passed over, since CreateSalvage does not always make the description. Null
// is replaced by text 1.
void SetText(FrameId parent, int32_t code, const wchar_t* coded) {
  if (FrameId text = FrameGetChild(parent, code))
    CtlTextMlSetCodedText(text, coded ? coded : TextEncode(1));
}

// Every query of the item client asserts an item it knows: the server's
// ids are checked first.
bool Known(uint32_t item) { return item && ItemCliValidate(item); }

// Takes ids straight from the server: an unknown one, or one with no name, gives text 1 and never
// null.
const wchar_t* Name(uint32_t item, uint32_t parts) {
  const wchar_t* name = Known(item) ? ItemCliComposeName(item, parts, 0) : nullptr;
  return name ? name : TextEncode(1);
}

// The value of the current tier of a title the player holds (a title not
// held has a record of zeros), else 0.
uint32_t TierValue(uint32_t title) {
  // A null record skips the loop and leaves held false, so words[2] is read only from a record
  // that exists and is not all zeros.
  const uint32_t* words = CharCliGetTitle(title);
  bool            held = false;
  for (uint32_t i = 0; words && i < CHAR_TITLE_WORDS; ++i)
    held = held || words[i] != 0;
  CharCliTitleTier tier = {};
  return held && CharCliGetTitleTier(words[2], &tier) ? tier.value : 0;
}

// ---- the salvage window ----

struct Salvage {
  FrameId  frame = 0;
  // Ids the item client knew when the window was created. 0 stands for unknown or not offered, and
  // the code below tests for it before it asks about an item.
  uint32_t salvaged = 0, target = 0, kit = 0;
  uint32_t components[3] = {};
  uint32_t selected = INV_SALVAGE_MATERIALS;
  bool     stack = false;
  // Set once the server has been told the choice. DestroySalvage cancels the salvage if it is
  // still false.
  bool     answered = false;
};

// The frame keeps the state's address in its parameter slot. It is null once DestroySalvage has
// run, so callers must test it.
Salvage* GetSalvage(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<Salvage*>(*hdr->param) : nullptr;
}

// Only marks the answer, as the caller sends the notice itself. It has to run before FrameDestroy,
// or the destroy handler would cancel a salvage already answered.
void Answer(Salvage* s) { s->answered = true; }

// Ignores a component that was not offered, then brings the option highlights, the icon and the
// description into line with the choice. Options 0 to 2 index the components.
void Select(Salvage* s, uint32_t option) {
  if (option > INV_SALVAGE_MATERIALS || (option < 3 && !s->components[option]))
    return;
  s->selected = option;
  if (FrameId list = FrameGetChild(s->frame, SV_CHILD_OPTIONS))
    for (uint32_t i = 0; i <= INV_SALVAGE_MATERIALS; ++i)
      if (FrameId o = FrameGetChild(list, (int32_t)i))
        FrameSendMessage(o, i == option ? 71 : 70, nullptr, nullptr);
  // The icon stands for the materials and is hidden while a component is selected.
  if (FrameId icon = FrameGetChild(s->frame, SV_CHILD_ICON))
    FrameShow(icon, option == INV_SALVAGE_MATERIALS);
  if (option == INV_SALVAGE_MATERIALS) {
    SetText(s->frame, SV_CHILD_DESCRIPTION, TextEncode(TEXT_MATERIALS_DESCRIPTION));
  } else {
    // A missing kit is treated as kind 6, for which InvSalvagePercent returns 0, so no chance is
    // promised.
    const uint32_t pct = InvSalvagePercent(s->kit ? ItemCliGetToolKind(s->kit) : 6u, TierValue(TITLE_SALVAGE_A),
                                           TierValue(TITLE_SALVAGE_B));
    SetText(s->frame, SV_CHILD_DESCRIPTION,
            TextEncodeF(TEXT_COMPONENT_DESCRIPTION, TEXT_PARAM_NUM1, pct, TEXT_PARAM_SEG1,
                        Name(s->target, NAME_PARTS_NAME), 0));
  }
}

// Builds the window from the six offer words: the salvaged item, three components, the target and
// the kit. The state is attached to the frame first, so even a missing offer leaves something for
// the destroy handler to free.
void CreateSalvage(const FrameMsgHdr* hdr, const uint32_t* rec) {
  Salvage* s = new Salvage;
  s->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(s);
  if (!rec) {
    LogMsg(2, "Salvage: no offer, nothing to choose");
    return;
  }
  // Unknown ids become 0 here, once, so that the later queries about quantity, data and tool kind
  // are made only for known items.
  s->salvaged = Known(rec[0]) ? rec[0] : 0;
  for (uint32_t i = 0; i < 3; ++i) {
    s->components[i] = Known(rec[1 + i]) ? rec[1 + i] : 0;
    if (rec[1 + i] && !s->components[i])
      LogMsg(2, "Salvage: component %u of the offer is unknown, not offered", rec[1 + i]);
  }
  s->target = Known(rec[4]) ? rec[4] : 0;
  s->kit = Known(rec[5]) ? rec[5] : 0;
  if (!s->kit || !s->target || !s->salvaged)
    LogMsg(2, "Salvage: an offer of item %u on %u with kit %u, not all known", rec[0], rec[4], rec[5]);
  s->stack = s->target && ItemCliGetQuantity(s->target) > 1;
  const ItemCliData* data = s->target ? ItemCliGetData(s->target) : nullptr;
  // Equip slots 0 and 1 count as weapons.
  const bool         weapon = data && ItemCliGetTypeEquipSlot(data->type) <= 1;
  const bool         worn = s->target && ItemCliGetEquippedSlot(s->target) != ITEM_EQUIP_SLOTS;
  // The description is left out only for a worn item that is not a weapon and belongs to an agent
  // other than the controlled one.
  if (weapon || !worn || (s->target && ItemCliGetOwnerAgent(s->target) == CharCliAgentGetControlled()))
    Text(s->frame, SV_CHILD_DESCRIPTION, nullptr);
  FrameCreate(s->frame, 0x20000, SV_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"Cancel");
  FrameCreate(s->frame, 0x20000, SV_CHILD_SALVAGE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SALVAGE), L"Salvage");
  FrameCreate(s->frame, 0, SV_CHILD_ICON, InvSalvageIconProc, 0, nullptr);
  const FrameId list = FrameCreate(s->frame, 0, SV_CHILD_OPTIONS, InvSalvageListProc, 0, nullptr);
  if (!FrameIsValid(s->frame))
    return;
  // One past the last option means that nothing has been offered yet.
  uint32_t first = INV_SALVAGE_MATERIALS + 1;
  bool     any = false;
  for (uint32_t i = 0; i < 3; ++i)
    if (s->components[i]) {
      // The child code is the component's own index, so codes may have gaps: components 0 and 2
      // alone give children 0 and 2. Select and the answer to the server use the same index.
      FrameCreate(list, 0, (int32_t)i, InvSalvageOptionProc, s->components[i], nullptr);
      if (first > i)
        first = i;
      any = true;
    }
  const uint32_t flags = data ? data->flags : 0;
  // The materials option needs the target, the item and the kit all known, as the test asks for
  // the formula of one and the tool kind of another.
  if (data && s->salvaged && s->kit &&
      InvSalvageMaterials(flags, ItemCliGetFormula(s->salvaged), ItemCliGetToolKind(s->kit))) {
    // With this flag the option shows the target itself, otherwise 0, which makes the option draw
    // the materials picture.
    const uint32_t shown = (flags & FLAG_SHOWN_AS_TARGET) ? s->target : 0;
    FrameCreate(list, 0, INV_SALVAGE_MATERIALS, InvSalvageOptionProc, shown, nullptr);
    if (first > INV_SALVAGE_MATERIALS)
      first = INV_SALVAGE_MATERIALS;
  }
  const uint32_t heading = InvSalvageHeading(s->stack, any);
  Text(s->frame, SV_CHILD_HEADING, TextEncodeF(heading, TEXT_PARAM_SEG1, Name(s->salvaged, NAME_PARTS_COMPLETE), 0));
  // The lowest option on offer starts selected. With none, the icon is hidden and the salvage
  // button later finds no option and does nothing.
  if (first <= INV_SALVAGE_MATERIALS)
    Select(s, first);
  else if (FrameId icon = FrameGetChild(s->frame, SV_CHILD_ICON))
    FrameShow(icon, false);
  // Lets the window hear when its kit is used up and close itself.
  FrameRegisterMessage(s->frame, UI_MSG_ITEM_REMOVED);
}

// Each path that closes the window sends the notice, marks the answer and destroys the frame in
// that order. The destroy handler frees s, so nothing may touch it afterwards.
void OnSalvageButton(Salvage* s, int32_t code) {
  if (code == SV_CHILD_CANCEL) {
    ItemCliNotify118();
    Answer(s);
    FrameDestroy(s->frame);
    return;
  }
  if (code != SV_CHILD_SALVAGE)
    return;
  // A press counts only if its option exists: a component by its id, the materials by their frame
  // in the list.
  const bool hasOption = s->selected < 3 ? s->components[s->selected] != 0
                                         : FrameGetChild(FrameGetChild(s->frame, SV_CHILD_OPTIONS), 3) != 0;
  if (!hasOption)
    return;
  // Blocks a second press while the confirmation is open. Declining it enables the window again.
  FrameEnable(s->frame, false);
  if (s->selected == INV_SALVAGE_MATERIALS) {
    // Choosing the materials while a component is also on offer asks first. Nothing is sent yet:
    // the accept branch of OnSalvageNotify answers for it.
    if (s->components[0] || s->components[1] || s->components[2]) {
      const FrameId box = FrameCreate(s->frame, CONFIRM_STYLES, SV_CHILD_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
      if (box) {
        FrameSubclass(box, UiCtlDlgProc, 0);
        FrameSendMessage(box, DLG_MSG_TEXT, (void*)TextEncode(TEXT_MATERIALS_CONFIRM), nullptr);
        FrameSendMessage(box, DLG_MSG_YES, (void*)TextEncode(TEXT_ACCEPT), nullptr);
        FrameSendMessage(box, DLG_MSG_NO, (void*)TextEncode(TEXT_DECLINE), nullptr);
      }
      return;
    }
    ItemCliNotify120();
    Answer(s);
    // The window for a stack stays open after this answer. As it is marked answered, closing it
    // later sends no cancel.
    if (!s->stack)
      FrameDestroy(s->frame);
    return;
  }
  // Tells the server the index of the component, 0 to 2, not its item id.
  ItemCliNotify121(s->selected);
  Answer(s);
  FrameDestroy(s->frame);
}

void OnSalvageNotify(Salvage* s, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case SV_CHILD_CANCEL:
    case SV_CHILD_SALVAGE:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        OnSalvageButton(s, n->childCode);
      break;
    case SV_CHILD_OPTIONS:
      // The value is the child code of the pressed option, passed on by InvSalvageListProc.
      if (n->notifyId == LIST_NOTIFY_SELECTED)
        Select(s, n->value);
      break;
    case SV_CHILD_CONFIRM:
      // Accept sends what the button held back and closes the window, for a stack as well.
      if (n->notifyId == DLG_NOTIFY_YES) {
        ItemCliNotify120();
        Answer(s);
        FrameDestroy(s->frame);
      } else if (n->notifyId == DLG_NOTIFY_NO) {
        FrameEnable(s->frame, true);
      }
      break;
    default:
      break;
  }
}

void DestroySalvage(const FrameMsgHdr* hdr, Salvage* s) {
  if (!s)
    return;
  FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_REMOVED);
  // Without a known kit no cancel is sent, which also covers a window made without an offer.
  if (!s->answered && s->kit) {
    // Closed without an answer: the server's salvage is cancelled.
    LogMsg(1, "Salvage: closed without an answer, cancelled");
    ItemCliNotify118();
  }
  // Two zero words tell the listeners that there is no salvage target any more. A stack's window
  // leaves the target as it is.
  if (!s->stack) {
    uint32_t none[2] = {0, 0};
    FrameBroadcastMessage(UI_MSG_INV_SALVAGE_TARGET, none, nullptr);
  }
  // The slot is cleared after the delete, so a message that still arrives finds no state instead
  // of a freed one.
  delete s;
  *hdr->param = 0;
}

// From the top: the heading, the options, the icon and the description;
// the buttons along the bottom (the frame system's y runs up).
void ArrangeSalvage(const Salvage* s, float width, float height) {
  // Takes a distance from the top and turns it into the frame system's lower edge: in a window 300
  // high, a frame 32 high at top 4 gets y 300 - 4 - 32 = 264. Missing children are passed over.
  auto  place = [&](FrameId f, float x, float top, float w, float h) {
    if (f)
      FrameSetRectOrigin(f, FramePoint{x, height - top - h}, FramePoint{w, h});
  };
  float y = 4;
  if (FrameId heading = FrameGetChild(s->frame, SV_CHILD_HEADING)) {
    place(heading, 8, y, width - 16, 32);
    // The heading's 32 plus a gap of 4. GmSalvageProc's measure adds up the same distances, so
    // change both together.
    y += 36;
  }
  if (FrameId list = FrameGetChild(s->frame, SV_CHILD_OPTIONS)) {
    // Options are counted by looking up each code, since the codes may have gaps.
    uint32_t n = 0;
    for (int32_t i = 0; i <= (int32_t)INV_SALVAGE_MATERIALS; ++i)
      n += FrameGetChild(list, i) ? 1u : 0u;
    const float listHeight = (float)n * kOptionHeight;
    // k counts only the options found, so they close up without holes. The first gets the highest
    // y and is therefore on top: of two options, at 52 and then at 0.
    uint32_t    k = 0;
    for (int32_t i = 0; i <= (int32_t)INV_SALVAGE_MATERIALS; ++i)
      if (FrameId o = FrameGetChild(list, i))
        FrameSetRectOrigin(o, FramePoint{0, listHeight - (float)++k * kOptionHeight},
                           FramePoint{width - 16, kOptionHeight});
    place(list, 8, y, width - 16, listHeight);
    y += listHeight + 4;
  }
  place(FrameGetChild(s->frame, SV_CHILD_ICON), 8, y, 32, 32);
  place(FrameGetChild(s->frame, SV_CHILD_DESCRIPTION), 44, y, width - 52, 40);
  // Margins of 8 at the sides and between the buttons: a width of 320 gives two buttons of 148, at
  // x 8 and x 164.
  const float bw = (width - 24) / 2;
  if (FrameId b = FrameGetChild(s->frame, SV_CHILD_SALVAGE))
    FrameSetRectOrigin(b, FramePoint{8, 6}, FramePoint{bw, kButtonHeight});
  if (FrameId b = FrameGetChild(s->frame, SV_CHILD_CANCEL))
    FrameSetRectOrigin(b, FramePoint{16 + bw, 6}, FramePoint{bw, kButtonHeight});
}

// ---- shared art ----

HFrameImageList s_salvageImages, s_optionImages, s_iconImages;
// The salvage window and each option hold one use. The icon holds none and relies on the window it
// belongs to.
uint32_t        s_artUsers;

// Only the first user loads the three lists. Every call must be matched by one ReleaseArt.
void AcquireArt() {
  if (s_artUsers++)
    return;
  wchar_t name[3];
  FileIdToName(144535, name);
  s_salvageImages = FrameImageListCreateFromArt(2, 7, 0, GrDims{64, 64}, GrDims{256, 64}, name, 3);
  FileIdToName(157728, name);
  s_optionImages = FrameImageListCreateFromArt(2, 7, 0, GrDims{52, 64}, GrDims{512, 256}, name, 20);
  FileIdToName(175137, name);
  s_iconImages = FrameImageListCreateFromArt(2, 7, 0, GrDims{64, 64}, GrDims{256, 256}, name, 11);
}

// The last user releases the lists, and a surplus call is ignored instead of wrapping the count.
// Released handles are nulled because the paint code tests them.
void ReleaseArt() {
  if (!s_artUsers || --s_artUsers)
    return;
  for (HFrameImageList* l : {&s_salvageImages, &s_optionImages, &s_iconImages})
    if (*l) {
      HandleRelease(reinterpret_cast<HandleRec*>(*l));
      *l = nullptr;
    }
}

// ---- the upgrade confirmation ----

struct Upgrade {
  FrameId frame = 0;
  // True only after the confirm button. Anything else that destroys the window sends the cancel.
  bool    answered = false;
};

}  // namespace

// The option list: an option's press selects it.
int InvSalvageListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    // Turns an option's press into a notice to the window with the option's code as value. Other
    // notices from children stop here.
    if (n->notifyId == OPTION_NOTIFY_SELECT && n->childCode >= 0)
      FrameNotify(hdr->frameId, LIST_NOTIFY_SELECTED, (uint32_t)n->childCode, nullptr);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The materials icon: image 0 of the salvage art.
int InvSalvageIconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Draws only for the layer with bit 0 set, and nothing if the art did not load.
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && data && s_salvageImages &&
      (static_cast<const FrameBuildRecord*>(data)->layers & 1))
    FrameAddImageListImage(hdr->frameId, static_cast<const FrameBuildRecord*>(data)->clientRect, s_salvageImages, 0,
                           0, nullptr);
  return FrameCallNextProc(hdr, data, result);
}

// An option: its item's image (or the materials picture), name and
// description; messages 71 and 70 select and deselect it.
int InvSalvageOptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // Item 0 is the materials option without an item of its own, shown with picture 3.
      const uint32_t item = data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      FrameSetUserData(hdr->frameId, 0);  // not selected
      AcquireArt();
      const GmItemImageParam image = {{0, 0, item, item ? 0u : 3u}};
      if (FrameId img = FrameCreate(hdr->frameId, 0, OPTION_CHILD_IMAGE, GmCtlItemImageProc, (uintptr_t)&image,
                                    nullptr))
        FrameSetRectOrigin(img, FramePoint{0, 2}, FramePoint{39, 48});  // y runs up: 2 above the bottom
      const ItemCliData* d = Known(item) ? ItemCliGetData(item) : nullptr;
      // Either the option's place in the list or the item's flag makes it the materials option,
      // which gets the fixed name and no description.
      const bool         materials = FrameGetChildCode(hdr->frameId) == (int32_t)INV_SALVAGE_MATERIALS ||
                             (d && (d->flags & FLAG_SHOWN_AS_TARGET));
      const wchar_t* name = materials ? TextEncode(TEXT_MATERIALS_NAME) : Name(item, NAME_PARTS_NAME);
      if (FrameId t = Text(hdr->frameId, OPTION_CHILD_NAME, name))
        FrameSetRectOrigin(t, FramePoint{44, 28}, FramePoint{220, 20});
      if (!materials && Known(item)) {
        const wchar_t* n = nullptr;
        const wchar_t* desc = nullptr;
        ItemCliGetNameText(item, 0, 0, &n, &desc);
        if (FrameId t = Text(hdr->frameId, OPTION_CHILD_DESCRIPTION, desc))
          FrameSetRectOrigin(t, FramePoint{44, 2}, FramePoint{220, 24});
      }
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      // Only an option with an item gets a tip, as the tip is built from the item id.
      if (item) {
        const uint32_t tip[2] = {item, 0};
        FrameSetTip(hdr->frameId, 0, GmTipItemProc, tip, sizeof tip);
      }
      return 0;
    }
    case FRAME_MSG_DESTROY:
      ReleaseArt();
      break;
    // The press itself selects, without waiting for the release. The highlight comes back later as
    // message 71, once the window has accepted the choice.
    case FRAME_MSG_MOUSE_DOWN:
      FrameNotify(hdr->frameId, OPTION_NOTIFY_SELECT, 0, nullptr);
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      // The selected-slot look behind the selected option's image.
      if (data && s_optionImages && FrameGetUserData(hdr->frameId) &&
          (static_cast<const FrameBuildRecord*>(data)->layers & 1))
        FrameAddImageListImage(hdr->frameId, MathRect{0, 2, 39, 50}, s_optionImages, 13, 0, nullptr);
      break;
    case 70:
    case 71:
      FrameSetUserData(hdr->frameId, hdr->msgId == 71 ? 1u : 0u);
      // The item image is told as well, since it is a frame of its own, and the repaint then shows
      // or removes the look behind it.
      if (FrameId img = FrameGetChild(hdr->frameId, OPTION_CHILD_IMAGE))
        FrameSendMessage(img, 73, W(hdr->msgId == 71 ? 1u : 0u), nullptr);
      FrameInvalidate(hdr->frameId);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmSalvageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Salvage* s = GetSalvage(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // Acquired before the children are built and released after the state is gone, so the
      // window's use spans its whole life.
      AcquireArt();
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      CreateSalvage(hdr, rec ? reinterpret_cast<const uint32_t*>(rec->createParam) : nullptr);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      DestroySalvage(hdr, s);
      ReleaseArt();
      break;
    default:
      // Without state, before creation or after destruction, messages go on to the next handler.
      if (!s)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_QUERY_CLOSE:
          // Closing by the frame is the cancel button.
          OnSalvageButton(s, SV_CHILD_CANCEL);
          return 1;
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnSalvageNotify(s, static_cast<const FrameNotifyRecord*>(data));
          return 1;
        case FRAME_MSG_MEASURE:
          if (data) {
            const auto* m = static_cast<const FrameMeasureRecord*>(data);
            uint32_t    options = 0;
            for (int32_t i = 0; i <= (int32_t)INV_SALVAGE_MATERIALS; ++i)
              options += FrameGetChild(FrameGetChild(s->frame, SV_CHILD_OPTIONS), i) ? 1u : 0u;
            m->size[0] = kWidth;
            // The same distances ArrangeSalvage walks: two options give 4 + 36 + 104 + 4 + 44 + 24
            // + 12 = 228.
            m->size[1] = 4 + 36 + (float)options * kOptionHeight + 4 + 44 + kButtonHeight + 12;
            return 1;
          }
          break;
        case FRAME_MSG_ARRANGE:
          if (data) {
            const auto* a = static_cast<const FrameArrangeRecord*>(data);
            ArrangeSalvage(s, a->clientWidth, a->clientHeight);
          }
          break;
        case UI_MSG_ITEM_REMOVED:
          // The second word of the message is the removed item. Destroying the frame also cancels
          // if no answer was given, and s must not be used after it.
          if (data && s->kit && static_cast<const uint32_t*>(data)[1] == s->kit) {
            // The kit was used up.
            FrameDestroy(s->frame);
            return 1;
          }
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmInvUpgradeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Upgrade* u = hdr->param ? reinterpret_cast<Upgrade*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      u = new Upgrade;
      u->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(u);
      const auto*     rec = static_cast<const FrameCreateRecord*>(data);
      const uint32_t* w = rec ? reinterpret_cast<const uint32_t*>(rec->createParam) : nullptr;
      // The words used are 0 for the target, 2 for the item shown and 3 for the component. A
      // missing record gives zeros, for which Name falls back to text 1.
      const uint32_t  target = w ? w[0] : 0, shown = w ? w[2] : 0, component = w ? w[3] : 0;
      Text(u->frame, UP_CHILD_HEADING,
           TextEncodeF(TEXT_UPGRADE_HEADING, TEXT_PARAM_SEG1, Name(component, NAME_PARTS_NAME), TEXT_PARAM_SEG1 + 1,
                       Name(target, NAME_PARTS_SHOWN), 0));
      const GmItemImageParam image = {{0, 0, shown, 0}};
      FrameCreate(u->frame, 0, UP_CHILD_IMAGE, GmCtlItemImageProc, (uintptr_t)&image, nullptr);
      if (FrameId name = Text(u->frame, UP_CHILD_NAME, Name(shown, NAME_PARTS_SHOWN)))
        FrameSetTextStyle(name, 7);
      const wchar_t* n = nullptr;
      const wchar_t* desc = nullptr;
      // For an unknown item desc stays null, so the description label exists but is empty.
      if (Known(shown))
        ItemCliGetNameText(shown, 69, 0, &n, &desc);
      Text(u->frame, UP_CHILD_DESCRIPTION, desc);
      FrameCreate(u->frame, 0x20000, UP_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
      FrameCreate(u->frame, 0x20000, UP_CHILD_CONFIRM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_UPGRADE), nullptr);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      if (u) {
        // Every close without the confirmation cancels.
        if (!u->answered)
          ItemCliNotify127();
        delete u;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (u && data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && n->childCode == UP_CHILD_CONFIRM) {
          ItemCliNotify128();
          // Must be set before FrameDestroy, because the destroy handler sends the cancel while it
          // is false.
          u->answered = true;
          FrameDestroy(u->frame);
        } else if (n->notifyId == CTL_BTN_NOTIFY_CLICK && n->childCode == UP_CHILD_CANCEL) {
          // The cancel button sends nothing itself: the destroy handler does it, as for every
          // other way of closing.
          FrameDestroy(u->frame);
        }
      }
      return 1;
    case FRAME_MSG_MEASURE:
      if (data) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        m->size[0] = kWidth;
        // At this height the arranging below leaves 200 - 116 - 24 - 12 = 48 for the description.
        m->size[1] = 200;
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (u && data) {
        // From the top: the heading, the image with the name, the
        // description; the buttons along the bottom (y runs up).
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        const float wdt = a->clientWidth, h = a->clientHeight;
        // The same change from top to lower edge as in ArrangeSalvage, but looked up by child
        // code.
        auto        place = [&](int32_t code, float x, float top, float w, float hh) {
          if (FrameId c = FrameGetChild(u->frame, code))
            FrameSetRectOrigin(c, FramePoint{x, h - top - hh}, FramePoint{w, hh});
        };
        place(UP_CHILD_HEADING, 8, 4, wdt - 16, 40);
        place(UP_CHILD_IMAGE, 8, 48, 52, 64);
        place(UP_CHILD_NAME, 68, 48, wdt - 76, 20);
        // A window too low for all the rows would make this negative, so the call below cuts it
        // off at 0.
        const float descHeight = h - 116 - kButtonHeight - 12;
        place(UP_CHILD_DESCRIPTION, 8, 116, wdt - 16, descHeight > 0 ? descHeight : 0);
        const float bw = (wdt - 24) / 2;
        if (FrameId c = FrameGetChild(u->frame, UP_CHILD_CONFIRM))
          FrameSetRectOrigin(c, FramePoint{8, 6}, FramePoint{bw, kButtonHeight});
        if (FrameId c = FrameGetChild(u->frame, UP_CHILD_CANCEL))
          FrameSetRectOrigin(c, FramePoint{16 + bw, 6}, FramePoint{bw, kButtonHeight});
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
