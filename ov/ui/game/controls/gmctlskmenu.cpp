// The skill list's menu buttons: drop menus offering the sort methods, the
// view modes, the sealed decks' choice or a filter's values (rarity or a
// flag; no list sets those yet), whose face shows the chosen value's icon
// over the list's button art; the popup's entries show their values' icons.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uitip.h"

namespace {

// kStartIcon is one past the last face icon, 16, so GmSkMenuIconImage returns -1 and no icon is
// drawn until a value is set.
enum : uint32_t { kNoText = 100298, kDisabledTip = 3, kFilterDisabledTip = 58762, kStartIcon = 17 };

// value is what the list sends and receives, icon is an index into kIconImages, label names the
// popup entry and tip explains the button's face.
struct Value {
  uint32_t value, icon, label, tip;
};
// Popup order of each mode.
const Value kRarity[] = {{2, 2, 57742, 57743}, {1, 1, 57740, 57741}, {0, 0, 57738, 57739}};
const Value kFlag[]   = {{0, 4, 57749, 57750}, {1, 3, 57747, 57748}};
const Value kSort[] = {{0, 5, 901, 57811},     {4, 8, 57816, 57817},   {6, 10, 57825, 57826}, {2, 7, 57814, 57815},
                       {7, 11, 57827, 57828}, {5, 9, 57823, 57824},   {3, 2, 59867, 59868},  {1, 6, 57812, 57813}};
const Value kView[] = {{2, 14, 57751, 57752}, {1, 13, 57755, 57756}, {0, 12, 57753, 57754}};
const Value kDeck[] = {{1, 15, 89070, 89071}, {0, 16, 89072, 89073}};
// Indexed by a Value's icon, giving its plain image; the image after it is the open or hot one.
// Sort value 6 has icon 10, so it shows image 28, or 29 when open. Images 6 and 11 are in no pair
// and serve the disabled faces.
const int32_t kIconImages[17] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28, 30, 4, 2, 0, 34, 32};

// Each mode: the message that sets it, its values, the notification a
// choice sends the list and the tip of a disabled button.
struct Mode {
  uint32_t     mode, setMsg;
  const Value* values;
  size_t       count;
  uint32_t     notify, disabledTip;
};
// View and deck send the same notification and their values overlap, so the receiver can't tell
// the two apart from the message alone.
const Mode kModes[] = {
    {GM_SK_MENU_MODE_RARITY, GM_SK_MENU_MSG_SET_RARITY, kRarity, std::size(kRarity), GM_SK_MENU_NOTIFY_RARITY,
     kFilterDisabledTip},
    {GM_SK_MENU_MODE_FLAG, GM_SK_MENU_MSG_SET_FLAG, kFlag, std::size(kFlag), GM_SK_MENU_NOTIFY_FLAG,
     kFilterDisabledTip},
    {GM_SK_MENU_MODE_SORT, GM_SK_MENU_MSG_SET_SORT, kSort, std::size(kSort), GM_SK_MENU_NOTIFY_SORT, kDisabledTip},
    {GM_SK_MENU_MODE_VIEW, GM_SK_MENU_MSG_SET_VIEW, kView, std::size(kView), GM_SK_MENU_NOTIFY_VIEW, kDisabledTip},
    {GM_SK_MENU_MODE_DECK, GM_SK_MENU_MSG_SET_DECK, kDeck, std::size(kDeck), GM_SK_MENU_NOTIFY_VIEW, kDisabledTip},
};
const Mode* ModeOf(uint32_t mode) {
  for (const Mode& m : kModes)
    if (m.mode == mode)
      return &m;
  return nullptr;
}

HFrameImageList s_background, s_icons, s_highlight;

struct MenuRecord {
  FrameId       frame;
  GmSkMenuShown shown;
};

// Child code 0 is the one GmCtlSkMenuProc gives the drop menu when it creates it.
FrameId Drop(FrameId button) { return FrameGetChild(button, 0); }

// A popup entry's icon: the value's icon as the face shows it, the open
// face's image while the entry is hot.
struct PopupIcon {
  // The Value's icon number, not an image index; the image is looked up at each draw.
  uint32_t icon;
  bool     hot;
};
int PopupIconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // createParam carries the icon number itself, not a pointer to a block.
    case FRAME_MSG_CREATE:
      *hdr->param = reinterpret_cast<uintptr_t>(
          new PopupIcon{(uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam, false});
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<PopupIcon*>(*hdr->param);
      *hdr->param = 0;
      break;
    case UI_DROPMENU_ICON_MSG_HOT:
      if (PopupIcon* p = reinterpret_cast<PopupIcon*>(*hdr->param)) {
        const bool hot = data != nullptr;
        // Redraws only when the state really changes.
        if (p->hot != hot) {
          p->hot = hot;
          FrameInvalidate(hdr->frameId);
        }
      }
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = GM_SK_MENU_SIDE;
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* c = static_cast<const FrameBuildRecord*>(data);
      const PopupIcon*        p = reinterpret_cast<const PopupIcon*>(*hdr->param);
      if (p && (c->layers & 1) && s_icons) {
        const int32_t image = GmSkMenuPopupIconImage(p->icon, p->hot);
        if (image >= 0)
          FrameAddImageListImage(hdr->frameId, c->clientRect, s_icons, (uint32_t)image, 0, nullptr);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Adds the mode's values in table order. Each entry carries the value to report, the proc that
// draws its icon, the icon number for that proc and the label.
void Fill(FrameId button, const Mode& mode) {
  const FrameId menu = Drop(button);
  if (!menu)
    return;
  for (size_t i = 0; i < mode.count; ++i) {
    const Value&          v = mode.values[i];
    const UiDropMenuEntry e = {v.value, {nullptr, PopupIconProc, v.icon, TextEncode(v.label)}};
    FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, const_cast<UiDropMenuEntry*>(&e), nullptr);
  }
}

// Looks the value up in the mode's table, records what is shown, then updates the drop menu and
// the tip. A value outside the table leaves all three as they were.
void Show(MenuRecord* rec, const Mode& mode, uint32_t value) {
  const Value* v = nullptr;
  for (size_t i = 0; i < mode.count; ++i)
    if (mode.values[i].value == value)
      v = &mode.values[i];
  if (!v) {
    LogMsg(1, "Skill list menu: value %u is none of mode %u; ignored", value, mode.mode);
    return;
  }
  // The enabled state is read at this moment, so the tip chosen here reflects the button as it was
  // when the value was set.
  const uint32_t tip = FrameIsEnabled(rec->frame) ? v->tip : mode.disabledTip;
  rec->shown         = {mode.mode, v->icon, v->label, v->tip, tip};
  // The drop menu is given the icon number, not the value, because FaceProc reads the word of an
  // icon rect as an icon number.
  if (FrameId menu = Drop(rec->frame))
    FrameSendMessage(menu, UI_DROPMENU_MSG_SET_VALUE, reinterpret_cast<void*>(uintptr_t(v->icon)), nullptr);
  const wchar_t* coded = TextEncode(tip);
  // The size is in bytes, hence the factor.
  FrameSetTip(rec->frame, 0, UiTipTextProc, coded, TextCodedLength(coded) * sizeof(wchar_t));
}

// The face: the list's button art under the value's icon.
int FaceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* r       = static_cast<const FrameAddRectRecord*>(data);
      // The recursive test also greys the face when a parent of the button is disabled.
      const bool                enabled = FrameIsEnabledRecursive(hdr->frameId);
      switch (r->force) {
        case UI_DROPMENU_RECT_OPEN:
        case UI_DROPMENU_RECT_CLOSED:
          // Background images: 0 disabled, 1 closed, 2 open. Disabled wins over open.
          if (s_background)
            FrameAddImageListImage(hdr->frameId, r->rect, s_background,
                                   !enabled ? 0 : r->force == UI_DROPMENU_RECT_OPEN ? 2 : 1, r->layer, r->outModel);
          return 1;
        case UI_DROPMENU_RECT_HOT:
          if (s_highlight)
            FrameAddImageListImage(hdr->frameId, r->rect, s_highlight, 0, r->layer, r->outModel);
          return 1;
        case UI_DROPMENU_RECT_ICON_OPEN:
        case UI_DROPMENU_RECT_ICON_CLOSED: {
          int32_t image = GmSkMenuIconImage(r->word, enabled);
          // Only enabled icons have an open image next to them. Stepping on from the disabled
          // images 6 and 11 would land on 7 and 12, the plain images of icons 4 and 2.
          if (image >= 0 && enabled && r->force == UI_DROPMENU_RECT_ICON_OPEN)
            ++image;
          if (image >= 0 && s_icons)
            FrameAddImageListImage(hdr->frameId, r->rect, s_icons, (uint32_t)image, r->layer, r->outModel);
          return 1;
        }
        default:
          break;
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = GM_SK_MENU_SIDE;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Cuts count square images of the given side out of one art file; the art argument is the size of
// the whole picture.
HFrameImageList Art(uint32_t file, uint32_t side, GrDims art, uint32_t count, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(file, name);
  return FrameImageListCreateFromArt(19, 7, flags, GrDims{side, side}, art, name, count);
}

}  // namespace

// Returns -1 for an icon outside the table, and callers must test for it before drawing.
int32_t GmSkMenuIconImage(uint32_t icon, bool enabled) {
  if (icon > 16) {
    LogMsg(1, "Skill list menu: icon %u is beyond the face's icons; none drawn", icon);
    return -1;
  }
  if (enabled)
    return kIconImages[icon];
  // Disabled faces are drawn for icons 0 to 4; the others show image 11.
  return icon == 3 || icon == 4 ? 6 : 11;
}

int32_t GmSkMenuPopupIconImage(uint32_t icon, bool hot) {
  // Popup entries have no disabled look, so the enabled image is always asked for.
  const int32_t image = GmSkMenuIconImage(icon, true);
  // The test keeps -1 as it is; adding 1 would turn it into 0, the plain image of icon 14.
  return image >= 0 && hot ? image + 1 : image;
}

int GmCtlSkMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ASSERTMSG(!s_background, "!sm_backgroundImageList");
      s_background = Art(293022, 24, GrDims{64, 64}, 3, 18);
      s_icons      = Art(277156, 24, GrDims{256, 128}, 36, 18);
      s_highlight  = Art(152636, 32, GrDims{32, 32}, 1, 0x100000);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      // Loops over the addresses of the handles, so that the null reaches the statics themselves
      // and a later class init passes its assert.
      for (HFrameImageList* l : {&s_background, &s_icons, &s_highlight}) {
        if (*l)
          HandleRelease(*l);
        *l = nullptr;
      }
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!obj");
      *hdr->param = reinterpret_cast<uintptr_t>(new MenuRecord{hdr->frameId, {0, kStartIcon, kNoText, kNoText, 0}});
      // The drop menu fills the button and makes its own button with the face.
      const UiDropMenuParam face = {FaceProc, kStartIcon};
      // The code 0 must match the one Drop looks up.
      FrameCreate(hdr->frameId, FRAME_STYLE_FILL_PARENT, 0, UiCtlDropMenuProc, reinterpret_cast<uintptr_t>(&face),
                  nullptr);
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      // The popup is filled as it opens; a chosen value goes to the list
      // with its mode's notification.
      const FrameNotifyRecord* n    = static_cast<const FrameNotifyRecord*>(data);
      const MenuRecord*        rec  = reinterpret_cast<const MenuRecord*>(*hdr->param);
      // Without a record or a known mode, neither branch below runs and the notification is simply
      // swallowed.
      const Mode*              mode = rec ? ModeOf(rec->shown.mode) : nullptr;
      if (n && mode && n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
        Fill(hdr->frameId, *mode);
      // The button does not change its own face here; the shown value changes only through a set
      // message, which reaches Show.
      if (n && mode && n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
        FrameNotify(hdr->frameId, mode->notify, n->value, nullptr);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<MenuRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = GM_SK_MENU_SIDE;
      return 1;
    }
    case GM_SK_MENU_MSG_SET_RARITY:
    case GM_SK_MENU_MSG_SET_FLAG:
    case GM_SK_MENU_MSG_SET_SORT:
    case GM_SK_MENU_MSG_SET_VIEW:
    case GM_SK_MENU_MSG_SET_DECK: {
      MenuRecord*    rec   = reinterpret_cast<MenuRecord*>(*hdr->param);
      const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      if (!rec)
        return 1;
      // The message id picks the mode, so a set message can also switch the button from one mode
      // to another. The popup follows, since it is filled from the mode last recorded.
      for (const Mode& m : kModes)
        if (m.setMsg == hdr->msgId)
          Show(rec, m, value);
      return 1;
    }
    case GM_SK_MENU_MSG_GET_SHOWN:
      // Without a place for the result or a record, nothing is written, so the caller's struct
      // keeps its old contents although 1 is returned.
      if (result && *hdr->param)
        *static_cast<GmSkMenuShown*>(result) = reinterpret_cast<MenuRecord*>(*hdr->param)->shown;
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
