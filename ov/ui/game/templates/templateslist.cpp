// The template list pane: the folders and templates of one type directly in
// the folder shown, like a file browser, for the load, save and manage
// windows. Template entries are judged for a target agent (greyed when the
// template cannot be applied) and show the template's summary as their
// tooltip. The pane follows the store's UI messages; folder and template
// names come from the disk.
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/cli/charattrib.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatesbrowse.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/uiart.h"

namespace {

// The first three codes name the pane's own children, so FrameGetChild can find them later.
// TIP_SUMMARY is the tooltip's only child and belongs to another parent, so sharing the value 0
// with CHILD_LIST does no harm.
enum : int32_t { CHILD_LIST = 0, CHILD_CAPTION = 1, CHILD_WAIT = 2, TIP_SUMMARY = 0 };
enum : uint32_t {
  ENTRY_MSG_DESELECT   = 70,
  ENTRY_MSG_SELECT     = 71,
  ENTRY_MSG_IS_FOLDER  = 72,  // result: uint32_t
  ENTRY_MSG_SORT_TEXT  = 73,  // data: wchar_t[260]
  ENTRY_MSG_VALUE      = 74,  // result: the folder id or the error flag
  ENTRY_MSG_TARGET     = 75,  // data: agent id
  ENTRY_NOTIFY_SELECT  = 7,
  ENTRY_NOTIFY_ACTIVATE = 8,
  ENTRY_NOTIFY_ERROR   = 9,
  LIST_ART             = 265578,  // 64 x 16: folder, "..", template
  TEXT_LITERAL         = 8,
  COLOR_SELECTED       = 0xFFFFEAB8,
  COLOR_NORMAL         = 0xFFF0F0F0,
  COLOR_ERROR_SELECTED = 0xFFB4B4B4,
  COLOR_ERROR          = 0xFFA0A0A0,
  LAYER_HIGHLIGHT      = 0,
  LAYER_ICON           = 1,
  LAYER_NAME           = 2,
  WAIT_TYPES           = 1,
};
constexpr float kTipWide = 250, kIcon = 16, kNameX = 20, kMinHeight = 20, kFade = 0.25f;

// Small values such as ids and item codes travel in the message's pointer argument itself; the
// receiver casts them back and must not dereference them.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Folders and templates share one list, so the low bit of an item code tells them apart: template
// 5 becomes 11, folder 5 becomes 10, and the ".." entry is folder 0 with code 0. Halving the code
// gives the id back, but only after a cast to unsigned: template 0x40000000 has the code
// 0x80000001, which is negative as int32_t. Ids must stay below 0x80000000, or doubling loses
// their top bit.
int32_t TemplateCode(uint32_t id) { return (int32_t)(id * 2 + 1); }
int32_t DirCode(uint32_t id) { return (int32_t)(id * 2); }
bool IsTemplateCode(int32_t code) { return (code & 1) != 0; }

// ---- entries

HFrameImageList s_dirIcons, s_templateIcons;

// Each entry class loads its own handle to the same strip, so each can release it at its own class
// shutdown. An entry picks its picture by index through IconImage.
HFrameImageList LoadIcons() {
  wchar_t name[3];
  FileIdToName(LIST_ART, name);
  return FrameImageListCreateFromArt(19, 7, 18, GrDims{16, 16}, GrDims{64, 16}, name, 3);
}

class CTemplatesListEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override { FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0); }
  void OnGetInsets(MathRect* insets) override {
    if (insets)
      *insets = MathRect{1, 0, 1, 2};
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (!mouse || mouse->button != 0)
      return;
    // The handle is copied first because the select notification may end with this entry
    // destroyed, after which m_frame can't be read. A double click therefore selects, checks that
    // the frame still exists, and only then activates.
    const FrameId frame = m_frame;
    FrameNotify(frame, ENTRY_NOTIFY_SELECT, 0, nullptr);
    if (mouse->doubleClick && FrameIsValid(frame))
      FrameNotify(frame, ENTRY_NOTIFY_ACTIVATE, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    // Only a real change repaints, so repeated hover messages with the same state cost nothing.
    if (m_hover != (entered != 0)) {
      m_hover = entered != 0;
      FrameInvalidate(m_frame);
    }
  }
  void OnContent(FrameBuildRecord* b) override {
    if (!b)
      return;
    // The build record names the layers to be rebuilt as bits, so each part is added only when its
    // own bit is set; the name, layer 2, is tested with the value 4.
    if (m_hover && (b->layers & (1u << LAYER_HIGHLIGHT)))
      UiArtDrawHighlight(m_frame, b->clientRect, LAYER_HIGHLIGHT, false, true, nullptr);
    const HFrameImageList icons = Icons();
    if (icons && (b->layers & (1u << LAYER_ICON))) {
      // Centres the icon: a client height of 20 gives y = 2, so the icon spans 2 to 18.
      const float y = (b->clientHeight - kIcon) / 2;
      FrameAddImageListImage(m_frame, MathRect{0, y, kIcon, y + kIcon}, icons, IconImage(), LAYER_ICON, nullptr);
    }
    if (b->layers & (1u << LAYER_NAME)) {
      const std::wstring name = Name();
      FrameAddText(m_frame, name.c_str(), FRAME_TEXT_LENGTH_ZERO_TERMINATED,
                   MathRect{kNameX, 0, b->clientWidth, b->clientHeight}, FRAME_TEXT_CENTER_V, FRAME_TEXT_STYLE_DEFAULT,
                   0, Color(), nullptr, nullptr, LAYER_NAME);
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m)
      return;
    const std::wstring name = Name();
    // The huge bounds keep the text from being wrapped or cut while it is measured. A name 100
    // wide and 14 high then gives an entry of 120 by 20, as kNameX leaves room for the icon and
    // kMinHeight sets the floor.
    const FramePoint text = FrameMeasureText(m_frame, name.c_str(), FRAME_TEXT_LENGTH_ZERO_TERMINATED,
                                             MathRect{0, 0, 1e6f, 1e6f}, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    m->size[0] = text.x + kNameX;
    m->size[1] = text.y > kMinHeight ? text.y : kMinHeight;
  }
  void SetSelected(bool selected) {
    // Select and deselect are expected to alternate; a repeat is logged and changes nothing.
    if (m_selected == selected) {
      LogMsg(2, "Templates: a list entry %s twice", selected ? "selected" : "deselected");
      return;
    }
    m_selected = selected;
    FrameInvalidate(m_frame);
  }
  virtual std::wstring Name() const = 0;
  virtual bool IsFolder() const = 0;
  virtual std::wstring SortText() const = 0;
  virtual uint32_t Value() const = 0;
  // Does nothing by default, so the pane can send its target to all entries without asking which
  // are folders.
  virtual void SetTarget(uint32_t) {}

 protected:
  virtual HFrameImageList Icons() const = 0;
  virtual uint32_t IconImage() const = 0;
  virtual uint32_t Color() const { return m_selected ? COLOR_SELECTED : COLOR_NORMAL; }
  bool m_selected = false;
  bool m_hover = false;
};

class CTemplatesListDir : public CTemplatesListEntry {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    CTemplatesListEntry::OnCreate(create);
    // The create parameter is the folder id, and 0 stands for the ".." entry. That entry has no
    // name in the store, so its m_path stays empty and the methods below test m_dirId instead.
    m_dirId = create ? (uint32_t)create->createParam : 0;
    if (m_dirId)
      m_path = AccountCliTemplateGetDirName(m_dirId);
  }
  std::wstring Name() const override { return m_dirId ? TemplatesPathLeaf(m_path.c_str()) : L".."; }
  bool IsFolder() const override { return true; }
  // Sorting uses the full path, while Name shows just its last part.
  std::wstring SortText() const override { return m_dirId ? m_path : L".."; }
  uint32_t Value() const override { return m_dirId; }

 protected:
  HFrameImageList Icons() const override { return s_dirIcons; }
  uint32_t IconImage() const override { return m_dirId ? 0 : 1; }

 private:
  uint32_t m_dirId = 0;
  std::wstring m_path;  // kept: the store may forget the folder first
};

class CTemplatesListTemplate : public CTemplatesListEntry {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    CTemplatesListEntry::OnCreate(create);
    // The create parameter is the template id, which must not be 0. Name and type are read once
    // and kept, so drawing and sorting need no store lookup.
    m_templateId = create ? (uint32_t)create->createParam : 0;
    ASSERTMSG(m_templateId, "m_templateId");
    m_name = AccountCliTemplateGetName(m_templateId);
    m_type = AccountCliTemplateGetType(m_templateId);
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN);
    FrameRegisterMessage(m_frame, CHAR_UI_SECONDARY_BITS);
    // The target is still 0 here; SetTarget sets the tip again once the pane passes a real one.
    SetTip();
  }
  void OnDestroy() override {
    // Each registration made in OnCreate is undone here, so a message added there needs its
    // counterpart in this method.
    FrameUnregisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN);
    FrameUnregisterMessage(m_frame, CHAR_UI_SECONDARY_BITS);
  }
  // The tip's parameters depend on the width the list gives the entry, so they are chosen again at
  // each placing: an entry 250 wide passes kTipWide, one 249 wide passes zeros.
  void OnPlaced(FrameMovedRecord*) override {
    MathRect r;
    FrameGetRect(&r, m_frame);
    if (r.x1 - r.x0 >= kTipWide)
      FrameSetTipParams(m_frame, 3, 10, FramePoint{kTipWide, 0});
    else
      FrameSetTipParams(m_frame, 5, 10, FramePoint{0, 0});
  }
  std::wstring Name() const override { return m_name; }
  bool IsFolder() const override { return false; }
  std::wstring SortText() const override { return m_name; }
  // For a template this is the error flag, for a folder the id. The number means nothing alone, so
  // KeyOf reads it together with ENTRY_MSG_IS_FOLDER.
  uint32_t Value() const override { return m_error ? 1 : 0; }
  void SetTarget(uint32_t agent) override {
    // m_target starts at 0, so a new entry that is sent target 0 stops here, unjudged and without
    // error.
    if (agent == m_target)
      return;
    m_target = agent;
    SetTip();
    Judge();
  }
  void Overwritten(uint32_t id) {
    // Every template entry registers for this message, so each must filter out the ids of the
    // others.
    if (id != m_templateId)
      return;
    m_name = AccountCliTemplateGetName(m_templateId);
    Judge();
  }
  void SecondaryChanged(uint32_t agent) {
    // Agent 0 means no target and must not match an entry whose m_target is 0.
    if (agent && agent == m_target)
      Judge();
  }

 protected:
  HFrameImageList Icons() const override { return s_templateIcons; }
  uint32_t IconImage() const override { return 2; }
  uint32_t Color() const override {
    if (m_error)
      return m_selected ? COLOR_ERROR_SELECTED : COLOR_ERROR;
    return CTemplatesListEntry::Color();
  }

 private:
  // The tip's parameter holds the template and the target together, so it has to be set again
  // whenever the target changes.
  void SetTip() {
    const TemplatesTipParam tip = {m_templateId, m_target};
    FrameSetTip(m_frame, 0, TemplatesTipProc, &tip, sizeof(tip));
  }
  // Without a target nothing can be wrong, so the entry stays normal. Otherwise a template whose
  // data can't be read counts as an error, and the || then skips the apply test, which would have
  // no valid data to work on.
  bool ComputeError() const {
    if (!m_target)
      return false;
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
      AccountTemplateDataEquip equip;
      return !AccountCliTemplateGetEquip(m_templateId, &equip, &error) ||
             !TemplatesEquipmentCanApply(m_target, equip, nullptr, nullptr);
    }
    AccountTemplateDataSkill skill;
    return !AccountCliTemplateGetSkills(m_templateId, &skill, &error) ||
           !TemplatesSkillsCanApply(m_target, skill, nullptr);
  }
  void Judge() {
    // Only a change is passed on. The new flag must be stored before the notification, because the
    // pane answers it by sorting this item again, and the comparison reads the flag back through
    // ENTRY_MSG_VALUE.
    const bool error = ComputeError();
    if (error == m_error)
      return;
    m_error = error;
    FrameInvalidate(m_frame);
    FrameNotify(m_frame, ENTRY_NOTIFY_ERROR, 0, nullptr);
  }

  uint32_t m_templateId = 0, m_target = 0, m_type = 0;
  bool m_error = false;
  std::wstring m_name;
};

// The messages every entry answers, over its handler.
int EntryMessage(CTemplatesListEntry* e, const FrameMsgHdr* hdr, void* data, void* result, bool* handled) {
  *handled = true;
  // Both entry procs call this first. For any other message *handled turns false and the caller
  // passes the message on to UiCtlInstanceProc.
  switch (hdr->msgId) {
    case ENTRY_MSG_DESELECT:
      e->SetSelected(false);
      return 1;
    case ENTRY_MSG_SELECT:
      e->SetSelected(true);
      return 1;
    case ENTRY_MSG_IS_FOLDER:
      if (result)
        *static_cast<uint32_t*>(result) = e->IsFolder();
      return 1;
    case ENTRY_MSG_SORT_TEXT:
      if (data)
        StrCopy(static_cast<wchar_t*>(data), e->SortText().c_str(), TEMPLATES_PATH_CHARS);
      return 1;
    case ENTRY_MSG_VALUE:
      if (result)
        *static_cast<uint32_t*>(result) = e->Value();
      return 1;
    case ENTRY_MSG_TARGET:
      e->SetTarget((uint32_t)(uintptr_t)data);
      return 1;
    default:
      *handled = false;
      return 0;
  }
}

// Builds the sort key by asking the entry frame, so folders and templates are compared without
// knowing their classes. The ".." entry gives folder and up (true, true, false) with the text
// ".."; a template with an error gives (false, false, true) with its name. The text is emptied
// first so that it is a valid string even if the frame doesn't answer.
TemplatesEntryKey KeyOf(FrameId entry, wchar_t text[TEMPLATES_PATH_CHARS]) {
  uint32_t folder = 0, value = 0;
  text[0] = 0;
  FrameSendMessage(entry, ENTRY_MSG_IS_FOLDER, nullptr, &folder);
  FrameSendMessage(entry, ENTRY_MSG_SORT_TEXT, text, nullptr);
  FrameSendMessage(entry, ENTRY_MSG_VALUE, nullptr, &value);
  return {folder != 0, folder != 0 && value == 0, folder == 0 && value != 0, text};
}

bool EntryAfter(FrameId a, FrameId b) {
  // Each key gets its own buffer, so filling the second can't overwrite the text of the first.
  wchar_t ta[TEMPLATES_PATH_CHARS], tb[TEMPLATES_PATH_CHARS];
  return TemplatesEntryAfter(KeyOf(a, ta), KeyOf(b, tb));
}

// ---- the pane

class CTemplatesList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // The path is never empty: a single backslash is the top folder. Refill and Select rely on
    // this when they test for a length of 1 or less.
    StrCopy(m_path, L"\\", TEMPLATES_PATH_CHARS);
    if (const FrameId caption = FrameCreate(m_frame, 0x300, CHILD_CAPTION, CtlTextProc, 0, nullptr))
      FrameSetTextStyle(caption, 3);
    const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListSelProc, 0};
    if (const FrameId view =
            FrameCreate(m_frame, 0x20200, CHILD_LIST, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr))
      FrameSubclass(view, UiCtlPanelProc, UI_PANEL_DARK);
    // List asks the view for its page, so the view must exist by now. The sort function is set
    // before any item is created.
    if (const FrameId list = List())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(EntryAfter), nullptr);
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_ADDED);
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_REMOVED);
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_LOADED);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_ADDED);
    FrameUnregisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_REMOVED);
    FrameUnregisterMessage(m_frame, UI_MSG_ACCOUNT_TEMPLATE_LOADED);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->childCode != CHILD_LIST)
      return;
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_ITEM: {
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (!item)
          return;
        // The error flag is part of the sort key, so a changed flag means the item may belong
        // elsewhere in the list.
        if (item->notifyId == ENTRY_NOTIFY_ERROR) {
          FrameSendMessage(List(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr((uint32_t)item->childCode), nullptr);
        } else if (item->notifyId == ENTRY_NOTIFY_ACTIVATE) {
          if (IsTemplateCode(item->childCode)) {
            FrameNotify(m_frame, TEMPLATES_LIST_NOTIFY_ACTIVATED, (uint32_t)item->childCode, nullptr);
          } else {
            // Opening a folder refills the list, which destroys the very entry that sent this
            // notification, and the pane itself may go too. Hence the copied handle and the check
            // before the owner is told.
            const FrameId frame = m_frame;
            if (OpenFolder((uint32_t)item->childCode / 2) && FrameIsValid(frame))
              FrameNotify(frame, TEMPLATES_LIST_NOTIFY_CHANGED, 0, nullptr);
          }
        }
        return;
      }
      case CTL_FRAMELIST_NOTIFY_CLEARED:
        // Only a cleared template is reported, with its id: code 11 reports 5, while a cleared
        // folder reports nothing.
        if (IsTemplateCode((int32_t)n->value))
          FrameNotify(m_frame, TEMPLATES_LIST_NOTIFY_CHANGED, n->value / 2, nullptr);
        return;
      case CTL_FRAMELIST_NOTIFY_SELECTED: {
        const int32_t code = (int32_t)n->value;
        // Code 7 gives template 3, code 6 gives folder 3, and code 0 gives folder 0, the ".."
        // entry.
        TemplatesListSelection sel = {(uint32_t)code / 2, IsTemplateCode(code) ? 1u : 0u};
        FrameNotify(m_frame, TEMPLATES_LIST_NOTIFY_SELECTED, 0, &sel);
        return;
      }
      default:
        return;
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (!a)
      return;
    // The origin is at the bottom, so the layout works down from the top edge. With a font height
    // of 16, a client area of 300 by 400 and a caption 20 high: m = 8, w = 284, top = 392, the
    // caption sits at y = 372, and the view gets a height of 364 from y = 8. Sizes stop at 0 when
    // the pane is too small.
    const float m = FrameGetFontHeight(m_frame) / 2;
    const float w = a->clientWidth - 2 * m > 0 ? a->clientWidth - 2 * m : 0;
    float top = a->clientHeight - m;
    if (const FrameId caption = FrameGetChild(m_frame, CHILD_CAPTION)) {
      FramePoint c = {};
      FrameMeasure(&c, caption, FramePoint{w, 1e6f});
      FrameSetRectOrigin(caption, FramePoint{m, top - c.y}, FramePoint{w, c.y});
      top -= c.y;
    }
    const float h = top - m > 0 ? top - m : 0;
    if (const FrameId view = FrameGetChild(m_frame, CHILD_LIST))
      FrameSetRectOrigin(view, FramePoint{m, m}, FramePoint{w, h});
    // The overlay takes exactly the view's rectangle, so it covers the list but leaves the caption
    // readable.
    if (const FrameId wait = FrameGetChild(m_frame, CHILD_WAIT))
      FrameSetRectOrigin(wait, FramePoint{m, m}, FramePoint{w, h});
  }

  // Control messages.
  void GetPath(wchar_t* out) const {
    if (out)
      StrCopy(out, m_path, TEMPLATES_PATH_CHARS);
  }
  TemplatesListSelection Selection() const {
    int32_t code = 0;
    if (const FrameId list = List(); list && CtlFrameListGetSelection(list, &code))
      return {(uint32_t)code / 2, IsTemplateCode(code) ? 1u : 0u};
    // No selection is reported as template 0, since folder 0 would mean the ".." entry.
    return {0, 1};
  }
  void OpenSelected() {
    const TemplatesListSelection sel = Selection();
    int32_t code = 0;
    // An empty selection has isTemplate set and so opens nothing. An id of 0 that gets past this
    // test is the ".." entry and goes up one folder.
    if (!sel.isTemplate && CtlFrameListGetSelection(List(), &code))
      OpenFolder(sel.id);
  }
  void Refresh() {
    if (m_type >= ACCOUNT_TEMPLATE_TYPES)
      return;
    // The pane may be gone after the two store calls, so the handle is kept in a local; no member
    // may be touched before the check.
    const FrameId frame = m_frame;
    AccountCliTemplateUnload(m_type);
    AccountCliTemplateLoad(m_type);
    if (!FrameIsValid(frame))
      return;
    Caption();
    // If the load has already finished, the list is filled at once. Otherwise the overlay stays up
    // until Loaded runs for this type, and the child test keeps a second refresh from adding
    // another one.
    if (AccountCliTemplateIsReady(m_type)) {
      Refill();
    } else if (!FrameGetChild(m_frame, CHILD_WAIT)) {
      // The type and the kind of wait, the two words that CTemplatesWait checks on creation.
      const uint32_t wait[2] = {m_type, 0};
      if (const FrameId overlay =
              FrameCreate(m_frame, 0x80, CHILD_WAIT, TemplatesWaitProc, reinterpret_cast<uintptr_t>(wait), nullptr))
        FrameBringToFront(overlay);
    }
  }
  void Select(const TemplatesListSelection* sel) {
    const FrameId list = List();
    if (!sel || !list)
      return;
    // Template 0 asks for no selection. Folder 0 is the ".." entry, which is not listed in the top
    // folder, so there it clears the selection too.
    if (!sel->id && (sel->isTemplate || StrLen(m_path) <= 1)) {
      FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
      return;
    }
    const int32_t code = sel->isTemplate ? TemplateCode(sel->id) : DirCode(sel->id);
    // An id that isn't listed in the folder shown leaves the current selection as it was.
    if (Item(code))
      CtlFrameListSelectItem(list, code);
    else
      LogMsg(2, "Templates: %s %u is not listed; nothing selected", sel->isTemplate ? "template" : "folder", sel->id);
  }
  void SetTarget(uint32_t agent) {
    if (agent == m_target)
      return;
    // Kept for later entries as well: AddTemplate passes it to each one it creates.
    m_target = agent;
    for (FrameId e = FrameGetRelative(List(), FRAME_REL_CHILD_FIRST, 0); e; e = FrameGetRelative(List(), FRAME_REL_CHILD_NEXT, e))
      FrameSendMessage(e, ENTRY_MSG_TARGET, Ptr(agent), nullptr);
  }
  void SetType(uint32_t type) {
    // ACCOUNT_TEMPLATE_TYPES itself is accepted and means no type, which just empties the list;
    // only larger values are refused.
    if (type > ACCOUNT_TEMPLATE_TYPES) {
      LogMsg(2, "Templates: a list of template type %u refused", type);
      return;
    }
    if (type == m_type)
      return;
    m_type = type;
    // An overlay still up belongs to the previous type's load. It has to go before Refresh, which
    // would otherwise find it and not create one for the new type.
    if (const FrameId wait = FrameGetChild(m_frame, CHILD_WAIT))
      FrameDestroy(wait);
    if (m_type == ACCOUNT_TEMPLATE_TYPES) {
      if (const FrameId list = List())
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      return;
    }
    Refresh();
  }

  // The store's UI messages.
  void Added(uint32_t id) {
    // Skips templates of another type and those already listed, since an item code may occur only
    // once in the list.
    if (m_type >= ACCOUNT_TEMPLATE_TYPES || AccountCliTemplateGetType(id) != m_type || Item(TemplateCode(id)))
      return;
    // Only a template of the folder shown: the next refill would drop any other.
    uint32_t it = 0;
    // The variable is the search cursor: it starts at 0, and each successful call leaves the next
    // id in it.
    while (AccountCliTemplateFindInDir(m_type, TemplatesPathFilter(m_path), &it)) {
      if (it == id) {
        AddTemplate(id);
        return;
      }
    }
  }
  void Removed(uint32_t id) {
    // No type check is needed, because an id that isn't listed finds no item.
    if (Item(TemplateCode(id)))
      FrameSendMessage(List(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr((uint32_t)TemplateCode(id)), nullptr);
  }
  void Loaded(uint32_t type) {
    if (type != m_type)
      return;
    if (const FrameId wait = FrameGetChild(m_frame, CHILD_WAIT))
      FrameFadeOpacity(wait, 1.0f, 0.0f, kFade, 1);
    Refill();
  }

 private:
  // The list is the page inside the view, not a direct child of the pane. The result is 0 when
  // there is no view.
  FrameId List() const {
    FrameId page = 0;
    if (const FrameId view = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // Returns 0 when no item has this code, so it also serves as the test for whether something is
  // listed.
  FrameId Item(int32_t code) const {
    FrameId item = 0;
    if (const FrameId list = List())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &item);
    return item;
  }
  void Caption() {
    wchar_t base[ACCOUNT_TEMPLATE_NAME_CHARS] = {};
    // Without a type there is no base folder, and the caption shows m_path alone.
    if (m_type < ACCOUNT_TEMPLATE_TYPES)
      AccountCliTemplateGetDirPath(m_type, base);
    const std::wstring text = std::wstring(base) + m_path;
    if (const FrameId caption = FrameGetChild(m_frame, CHILD_CAPTION))
      CtlTextSetCodedText(caption, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text.c_str(), 0));
  }
  void AddTemplate(uint32_t id) {
    // The create parameter has room for the id only, so the target follows as a message. The entry
    // then judges itself and, if it turns out to have an error, its notification makes the pane
    // sort it again.
    if (const FrameId e = CtlFrameListCreateItem(List(), 0, TemplateCode(id), TemplatesListEntryProc, id))
      FrameSendMessage(e, ENTRY_MSG_TARGET, Ptr(m_target), nullptr);
  }
  void Refill() {
    if (m_type >= ACCOUNT_TEMPLATE_TYPES || !AccountCliTemplateIsReady(m_type))
      return;
    const FrameId list = List();
    if (!list)
      return;
    // The selection is remembered as an item code, not as a frame, because the next step destroys
    // all the frames.
    int32_t selected = 0;
    const bool hadSelection = CtlFrameListGetSelection(list, &selected);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    // The top folder has no parent, so ".." is listed only when the path is longer than the single
    // backslash.
    if (StrLen(m_path) > 1)
      CtlFrameListCreateItem(list, 0, DirCode(0), TemplatesListDirProc, 0);
    const wchar_t* filter = TemplatesPathFilter(m_path);
    uint32_t dir = 0;
    while (AccountCliTemplateFindDir(m_type, filter, &dir))
      CtlFrameListCreateItem(list, 0, DirCode(dir), TemplatesListDirProc, dir);
    uint32_t id = 0;
    while (AccountCliTemplateFindInDir(m_type, filter, &id)) {
      // A second item with the same code would make lookups by code ambiguous, so only the first
      // is kept.
      if (Item(TemplateCode(id))) {
        LogMsg(2, "Templates: template %u listed twice; once kept", id);
        continue;
      }
      AddTemplate(id);
    }
    // Restored only if the same code is listed again. After a change of folder, a template
    // selected in the old one usually isn't.
    if (hadSelection && Item(selected))
      CtlFrameListSelectItem(list, selected);
  }
  // Changes m_path first, as both the caption and the refill read it. Returns false, with caption
  // and list untouched, when the folder's name can't be opened as a path; going up always returns
  // true.
  bool OpenFolder(uint32_t dirId) {
    if (dirId) {
      if (!TemplatesPathOpen(AccountCliTemplateGetDirName(dirId), m_path))
        return false;
    } else {
      TemplatesPathUp(m_path);
    }
    Caption();
    Refill();
    return true;
  }

  wchar_t m_path[TEMPLATES_PATH_CHARS] = {};
  uint32_t m_target = 0;
  // Starts as no type, so Refresh, Refill and Added do nothing until SetType gives a real one.
  uint32_t m_type = ACCOUNT_TEMPLATE_TYPES;
};

// ---- the tooltip and the overlay

class CTemplatesTip : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The parameter is the structure that the template entry handed to FrameSetTip.
    const TemplatesTipParam* p = create ? reinterpret_cast<const TemplatesTipParam*>(create->createParam) : nullptr;
    ASSERTMSG(p && p->templateId, "createParam.templateId");
    FrameSetMouseFlags(m_frame, 0, ~0u);
    const uint32_t style = 0x280 | TEMPLATES_SUMMARY_STYLE_TIP;
    if (const FrameId summary = FrameCreate(m_frame, style, TIP_SUMMARY, TemplatesSummaryProc, 0, nullptr)) {
      // The target goes first, so the summary already knows it when the id arrives.
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TARGET, Ptr(p->targetAgent), nullptr);
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_ID, Ptr(p->templateId), nullptr);
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (const FrameId summary = FrameGetChild(m_frame, TIP_SUMMARY); summary && a)
      FrameSetRectOrigin(summary, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (const FrameId summary = FrameGetChild(m_frame, TIP_SUMMARY); summary && m) {
      FramePoint s = {};
      // The tip has no size of its own: it offers the available space to the summary and takes
      // over the result, and OnArrange then lets the summary fill it.
      FrameMeasure(&s, summary, FramePoint{m->availWidth, m->availHeight});
      m->size[0] = s.x;
      m->size[1] = s.y;
    }
  }
};

class CTemplatesWait : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t* p = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
    // Expects two words: a real template type and a kind below WAIT_TYPES, so 0 is the only kind
    // accepted. A bad value is logged, and the overlay is created all the same.
    if (!p || p[0] >= ACCOUNT_TEMPLATE_TYPES || p[1] >= WAIT_TYPES)
      LogMsg(2, "Templates: a loading overlay of an unknown kind");
  }
};

}  // namespace

int TemplatesListEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      // The icon list is shared by all template entries: loaded once for the class and released at
      // class shutdown. The pointer is cleared there so that this assertion holds if the class is
      // set up again.
      ASSERTMSG(!s_templateIcons, "!s_templateIcons");
      s_templateIcons = LoadIcons();
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_templateIcons)
        HandleRelease(s_templateIcons);
      s_templateIcons = nullptr;
      break;
    default:
      // The header's parameter holds the instance. It is empty outside the instance's lifetime,
      // and such messages go straight to UiCtlInstanceProc, which also creates the instance.
      if (hdr->param && *hdr->param) {
        CTemplatesListTemplate* e = static_cast<CTemplatesListTemplate*>(UiCtlInstanceGet(hdr));
        if (hdr->msgId == UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN) {
          e->Overwritten((uint32_t)(uintptr_t)data);
          return 1;
        }
        if (hdr->msgId == CHAR_UI_SECONDARY_BITS) {
          // Here data is a real pointer, and its first word is the agent id; the overwritten
          // message above carries the id in the pointer value itself.
          if (data)
            e->SecondaryChanged(static_cast<const uint32_t*>(data)[0]);
          return 1;
        }
        bool handled = false;
        const int r = EntryMessage(e, hdr, data, result, &handled);
        if (handled)
          return r;
      }
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesListTemplate>);
}

int TemplatesListDirProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ASSERTMSG(!s_dirIcons, "!s_dirIcons");
      s_dirIcons = LoadIcons();
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_dirIcons)
        HandleRelease(s_dirIcons);
      s_dirIcons = nullptr;
      break;
    default:
      if (hdr->param && *hdr->param) {
        bool handled = false;
        const int r = EntryMessage(static_cast<CTemplatesListDir*>(UiCtlInstanceGet(hdr)), hdr, data, result, &handled);
        if (handled)
          return r;
      }
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesListDir>);
}

int TemplatesListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CTemplatesList* pane = static_cast<CTemplatesList*>(UiCtlInstanceGet(hdr));
    // Some messages carry a number in data and others a pointer. The word is meaningful only for
    // the target, type and store messages; path and selection use data as a pointer.
    const uint32_t word = (uint32_t)(uintptr_t)data;
    switch (hdr->msgId) {
      case TEMPLATES_LIST_MSG_GET_PATH:
        pane->GetPath(static_cast<wchar_t*>(data));
        return 1;
      case TEMPLATES_LIST_MSG_GET_SELECT:
        if (data)
          *static_cast<TemplatesListSelection*>(data) = pane->Selection();
        return 1;
      case TEMPLATES_LIST_MSG_OPEN:
        pane->OpenSelected();
        return 1;
      case TEMPLATES_LIST_MSG_REFRESH:
        pane->Refresh();
        return 1;
      case TEMPLATES_LIST_MSG_SELECT:
        pane->Select(static_cast<const TemplatesListSelection*>(data));
        return 1;
      case TEMPLATES_LIST_MSG_TARGET:
        pane->SetTarget(word);
        return 1;
      case TEMPLATES_LIST_MSG_TYPE:
        pane->SetType(word);
        return 1;
      case UI_MSG_ACCOUNT_TEMPLATE_ADDED:
        pane->Added(word);
        return 1;
      case UI_MSG_ACCOUNT_TEMPLATE_REMOVED:
        pane->Removed(word);
        return 1;
      case UI_MSG_ACCOUNT_TEMPLATE_LOADED:
        pane->Loaded(word);
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesList>);
}

int TemplatesTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Names UiCtlTipProc as the base of this frame class. The query is answered here and doesn't
  // reach the instance code; the overlay below does the same.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesTip>);
}

int TemplatesWaitProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesWait>);
}
