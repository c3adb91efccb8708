// The template save window ("TempltSaveSkill", "TempltSaveEquip"): stores
// an agent's current build, or a template handed over by the code window,
// under a name in a folder of the store. Typing a name finds a template or
// (ending with a backslash) a folder of that name; saving overwrites a
// template of the same name without asking, posts one chat-log line and
// closes the window. A hero's equipment is saved only once the server sent
// it; a folder and a name that do not fit together are refused.
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charhero.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatesbrowse.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/templateswnd.h"

namespace {
using namespace templateswnd;

// These codes are both the keys for FrameGetChild and the childCode of incoming notifications.
// OnCreate makes no frame for CHILD_NOTE, so Layout treats the note as optional.
enum : int32_t {
  CHILD_CLOSE = 0,
  CHILD_OPEN = 1,
  CHILD_SAVE = 2,
  CHILD_RESCAN = 3,
  CHILD_NAME = 4,
  CHILD_LIST = 5,
  CHILD_SUMMARY = 6,
  CHILD_NOTE = 7,
  CHILD_LABEL = 8,
};
// The TEXT_ values are text ids; LABEL_COLOR and NOTIFY_CLICK merely share the enum. The unsigned
// base type is needed because 0xFFFFEAB8 does not fit a signed 32-bit integer.
enum : uint32_t {
  TEXT_CLOSE = 24,
  TEXT_FOLDER = 59775,
  TEXT_UP = 27,
  TEXT_SAVE = 50492,
  TEXT_RESCAN = 59046,
  TEXT_NAME = 50801,
  TEXT_SAVED = 50529,
  TEXT_NOT_WRITTEN = 54103,
  TEXT_NOT_SAVED = 54104,
  TEXT_HERO_LEFT = 55528,
  TEXT_TITLE_SKILLS = 58904,
  TEXT_TITLE_EQUIP = 58903,
  TEXT_NO_TITLE = 3,
  LABEL_COLOR = 0xFFFFEAB8,
  NOTIFY_CLICK = 6,
};
// kListMin is the least height Layout reserves for the list; OnMeasure adds kListExtra on top, so
// the preferred size gives the list 240.
constexpr float kListMin = 120, kLabelGap = 5, kWidth = 420, kListExtra = 120;

// Holds one build and the controls to name and file it. m_haveData is the gate: it turns true in
// OnCreate for skills or a handed-over record, or later in EquipmentArrived, and until then Save
// stays disabled. A change of name, selection or data ends in UpdateButtons and UpdateSummary,
// which derive the display from the current state. The list owns the folder path and the
// selection; both are asked for afresh whenever needed.
class CTempltSave : public CUiCtlInstance {
 public:
  // Takes its data from one of two sources: a nonzero sourceAgent is read live, a zero one means
  // the record itself follows in the create parameter. The record is copied into the window, so
  // later steps do not depend on the parameter.
  void OnCreate(FrameCreateRecord* create) override {
    const TemplatesSaveOpen* p = create ? reinterpret_cast<const TemplatesSaveOpen*>(create->createParam) : nullptr;
    // A refused parameter still yields a complete window: m_type keeps its skill default,
    // m_haveData stays false and Save cannot be enabled.
    if (!p || p->templateType >= ACCOUNT_TEMPLATE_TYPES) {
      LogMsg(2, "Templates: a save window without its type refused");
    } else {
      m_type = p->templateType;
      m_source = p->sourceAgent;
      if (m_source) {
        // The name is copied because HeroLeft still has to show it after the agent is gone.
        // Without a name the title is built with an empty one.
        if (const wchar_t* coded = CharCliGetCharacterName(m_source))
          m_sourceName = coded;
        else
          LogMsg(1, "Templates: agent %u has no name yet", m_source);
        // Equipment is only requested here; m_haveData stays false until EquipmentArrived can read
        // it.
        if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
          // The agent's equipment record comes with a UI message.
          if (const uint32_t inventory = GmItemGetAgentBag(m_source))
            ItemCliRequestEquipSpec(inventory);
          else
            LogMsg(1, "Templates: agent %u has no inventory to read equipment from", m_source);
        } else {
          // Skills are read at once and kept as a snapshot, so a hero who leaves afterwards does
          // not stop the save.
          TemplatesSkillsFromAgent(m_source, &m_skill);
          m_haveData = true;
        }
      } else {
        // The record follows the two words only when handed over.
        if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
          memcpy(&m_equip, p->record, sizeof(m_equip));
        else
          memcpy(&m_skill, p->record, sizeof(m_skill));
        m_haveData = true;
      }
    }
    const FrameId f = m_frame;
    FrameCreate(f, 0x20100, CHILD_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
    FrameCreate(f, 0x20100, CHILD_OPEN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_FOLDER), nullptr);
    FrameCreate(f, 0x20100, CHILD_SAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SAVE), nullptr);
    FrameCreate(f, 0x20100, CHILD_RESCAN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RESCAN), nullptr);
    // The edit is limited to the same number of characters as the path buffers; whether folder and
    // name fit together is decided only by TemplatesPathJoin in Save.
    if (const FrameId edit = FrameCreate(f, 0x20100, CHILD_NAME, UiCtlEditProc, 0, nullptr))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, Ptr(TEMPLATES_PATH_CHARS), nullptr);
    if (const FrameId list = FrameCreate(f, 0, CHILD_LIST, TemplatesListProc, 0, nullptr))
      FrameSendMessage(list, TEMPLATES_LIST_MSG_TYPE, Ptr(m_type), nullptr);
    FrameCreate(f, 0x1100, CHILD_SUMMARY, TemplatesSummaryProc, 0, nullptr);
    if (const FrameId label = FrameCreate(f, 0x100, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_NAME), nullptr)) {
      const uint32_t color = LABEL_COLOR;
      CtlTextSetColor(label, &color);
    }
    // Both updates read the name edit and the list's selection, so they come after the children
    // have been created.
    UpdateButtons();
    UpdateSummary();
    FrameRegisterMessage(f, CHAR_UI_HERO_DEACTIVATED);
    FrameRegisterMessage(f, UI_MSG_ITEM_EQUIP_SPEC);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, CHAR_UI_HERO_DEACTIVATED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_EQUIP_SPEC);
  }
  // Routes by child first: the edit and the list have their own notification ids, and only what
  // remains is treated as a button, where nothing but NOTIFY_CLICK counts.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    // The handle is copied so that FrameIsValid can be asked after a nested call without reading a
    // member of a window that may be gone.
    const FrameId frame = m_frame;
    if (n->childCode == CHILD_NAME) {
      if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        FindAsYouType();
      } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
        // UpdateButtons shows either Save or Open, so Enter presses the one on display: with a
        // folder selected it opens that folder instead of saving.
        const FrameId save = FrameGetChild(frame, CHILD_SAVE);
        Press(frame, save && FrameIsShown(save) ? CHILD_SAVE : CHILD_OPEN);
      } else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
        FrameSetFocus(0);
      }
      return;
    }
    if (n->childCode == CHILD_LIST) {
      switch (n->notifyId) {
        case TEMPLATES_LIST_NOTIFY_CHANGED:
          UpdateButtons();
          UpdateSummary();
          return;
        case TEMPLATES_LIST_NOTIFY_ACTIVATED:
          Press(frame, CHILD_SAVE);
          return;
        case TEMPLATES_LIST_NOTIFY_SELECTED: {
          const TemplatesListSelection* sel = static_cast<const TemplatesListSelection*>(n->data);
          // A selection made by typing keeps the typed name.
          if (sel && !m_settingName) {
            // Picking a template copies its name into the edit, ready to overwrite; picking a
            // folder clears the edit. An id of 0, such as the entry leading up, leaves the typed
            // name alone.
            if (sel->isTemplate && sel->id)
              SetName(AccountCliTemplateGetName(sel->id));
            else if (!sel->isTemplate && sel->id)
              SetName(L"");
          }
          if (FrameIsValid(frame)) {
            UpdateButtons();
            UpdateSummary();
          }
          return;
        }
        default:
          return;
      }
    }
    if (n->notifyId != NOTIFY_CLICK)
      return;
    switch (n->childCode) {
      case CHILD_CLOSE:
        FrameDestroy(frame);
        return;
      case CHILD_OPEN:
        if (ListOpen(frame, FrameGetChild(frame, CHILD_LIST)))
          UpdateButtons();
        return;
      case CHILD_SAVE:
        // Save leaves the window open itself; closing is done here whatever the outcome, provided
        // the frame still exists.
        Save();
        if (FrameIsValid(frame))
          FrameDestroy(frame);
        return;
      case CHILD_RESCAN:
        ListRefresh(FrameGetChild(frame, CHILD_LIST));
        return;
      default:
        return;
    }
  }
  // Clears m_source first, so an equipment message arriving later is ignored by EquipmentArrived.
  // If the data is already held, nothing visible changes and saving remains possible; otherwise
  // the note explains why it is not.
  void HeroLeft(const CharCliActiveHero* hero) {
    if (!hero || !m_source || hero->agent != m_source)
      return;
    m_source = 0;
    if (m_haveData)
      return;
    Note(m_frame, CHILD_NOTE, TEXT_HERO_LEFT, m_sourceName);
    if (const FrameId list = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(list, TEMPLATES_LIST_MSG_TARGET, nullptr, nullptr);
    UpdateButtons();
    FrameInvalidateLayout(m_frame);
  }
  // The item client names the agent whose equipment record arrived.
  void EquipmentArrived(uint32_t agent) {
    // The message is sent for other agents too, and may repeat; only the first usable record for
    // the awaited agent is taken, so m_equip does not change under the player afterwards.
    if (m_haveData || !m_source || m_type != ACCOUNT_TEMPLATE_TYPE_EQUIP || agent != m_source)
      return;
    // A failed read leaves m_haveData false, so a later message for the same agent can still
    // complete the window.
    if (!EquipFromInventory(GmItemGetAgentBag(m_source), &m_equip))
      return;
    m_haveData = true;
    UpdateButtons();
    UpdateSummary();
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (a)
      Layout(a->clientWidth, a->clientHeight, true);
  }
  // Runs Layout without placing anything. The height passed is 0 because Layout uses it only when
  // placing.
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m)
      return;
    m->size[0] = kWidth;
    m->size[1] = Layout(kWidth, 0, false) + kListExtra;
  }

 private:
  TemplatesListSelection Selection() const {
    const TemplatesListSelection sel = ListSelection(FrameGetChild(m_frame, CHILD_LIST));
    return sel;
  }
  // Returns the folder shown by the list, with its leading backslash. Without a list the result is
  // the root, "\".
  std::wstring Path() const {
    wchar_t path[TEMPLATES_PATH_CHARS] = L"\\";
    if (const FrameId list = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_PATH, path, nullptr);
    // Ends the string within the buffer whatever the list wrote into it.
    path[TEMPLATES_PATH_CHARS - 1] = 0;
    return path;
  }
  std::wstring Name() const { return EditText(m_frame, CHILD_NAME, TEMPLATES_PATH_CHARS); }
  // Sets the name without finding as one types.
  void SetName(const wchar_t* name) {
    // The earlier value is restored rather than false, so a call made while the flag is already
    // set does not end the outer caller's protection.
    const bool setting = m_settingName;
    m_settingName = true;
    SetEditText(m_frame, CHILD_NAME, name);
    m_settingName = setting;
  }
  // Picks between Open and Save. With data and a folder selected, Open is shown, captioned as
  // going up when the id is 0. In every other case Save is shown, enabled only with data and a
  // nonempty name; a window still waiting for equipment therefore shows a disabled Save.
  void UpdateButtons() {
    const TemplatesListSelection sel = Selection();
    const bool folder = m_haveData && !sel.isTemplate;
    if (folder)
      SetCaption(m_frame, CHILD_OPEN, sel.id ? TEXT_FOLDER : TEXT_UP);
    Show(m_frame, CHILD_OPEN, folder);
    Show(m_frame, CHILD_SAVE, !folder);
    Enable(m_frame, CHILD_SAVE, !folder && m_haveData && !Name().empty());
    FrameInvalidateLayout(m_frame);
  }
  void UpdateSummary() {
    const FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY);
    if (!summary)
      return;
    const std::wstring name = Name();
    std::wstring title;
    // A typed name is plain text and goes through Literal, while m_sourceName is already coded and
    // is passed as it is. The temporary from Literal lives until the end of the full expression,
    // long enough for TextEncodeF to read it.
    if (!name.empty())
      title = Literal(name.c_str());
    else if (m_source)
      title = TextEncodeF(m_type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_TITLE_SKILLS : TEXT_TITLE_EQUIP, TEXT_PARAM_SEG1,
                          m_sourceName.empty() ? Literal(L"").c_str() : m_sourceName.c_str(), 0);
    else
      title = TextEncode(TEXT_NO_TITLE);
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TITLE, (void*)title.c_str(), nullptr);
    // Without data the summary is sent a null id instead of the zeroed record, which would
    // otherwise pass for a real build.
    if (!m_haveData)
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_ID, nullptr, nullptr);
    else if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_EQUIP, &m_equip, nullptr);
    else
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SKILLS, &m_skill, nullptr);
    FrameInvalidateLayout(m_frame);
  }
  // Matches the typed text against the folder on display and moves the list's selection to the
  // result. The m_settingName check stops the edit changes made by SetName from starting another
  // search.
  void FindAsYouType() {
    if (m_settingName)
      return;
    const std::wstring name = Name(), path = Path();
    const wchar_t* filter = TemplatesPathFilter(path.c_str());
    std::vector<TemplatesFindDir> dirs;
    std::vector<TemplatesFindTemplate> templates;
    if (m_type < ACCOUNT_TEMPLATE_TYPES) {
      // Each call advances the id through the pointer, starting from 0, until the store has no
      // further entry. The names are borrowed from the store and used only within this search.
      for (uint32_t d = 0; AccountCliTemplateFindDir(m_type, filter, &d);)
        dirs.push_back({d, AccountCliTemplateGetDirName(d)});
      for (uint32_t t = 0; AccountCliTemplateFindInDir(m_type, filter, &t);)
        templates.push_back({t, AccountCliTemplateGetName(t)});
    }
    const TemplatesFound found = TemplatesFind(name.c_str(), dirs, templates);
    if (!found.update)
      return;
    const FrameId frame = m_frame;
    if (const FrameId list = FrameGetChild(frame, CHILD_LIST)) {
      const TemplatesListSelection sel = {found.id, found.isTemplate ? 1u : 0u};
      m_settingName = true;  // the list's selection notification names no template here
      FrameSendMessage(list, TEMPLATES_LIST_MSG_SELECT, (void*)&sel, nullptr);
      m_settingName = false;
    }
    // Selecting an entry runs the list's notification handler before returning, so the frame is
    // checked before members are used again.
    if (!FrameIsValid(frame))
      return;
    if (found.clearName)
      SetName(L"");
    UpdateButtons();
    UpdateSummary();
  }
  // Settles the final name, joins it to the folder, stores the record matching m_type and posts
  // the result. It relies on m_haveData, since both records start out zeroed.
  void Save() {
    std::wstring name = Name();
    const std::wstring path = Path();
    // The template found by typing is overwritten under its own name (the
    // store tells names apart by case, the disk does not).
    const TemplatesListSelection sel = Selection();
    // With "Fire" selected and "fire" typed, the name becomes "Fire", so the existing entry is
    // replaced instead of a second one being added.
    if (sel.isTemplate && sel.id && !StrCmpI(AccountCliTemplateGetName(sel.id), name.c_str()))
      name = AccountCliTemplateGetName(sel.id);
    if (name.empty() || !m_haveData) {
      LogMsg(2, "Templates: nothing to save");
      return;
    }
    const std::wstring type = TemplatesTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, m_type);
    wchar_t relative[TEMPLATES_PATH_CHARS];
    // Preset so that a failed join, which never reaches the store, is reported as not saved; only
    // ACCOUNT_TEMPLATE_ERROR_FILE selects the text for a failed write.
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_INVALID_NAME;
    bool saved = false;
    if (TemplatesPathJoin(path.c_str(), name.c_str(), relative)) {
      saved = m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP
                  ? AccountCliTemplateSaveEquip(ACCOUNT_TEMPLATE_STORE_LOCAL, relative, m_equip, &error)
                  : AccountCliTemplateSaveSkills(ACCOUNT_TEMPLATE_STORE_LOCAL, relative, m_skill, &error);
    }
    const uint32_t text = saved ? TEXT_SAVED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_NOT_WRITTEN : TEXT_NOT_SAVED;
    // The name as the player sees it: the folder shown and the typed name.
    const std::wstring shown = std::wstring(TemplatesPathFilter(path.c_str())) + name;
    Post(TextEncodeF(text, TEXT_PARAM_SEG1, type.c_str(), TEXT_PARAM_STR1 + 1, shown.c_str(), 0));
  }
  // Stacks button row, name row, summary and list, and returns the least height needed. Measuring
  // and placing share this one pass so that both arrive at the same positions; frames are moved
  // only if place is true.
  float Layout(float width, float height, bool place) {
    const float row = ButtonRow(m_frame, {CHILD_CLOSE, CHILD_OPEN, CHILD_SAVE}, {CHILD_RESCAN}, width, place);
    float y = row + 2;
    FramePoint l = {}, e = {};
    const FrameId label = FrameGetChild(m_frame, CHILD_LABEL), edit = FrameGetChild(m_frame, CHILD_NAME);
    if (label)
      FrameMeasureUnbounded(&l, label);
    // The edit gets what the label leaves: at width 420 and a label 60 wide that is 420 - 60 - 5 =
    // 355. A window narrower than the label gives 0, not a negative width.
    const float editWidth = width - l.x - kLabelGap > 0 ? width - l.x - kLabelGap : 0;
    if (edit)
      FrameMeasure(&e, edit, FramePoint{editWidth, 1e6f});
    const float nameRow = e.y > l.y ? e.y : l.y;
    if (place) {
      if (label)
        FrameSetRectOrigin(label, FramePoint{0, y}, FramePoint{l.x, nameRow});
      if (edit)
        FrameSetRectOrigin(edit, FramePoint{l.x + kLabelGap, y}, FramePoint{editWidth, nameRow});
    }
    y += nameRow;
    if (const FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY)) {
      FramePoint s = {};
      FrameMeasure(&s, summary, FramePoint{width, 1e6f});
      if (place)
        FrameSetRectOrigin(summary, FramePoint{0, y}, FramePoint{width, s.y});
      y += s.y;
    }
    y += 7;
    if (place) {
      // The list takes all remaining height. The note starts at the same y, over the list's area,
      // and so adds nothing to the returned height.
      const float h = height - y > 0 ? height - y : 0;
      if (const FrameId list = FrameGetChild(m_frame, CHILD_LIST))
        FrameSetRectOrigin(list, FramePoint{0, y}, FramePoint{width, h});
      if (const FrameId note = FrameGetChild(m_frame, CHILD_NOTE)) {
        FramePoint s = {};
        FrameMeasure(&s, note, FramePoint{width, 1e6f});
        FrameSetRectOrigin(note, FramePoint{0, y}, FramePoint{width, s.y});
      }
      // Adding 0.5 before the cast rounds to the nearest whole number: y = 80.6 gives 201, where
      // plain truncation would give 200.
      FrameSetMinSize(m_frame, 0, (int32_t)(y + kListMin + 0.5f));
    }
    return y + kListMin;
  }

  uint32_t m_type = ACCOUNT_TEMPLATE_TYPE_SKILL;
  // Agent the build is read from; 0 for a handed-over template and again once the hero has left.
  uint32_t m_source = 0;
  std::wstring m_sourceName;
  bool m_haveData = false;
  // True while the code itself changes the edit or the selection, so that the two do not keep
  // updating each other.
  bool m_settingName = false;
  // Only the record matching m_type is filled; the other stays zeroed.
  AccountTemplateDataEquip m_equip = {};
  AccountTemplateDataSkill m_skill = {};
};

}  // namespace

// The two registered messages go straight to the window object, and only once the instance pointer
// is set. All others, creation included, go to UiCtlInstanceProc, which is given the factory for
// CTempltSave.
int GmTempltSaveProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CTempltSave* w = static_cast<CTempltSave*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == CHAR_UI_HERO_DEACTIVATED) {
      w->HeroLeft(static_cast<const CharCliActiveHero*>(data));
      return 1;
    }
    if (hdr->msgId == UI_MSG_ITEM_EQUIP_SPEC) {
      if (data)
        w->EquipmentArrived(*static_cast<const uint32_t*>(data));
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTempltSave>);
}
