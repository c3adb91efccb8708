// The template storage menu: a small drop-down button placed next to a
// build (the deck builder's, the equipment panel's "SaveLoad") that offers
// what can be done with templates of its type for its agent: load, save,
// manage, show the code. An entry is disabled while its window is open
// (and loading in explorable maps); choosing one asks the game view to open
// that window. The entries are built afresh at each opening.
#include <cstdint>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesbrowse.h"
#include "ov/ui/game/templates/templatessummary.h"

namespace {

// The codes sit at two levels: CHILD_DROP is the drop control under this menu, DROP_LIST is the
// entry list under that drop control and is there only while the list is open.
enum : int32_t { CHILD_DROP = 0, DROP_LIST = 1 };
// The icon sheet holds STORAGE_ICONS * 2 = 10 images: five 24-wide cells fit into 128 and two rows
// of them into 64.
enum : uint32_t {
  ART_BACKGROUND = 265577,  // 64 x 32: two 24 x 24
  ART_ICONS = 265579,       // 128 x 64: two per icon
  ART_HIGHLIGHT = 152636,   // 32 x 32
  STORAGE_ICONS = 5,
  UI_MSG_TEMPLATE_CLOSE = 0x100001B4,
  UI_MSG_TEMPLATE_SHOWN = 0x100001B5,
  UI_MSG_TEMPLATE_LOAD_OPEN = 0x100001B6,
  UI_MSG_TEMPLATE_MANAGE_OPEN = 0x100001B7,
  DROP_STYLE = 0x280,
  ITEM_SIDE = 23,
};

// caption is a text id that goes through TextEncode when the list is filled. icon is the number of
// an image pair, not of an image: icon 4 stands for images 8 and 9.
struct EntryLook {
  uint32_t caption, icon;
};
// By entry id: code, load, manage, save.
const EntryLook kEntries[] = {{59953, 4}, {54455, 1}, {54456, 3}, {54457, 2}};

// Shared by the menus of the class: created at FRAME_MSG_CLASS_INIT and given back at
// FRAME_MSG_CLASS_SHUTDOWN of TemplatesStorageMenuItemProc. IconProc draws from s_iconImageList
// too and so tests it first.
HFrameImageList s_backgroundImageList, s_iconImageList, s_highlightImageList;

// The handle returned belongs to the caller, who gives it back through Release.
HFrameImageList Art(uint32_t file, GrDims cell, GrDims art, uint32_t count) {
  wchar_t name[3];
  FileIdToName(file, name);
  return FrameImageListCreateFromArt(19, 7, 18, cell, art, name, count);
}

// Clearing the handle makes a second call do nothing and lets the asserts of a later class init
// hold.
void Release(HFrameImageList* list) {
  if (*list)
    HandleRelease(*list);
  *list = nullptr;
}

// An entry's icon: its pair of images, the second while the entry is hot.
struct Icon {
  uint32_t icon;
  bool hot;
};
// The Icon lives in the frame's param from create to destroy. Apart from the hot, measure and
// (through the break) draw cases, messages also go on to the next procedure.
int IconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      *hdr->param = reinterpret_cast<uintptr_t>(
          new Icon{(uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam, false});
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<Icon*>(*hdr->param);
      *hdr->param = 0;
      break;
    // data is used as a flag here: any non-null value means hot. The frame is repainted only when
    // the state really changes.
    case UI_DROPMENU_ICON_MSG_HOT:
      if (Icon* p = reinterpret_cast<Icon*>(*hdr->param)) {
        const bool hot = data != nullptr;
        if (p->hot != hot) {
          p->hot = hot;
          FrameInvalidate(hdr->frameId);
        }
      }
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = ITEM_SIDE;
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* c = static_cast<const FrameBuildRecord*>(data);
      const Icon* p = reinterpret_cast<const Icon*>(*hdr->param);
      // Pair and state give the image: icon 2 is drawn as image 4, and as image 5 while hot. An
      // icon number outside the sheet draws nothing.
      if (p && (c->layers & 1) && s_iconImageList && p->icon < STORAGE_ICONS)
        FrameAddImageListImage(hdr->frameId, c->clientRect, s_iconImageList, p->icon * 2 + (p->hot ? 1 : 0), 0,
                               nullptr);
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Keeps an agent and a type and owns one drop control. The entries are never updated in place:
// whatever may change them closes the list, and the next opening runs Fill again.
class CTemplatesStorageMenu : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const UiDropMenuParam drop = {TemplatesStorageMenuItemProc, 0};
    FrameCreate(m_frame, DROP_STYLE, CHILD_DROP, UiCtlDropMenuProc, reinterpret_cast<uintptr_t>(&drop), nullptr);
    // A message added to kMessages also needs a case in TemplatesStorageMenuProc and one in
    // OnTemplateMessage, or it has no effect on the list.
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
  }
  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->childCode != CHILD_DROP)
      return;
    if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
      Fill(n->childId);
    else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
      Choose(n->value);
  }
  // The menu has no size of its own; it takes the size the drop control asks for, and OnArrange
  // then stretches that control over the whole client area.
  void OnMeasure(FrameMeasureRecord* m) override {
    if (const FrameId drop = FrameGetChild(m_frame, CHILD_DROP); drop && m) {
      FramePoint s = {};
      FrameMeasureUnbounded(&s, drop);
      m->size[0] = s.x;
      m->size[1] = s.y;
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (const FrameId drop = FrameGetChild(m_frame, CHILD_DROP); drop && a)
      FrameSetRectOrigin(drop, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  // The same agent again leaves an open list alone. A new one closes it, since its entries were
  // worked out for the old agent.
  void SetAgent(uint32_t agent) {
    if (agent != m_agent) {
      m_agent = agent;
      Close();
    }
  }
  void SetType(uint32_t type) {
    // ACCOUNT_TEMPLATE_TYPES itself passes: it stands for "no type", the state a new menu starts
    // in. Only larger values are refused.
    if (type > ACCOUNT_TEMPLATE_TYPES) {
      LogMsg(2, "Templates: a storage menu of template type %u refused", type);
      return;
    }
    if (type != m_type) {
      m_type = type;
      Close();
    }
  }
  // A template window opened or is to close: the entries' states may change.
  void OnTemplateMessage(uint32_t msg, const uint32_t* w) {
    bool concerns = false;
    switch (msg) {
      case UI_MSG_TEMPLATE_CLOSE:
        // The first word of a close message is a window kind, not a template type, so it cannot be
        // compared with m_type directly.
        concerns = w && TemplatesMenuKindConcerns(m_type, w[0]);
        break;
      case UI_MSG_TEMPLATE_LOAD_OPEN:
      case UI_MSG_TEMPLATE_SAVE_OPEN:
        concerns = w && w[0] == m_type;
        break;
      case UI_MSG_TEMPLATE_MANAGE_OPEN:
        // The manage window is not tied to one type, so menus of all types react, whatever the
        // payload.
        concerns = true;
        break;
      case UI_MSG_TEMPLATE_CODE_OPEN:
        // The type is not the first word of this payload, which is why it is read through the
        // structure instead of w[0].
        concerns = w && static_cast<const UiMsgTemplateCode*>(static_cast<const void*>(w))->templateType == m_type;
        break;
      default:
        break;
    }
    if (concerns)
      Close();
  }

 private:
  static constexpr uint32_t kMessages[] = {UI_MSG_TEMPLATE_CLOSE, UI_MSG_TEMPLATE_LOAD_OPEN, UI_MSG_TEMPLATE_MANAGE_OPEN,
                                           UI_MSG_TEMPLATE_SAVE_OPEN, UI_MSG_TEMPLATE_CODE_OPEN};
  // Closes the open entry list (the drop menu's child 1); the next opening
  // builds the entries again.
  void Close() {
    if (const FrameId drop = FrameGetChild(m_frame, CHILD_DROP))
      if (const FrameId list = FrameGetChild(drop, DROP_LIST))
        FrameDestroy(list);
  }
  // Runs on the drop control's opened notice: loads the templates of the type, asks which windows
  // are shown, then sends the entries one by one.
  void Fill(FrameId drop) {
    // Entries go only into an open list.
    if (!FrameGetChild(drop, DROP_LIST))
      return;
    if (m_type < ACCOUNT_TEMPLATE_TYPES)
      AccountCliTemplateLoad(m_type);
    // Tested again after the load, and once more before each entry, so that nothing is sent to a
    // drop control destroyed in the meantime.
    if (!FrameIsValid(drop))
      return;
    // One bit per window kind. Each kind is asked for by a broadcast, and a window that is shown
    // answers by writing to shown[1]; answers for kinds 0 and 1 give open = 3. The mask has room
    // for 32 kinds.
    uint32_t open = 0;
    for (uint32_t kind = 0; kind < TEMPLATES_DIALOGS; ++kind) {
      uint32_t shown[2] = {kind, 0};
      FrameBroadcastMessage(UI_MSG_TEMPLATE_SHOWN, shown, nullptr);
      open |= shown[1] ? 1u << kind : 0;
    }
    const bool explorable = MissionCliGetMap() == MISSION_MAP_GAME;
    for (const TemplatesMenuEntry& e : TemplatesMenuEntries(m_type, m_agent, explorable, open)) {
      // The entry id is the index into kEntries, so the table must keep the order of the ids and
      // grow with them.
      const EntryLook& look = kEntries[e.entry];
      const UiDropMenuEntry entry = {e.entry, {nullptr, IconProc, look.icon, TextEncode(look.caption)}};
      if (!FrameIsValid(drop))
        return;
      // A disabled entry is still added, only by another message, so it stays visible in its
      // place.
      FrameSendMessage(drop, e.enabled ? UI_DROPMENU_MSG_ADD : UI_DROPMENU_MSG_ADD_DISABLED, (void*)&entry, nullptr);
    }
  }
  // Opens nothing itself: it broadcasts the request. This menu is registered for the same
  // messages, so its own OnTemplateMessage hears the request and closes the list.
  void Choose(uint32_t entry) {
    const uint32_t type = m_type, agent = m_agent;
    switch (entry) {
      case TEMPLATES_MENU_CODE: {
        if (type >= ACCOUNT_TEMPLATE_TYPES)
          return;
        const UiMsgTemplateCode code = {agent, type, L"", nullptr};
        FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, (void*)&code, nullptr);
        return;
      }
      case TEMPLATES_MENU_LOAD: {
        // The type must come first: OnTemplateMessage compares w[0] with its own type. The save
        // request below keeps to the same order.
        uint32_t load[2] = {type, agent};
        FrameBroadcastMessage(UI_MSG_TEMPLATE_LOAD_OPEN, load, nullptr);
        return;
      }
      case TEMPLATES_MENU_MANAGE: {
        uint32_t manage = type;
        FrameBroadcastMessage(UI_MSG_TEMPLATE_MANAGE_OPEN, &manage, nullptr);
        return;
      }
      case TEMPLATES_MENU_SAVE: {
        TemplatesSaveOpen save = {type, agent, {}};
        FrameBroadcastMessage(UI_MSG_TEMPLATE_SAVE_OPEN, &save, nullptr);
        return;
      }
      default:
        LogMsg(2, "Templates: storage menu entry %u refused", entry);
        return;
    }
  }

  uint32_t m_agent = 0;
  uint32_t m_type = ACCOUNT_TEMPLATE_TYPES;
};

}  // namespace

// The look of the drop control's button and of the icon on it; behaviour comes from the base
// procedure named in FRAME_MSG_QUERY_BASE.
int TemplatesStorageMenuItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      // The lists must be empty here, as a second init without a shutdown between would lose the
      // handles.
      ASSERTMSG(!s_backgroundImageList, "!sm_backgroundImageList");
      ASSERTMSG(!s_iconImageList, "!sm_iconImageList");
      ASSERTMSG(!s_highlightImageList, "!sm_highlightImageList");
      s_backgroundImageList = Art(ART_BACKGROUND, GrDims{24, 24}, GrDims{64, 32}, 2);
      s_iconImageList = Art(ART_ICONS, GrDims{24, 24}, GrDims{128, 64}, STORAGE_ICONS * 2);
      s_highlightImageList = Art(ART_HIGHLIGHT, GrDims{32, 32}, GrDims{32, 32}, 1);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      Release(&s_backgroundImageList);
      Release(&s_iconImageList);
      Release(&s_highlightImageList);
      break;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* r = static_cast<const FrameAddRectRecord*>(data);
      HFrameImageList list = nullptr;
      uint32_t image = 0;
      switch (r->force) {
        case UI_DROPMENU_RECT_OPEN:
          list = s_backgroundImageList, image = 1;
          break;
        case UI_DROPMENU_RECT_CLOSED:
          list = s_backgroundImageList, image = 0;
          break;
        case UI_DROPMENU_RECT_HOT:
          list = s_highlightImageList, image = 0;
          break;
        case UI_DROPMENU_RECT_ICON_OPEN:
        case UI_DROPMENU_RECT_ICON_CLOSED:
          // Returning 1 counts the part as drawn, so a bad icon number leaves it empty and the
          // base does not draw in its place.
          if (r->word >= STORAGE_ICONS) {
            LogMsg(2, "Templates: storage menu icon %u refused", r->word);
            return 1;
          }
          // Icon 3 gives image 6 while closed and image 7 while open.
          list = s_iconImageList, image = r->word * 2 + (r->force == UI_DROPMENU_RECT_ICON_OPEN ? 1 : 0);
          break;
        default:
          return FrameCallNextProc(hdr, data, result);
      }
      if (list)
        FrameAddImageListImage(hdr->frameId, r->rect, list, image, r->layer, r->outModel);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = ITEM_SIDE;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Before the instance exists the param is empty, and messages go straight to UiCtlInstanceProc,
// which is handed the function that makes the menu. Afterwards the menu's own messages are
// answered here and the rest still goes there.
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CTemplatesStorageMenu* menu = static_cast<CTemplatesStorageMenu*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case TEMPLATES_MENU_MSG_AGENT:
        // The value travels in the pointer itself; there is nothing to dereference.
        menu->SetAgent((uint32_t)(uintptr_t)data);
        return 1;
      case TEMPLATES_MENU_MSG_TYPE:
        menu->SetType((uint32_t)(uintptr_t)data);
        return 1;
      case UI_MSG_TEMPLATE_CLOSE:
      case UI_MSG_TEMPLATE_LOAD_OPEN:
      case UI_MSG_TEMPLATE_MANAGE_OPEN:
      case UI_MSG_TEMPLATE_SAVE_OPEN:
      case UI_MSG_TEMPLATE_CODE_OPEN:
        menu->OnTemplateMessage(hdr->msgId, static_cast<const uint32_t*>(data));
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesStorageMenu>);
}
