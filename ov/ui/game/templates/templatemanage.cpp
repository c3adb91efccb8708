// The template manage window ("TempltManage"): both stores in two tab pages
// (skills and equipment) to walk their folders, delete templates (one
// chat-log line, no confirmation) and rename them in a small dialog. A new
// name is relative to the folder shown; a folder and a name that do not fit
// together are refused with the failure line, nothing renamed.
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatesbrowse.h"
#include "ov/ui/game/templates/templateswnd.h"

namespace {
using namespace templateswnd;

// Three frames are nested here: the window holds a page control, each page holds its buttons and
// the list pane, and the rename dialog is a child of the page that opened it. Requests travel
// upward as notifications. The dialog asks its page for the folder and type by passing buffers to
// fill, and a page's close click reaches the window wrapped by the page control. The page keeps no
// copy of the selection and asks the list pane at each use. The dialog keeps the template id it
// was created with, so a later selection does not redirect a rename.
enum : int32_t {
  WND_PAGES = 0,
  PAGE_CLOSE = 0,
  PAGE_DELETE = 1,
  PAGE_OPEN = 2,
  PAGE_RESCAN = 3,
  PAGE_RENAME = 4,
  PAGE_LIST = 5,
  PAGE_DIALOG = 6,
  DLG_CANCEL = 0,
  DLG_RENAME = 1,
  DLG_EDIT = 2,
  DLG_PROMPT = 3,
};
// Several notification codes share the value 6, and the list pane's own "changed" is 6 as well. A
// handler therefore has to look at the child code before the notification id.
enum : uint32_t {
  TEXT_SKILLS = 54206,
  TEXT_EQUIP = 54205,
  TEXT_CLOSE = 40,
  TEXT_DELETE = 54202,
  TEXT_FOLDER = 59775,
  TEXT_UP = 27,
  TEXT_RESCAN = 59046,
  TEXT_RENAME = 63266,
  TEXT_PROMPT = 63267,
  TEXT_RENAME_TITLE = 63268,
  TEXT_RENAMED = 63269,
  TEXT_NOT_RENAMED = 63270,
  TEXT_DELETED = 54102,
  TEXT_NOT_DELETED_FILE = 54100,
  TEXT_NOT_DELETED = 54101,
  TEXT_CANCEL = 24,
  NOTIFY_CLICK = 6,
  NOTIFY_CLOSE = 6,
  DLG_NOTIFY_PATH = 6,  // data: wchar_t[260]
  DLG_NOTIFY_TYPE = 7,  // data: uint32_t*
  DLG_LOOK = 65,
  MIN_WIDTH = 370,
  MIN_HEIGHT = 200,
};
constexpr float kGap = 4, kWidth = 420, kHeight = 360;

// ---- the rename dialog

class CTemplatesRename : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_templateId = create ? (uint32_t)create->createParam : 0;
    const FrameId f = m_frame;
    FrameCreate(f, 0x20300, DLG_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    // Starts disabled because the edit starts empty; the edit's first change notification settles
    // it.
    if (const FrameId rename = FrameCreate(f, 0x20300, DLG_RENAME, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RENAME), nullptr))
      FrameEnable(rename, false);
    if (const FrameId edit = FrameCreate(f, 0x20300, DLG_EDIT, UiCtlEditProc, 0, nullptr)) {
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, Ptr(TEMPLATES_PATH_CHARS), nullptr);
      FrameSetFocus(edit);
    }
    FrameCreate(f, 0x300, DLG_PROMPT, CtlTextProc, (uintptr_t)TextEncode(TEXT_PROMPT), nullptr);
    FrameSubclass(f, UiCtlDlgProc, DLG_LOOK);
    const std::wstring name = m_templateId ? AccountCliTemplateGetName(m_templateId) : L"";
    FrameSetTitle(f, TextEncodeF(TEXT_RENAME_TITLE, TEXT_PARAM_STR1, name.c_str(), 0));
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == DLG_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
      // Judged again at each change, so clearing the edit disables the button once more.
      Enable(m_frame, DLG_RENAME, !EditText(m_frame, DLG_EDIT, TEMPLATES_PATH_CHARS).empty());
      return;
    }
    if (n->notifyId != NOTIFY_CLICK)
      return;
    if (n->childCode == DLG_CANCEL) {
      FrameDestroy(m_frame);
    } else if (n->childCode == DLG_RENAME) {
      // The dialog closes after a refused rename too; the outcome is told by the posted line
      // alone.
      Rename();
      if (FrameIsValid(m_frame))
        FrameDestroy(m_frame);
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (m) {
      m->size[0] = 300;
      m->size[1] = Layout(300, false);
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (a)
      Layout(a->clientWidth, true);
  }

 private:
  // One routine serves measuring and arranging, so both agree. The edit and then the prompt are
  // stacked after the button row, and the sum includes a gap after the last one. With a row of 24,
  // an edit of 20 and a prompt of 30, the edit sits at 28, the prompt at 52, and the result is 86.
  float Layout(float width, bool place) {
    const float row = ButtonRow(m_frame, {DLG_CANCEL}, {DLG_RENAME}, width, place);
    float y = row + kGap;
    for (int32_t code : {DLG_EDIT, DLG_PROMPT}) {
      const FrameId c = FrameGetChild(m_frame, code);
      if (!c)
        continue;
      FramePoint s = {};
      // The width is fixed and the height practically unlimited, so the control can ask for all
      // the height it needs.
      FrameMeasure(&s, c, FramePoint{width, 1e6f});
      if (place)
        FrameSetRectOrigin(c, FramePoint{0, y}, FramePoint{width, s.y});
      y += s.y + kGap;
    }
    return y;
  }
  void Rename() {
    const std::wstring name = EditText(m_frame, DLG_EDIT, TEMPLATES_PATH_CHARS);
    if (name.empty() || !m_templateId) {
      LogMsg(2, "Templates: nothing to rename");
      return;
    }
    wchar_t path[TEMPLATES_PATH_CHARS] = {};
    // The page fills the buffer before this call returns. An unanswered request leaves it empty,
    // which is then taken as the root folder "\".
    FrameNotify(m_frame, DLG_NOTIFY_PATH, 0, path);
    path[TEMPLATES_PATH_CHARS - 1] = 0;
    if (!path[0])
      path[0] = L'\\';
    // Starts as the out-of-range value, so a missing answer is noticed below and the text falls
    // back to type 0.
    uint32_t type = ACCOUNT_TEMPLATE_TYPES;
    FrameNotify(m_frame, DLG_NOTIFY_TYPE, 0, &type);
    // Read before the rename, because the message has to show the name the template had.
    const std::wstring oldName = AccountCliTemplateGetName(m_templateId);
    // Left unset until the join succeeds. A failed join sets the error, and the failure text does
    // not use this buffer.
    wchar_t relative[TEMPLATES_PATH_CHARS];
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!TemplatesPathJoin(path, name.c_str(), relative))
      error = ACCOUNT_TEMPLATE_ERROR_INVALID_NAME;
    else
      AccountCliTemplateRename(m_templateId, relative, &error);
    const std::wstring typeText = TemplatesTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, type < ACCOUNT_TEMPLATE_TYPES ? type : 0);
    if (error == ACCOUNT_TEMPLATE_ERROR_NONE)
      Post(TextEncodeF(TEXT_RENAMED, TEXT_PARAM_SEG1, typeText.c_str(), TEXT_PARAM_STR1 + 1, oldName.c_str(),
                       TEXT_PARAM_STR1 + 2, relative, 0));
    else
      Post(TextEncodeF(TEXT_NOT_RENAMED, TEXT_PARAM_SEG1, typeText.c_str(), TEXT_PARAM_STR1 + 1, oldName.c_str(), 0));
  }

  uint32_t m_templateId = 0;
};

// ---- a page

class CTemplatesManagePage : public CUiCtlInstance {
 public:
  // The creation parameter is the template type itself, handed over by the page control from the
  // page item.
  void OnCreate(FrameCreateRecord* create) override {
    m_type = create ? (uint32_t)create->createParam : 0;
    const FrameId f = m_frame;
    FrameCreate(f, 0x20100, PAGE_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
    if (const FrameId del = FrameCreate(f, 0x20100, PAGE_DELETE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_DELETE), nullptr))
      FrameEnable(del, false);
    if (const FrameId open = FrameCreate(f, 0x20100, PAGE_OPEN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_FOLDER), nullptr))
      FrameShow(open, false);
    FrameCreate(f, 0x20100, PAGE_RESCAN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RESCAN), nullptr);
    if (const FrameId rename = FrameCreate(f, 0x20100, PAGE_RENAME, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RENAME), nullptr))
      FrameEnable(rename, false);
    if (const FrameId list = FrameCreate(f, 0, PAGE_LIST, TemplatesListProc, 0, nullptr))
      FrameSendMessage(list, TEMPLATES_LIST_MSG_TYPE, Ptr(m_type), nullptr);
    // Comes last, since it reads the list's selection and switches the buttons created above.
    Update();
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    // A local copy, so that the validity check after a deletion does not need the instance, which
    // may have gone with its frame.
    const FrameId frame = m_frame;
    if (n->childCode == PAGE_DIALOG) {
      if (n->notifyId == DLG_NOTIFY_PATH && n->data) {
        // The dialog's buffer is passed straight on to the list pane, which writes the folder
        // shown into it.
        if (const FrameId list = FrameGetChild(frame, PAGE_LIST))
          FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_PATH, n->data, nullptr);
      } else if (n->notifyId == DLG_NOTIFY_TYPE && n->data) {
        *static_cast<uint32_t*>(n->data) = m_type;
      }
      return;
    }
    if (n->childCode == PAGE_LIST) {
      if (n->notifyId == TEMPLATES_LIST_NOTIFY_CHANGED || n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTED)
        Update();
      return;
    }
    if (n->notifyId != NOTIFY_CLICK)
      return;
    switch (n->childCode) {
      case PAGE_CLOSE:
        // The window answers by destroying itself, and this page with it, so no member may be
        // touched afterwards.
        FrameNotify(frame, NOTIFY_CLOSE, 0, nullptr);
        return;
      case PAGE_DELETE:
        Delete();
        if (FrameIsValid(frame))
          Update();
        return;
      case PAGE_OPEN:
        if (ListOpen(frame, FrameGetChild(frame, PAGE_LIST)))
          Update();
        return;
      case PAGE_RESCAN:
        ListRefresh(FrameGetChild(frame, PAGE_LIST));
        return;
      case PAGE_RENAME: {
        const TemplatesListSelection sel = Selection();
        // "Nothing selected" is {0, 1} and passes the first test; the id test stops it.
        if (!sel.isTemplate || !sel.id)
          return;
        // Only one dialog may hold this child code, and an open one still carries the id of an
        // earlier selection.
        if (const FrameId old = FrameGetChild(frame, PAGE_DIALOG))
          FrameDestroy(old);
        if (const FrameId dlg = FrameCreate(frame, 0x30, PAGE_DIALOG, TemplatesRenameProc, sel.id, nullptr))
          FrameBringToFront(dlg);
        FrameInvalidateLayout(frame);
        return;
      }
      default:
        return;
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (!a)
      return;
    const float row = ButtonRow(m_frame, {PAGE_CLOSE, PAGE_DELETE, PAGE_OPEN, PAGE_RENAME}, {PAGE_RESCAN},
                                a->clientWidth, true);
    // Clamped for a page lower than its button row: a height of 20 with a row of 24 gives 0, not
    // -4.
    const float h = a->clientHeight - row > 0 ? a->clientHeight - row : 0;
    if (const FrameId list = FrameGetChild(m_frame, PAGE_LIST))
      FrameSetRectOrigin(list, FramePoint{0, row}, FramePoint{a->clientWidth, h});
    if (const FrameId dlg = FrameGetChild(m_frame, PAGE_DIALOG)) {
      FramePoint s = {};
      FrameMeasure(&s, dlg, FramePoint{a->clientWidth, a->clientHeight});
      // Centred: a dialog 300 wide in a page 400 wide starts at x 50.
      FrameSetRectOrigin(dlg, FramePoint{(a->clientWidth - s.x) / 2, (a->clientHeight - s.y) / 2}, s);
    }
  }

 private:
  TemplatesListSelection Selection() const {
    const TemplatesListSelection sel = ListSelection(FrameGetChild(m_frame, PAGE_LIST));
    return sel;
  }
  // Delete and the folder button take turns, so one of them is hidden at a time. {12, 1} shows
  // Delete enabled, {0, 1} shows it disabled, {12, 0} shows the folder button as "open", and {0,
  // 0}, the ".." entry, shows it as "up".
  void Update() {
    const TemplatesListSelection sel = Selection();
    if (sel.isTemplate) {
      Show(m_frame, PAGE_DELETE, true);
      Show(m_frame, PAGE_OPEN, false);
      Enable(m_frame, PAGE_DELETE, sel.id != 0);
      Enable(m_frame, PAGE_RENAME, true);
    } else {
      SetCaption(m_frame, PAGE_OPEN, sel.id ? TEXT_FOLDER : TEXT_UP);
      Show(m_frame, PAGE_OPEN, true);
      Show(m_frame, PAGE_DELETE, false);
      Enable(m_frame, PAGE_RENAME, false);
    }
    FrameInvalidateLayout(m_frame);
  }
  void Delete() {
    const TemplatesListSelection sel = Selection();
    if (!sel.isTemplate || !sel.id) {
      LogMsg(2, "Templates: no template selected to delete");
      return;
    }
    // Name, store and type are fetched first, because the id stands for nothing once the template
    // is deleted.
    const std::wstring name = AccountCliTemplateGetName(sel.id);
    const uint32_t store = AccountCliTemplateGetStore(sel.id), type = AccountCliTemplateGetType(sel.id);
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE;
    const bool deleted = AccountCliTemplateDelete(sel.id, &error);
    const uint32_t text = deleted ? TEXT_DELETED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_NOT_DELETED_FILE : TEXT_NOT_DELETED;
    const std::wstring typeText = TemplatesTypeText(store, type);
    Post(TextEncodeF(text, TEXT_PARAM_SEG1, typeText.c_str(), TEXT_PARAM_STR1 + 1, name.c_str(), 0));
  }

  uint32_t m_type = 0;
};

// ---- the window

class CTempltManage : public CUiCtlInstance {
 public:
  // Unlike a page's, this creation parameter is a pointer to the type. A null pointer or the count
  // value means no preference and opens the skills silently; a larger value does the same but is
  // logged.
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t* p = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
    uint32_t initial = p ? *p : ACCOUNT_TEMPLATE_TYPES;
    if (initial == ACCOUNT_TEMPLATE_TYPES)
      initial = ACCOUNT_TEMPLATE_TYPE_SKILL;
    if (initial >= ACCOUNT_TEMPLATE_TYPES) {
      LogMsg(2, "Templates: a manage window of template type %u opens the skills", initial);
      initial = ACCOUNT_TEMPLATE_TYPE_SKILL;
    }
    if (const FrameId pages = FrameCreate(m_frame, 0x80, WND_PAGES, UiCtlPageProc, 0, nullptr)) {
      const CtlPageItem skills = {TextEncode(TEXT_SKILLS), 0, 0, TemplatesManagePageProc, ACCOUNT_TEMPLATE_TYPE_SKILL};
      FrameSendMessage(pages, CTL_PAGE_MSG_ADD_PAGE, (void*)&skills, nullptr);
      const CtlPageItem equip = {TextEncode(TEXT_EQUIP), 0, 1, TemplatesManagePageProc, ACCOUNT_TEMPLATE_TYPE_EQUIP};
      FrameSendMessage(pages, CTL_PAGE_MSG_ADD_PAGE, (void*)&equip, nullptr);
      // The type doubles as the page number: skills are added with 0 and equipment with 1, so the
      // two numberings have to stay in step.
      FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, Ptr(initial), nullptr);
    }
    FrameSetMinSize(m_frame, MIN_WIDTH, MIN_HEIGHT);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->childCode != WND_PAGES || n->notifyId != CTL_PAGE_NOTIFY_PAGE || !n->data)
      return;
    // The page control wraps a page's notification in its own, so the page's code is read from the
    // payload.
    if (static_cast<const CtlPageNotify*>(n->data)->notifyId == NOTIFY_CLOSE)
      FrameDestroy(m_frame);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (m) {
      m->size[0] = kWidth;
      m->size[1] = kHeight;
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (const FrameId pages = FrameGetChild(m_frame, WND_PAGES); pages && a)
      FrameSetRectOrigin(pages, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
};

}  // namespace

// The three procs lie outside the unnamed namespace so that other files can link to them. Each
// passes its messages on with the function that makes an instance of its class.
int TemplatesRenameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesRename>);
}

int TemplatesManagePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTemplatesManagePage>);
}

int GmTempltManageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTempltManage>);
}
