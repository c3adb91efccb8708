// The template load window ("TempltLoadSkill", "TempltLoadEquip"): the
// player picks a stored template in the list pane and applies it to the
// controlled character or a hero. Load is enabled only for a template that
// can be read and applied to the target; loading posts one chat-log line
// and closes the window whatever the outcome. When the target hero leaves
// the party the window stays with a red note and can no longer load.
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charhero.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/templateswnd.h"
#include "ov/ui/uitip.h"

namespace {
using namespace templateswnd;

// Runs a window in which the player picks a stored template and applies it to one target agent.
// Selection changes in the list pane arrive at OnChildNotify, which has Update decide between the
// Load and Open buttons and sends the picked template's id to the summary pane. Load reads the
// template again by id, applies it, posts the outcome and destroys the window. The target is
// shared by all of these steps, and once HeroLeft sets it to zero Load can no longer be enabled.
// GmTempltLoadProc takes the hero and party lock messages itself and leaves the rest to the
// instance base.
enum : int32_t { CHILD_CLOSE = 0, CHILD_LOAD = 1, CHILD_OPEN = 2, CHILD_RESCAN = 3, CHILD_LIST = 4, CHILD_SUMMARY = 5, CHILD_NOTE = 6 };
enum : uint32_t {
  TEXT_CLOSE = 24,
  TEXT_LOAD = 50491,
  TEXT_FOLDER = 59775,
  TEXT_UP = 27,
  TEXT_RESCAN = 59046,
  TEXT_LOADED = 50524,
  TEXT_INVALID = 54096,
  TEXT_UNREADABLE = 54097,
  TEXT_FAILED = 54098,
  TEXT_HERO_LEFT = 54099,
  NOTIFY_CLICK = 6,
};
// kListMin is the list height that MinHeight reserves, and kListExtra is what the preferred size
// adds on top of it.
constexpr float kListMin = 120, kWidth = 420, kListExtra = 120;

// Keeps the type and target fixed at creation, except that the target drops to zero when its hero
// leaves. The selection is not stored here: Update and Load each ask the list for it.
class CTempltLoad : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter is two 32-bit values, the template type and then the target agent. If
    // either is unusable the children are still made, but the target stays zero and Load stays
    // disabled.
    const uint32_t* p = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
    if (!p || p[0] >= ACCOUNT_TEMPLATE_TYPES || !p[1]) {
      // Only the game view opens the window; nothing to load for.
      LogMsg(2, "Templates: a load window without its type and target refused");
    } else {
      m_type = p[0];
      m_target = p[1];
      if (const wchar_t* coded = CharCliGetCharacterName(m_target))
        m_targetName = coded;
      else
        LogMsg(1, "Templates: agent %u has no name yet", m_target);
    }
    const FrameId f = m_frame;
    FrameCreate(f, 0x20100, CHILD_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
    FrameCreate(f, 0x20100, CHILD_LOAD, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LOAD), nullptr);
    FrameCreate(f, 0x20100, CHILD_OPEN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_FOLDER), nullptr);
    FrameCreate(f, 0x20100, CHILD_RESCAN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RESCAN), nullptr);
    const uint32_t summaryStyle = 0x100 | TEMPLATES_SUMMARY_STYLE_CODE_BUTTON;
    if (const FrameId summary = FrameCreate(f, summaryStyle, CHILD_SUMMARY, TemplatesSummaryProc, 0, nullptr))
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TARGET, Ptr(m_target), nullptr);
    if (const FrameId list = FrameCreate(f, 0, CHILD_LIST, TemplatesListProc, 0, nullptr)) {
      FrameSendMessage(list, TEMPLATES_LIST_MSG_TARGET, Ptr(m_target), nullptr);
      if (m_type < ACCOUNT_TEMPLATE_TYPES)
        FrameSendMessage(list, TEMPLATES_LIST_MSG_TYPE, Ptr(m_type), nullptr);
    }
    FrameRegisterMessage(f, CHAR_UI_HERO_DEACTIVATED);
    FrameRegisterMessage(f, UI_MSG_PARTY_LOCK);
    // Comes after the children exist, because it reads the list's selection and sets the state of
    // the buttons.
    Update();
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, CHAR_UI_HERO_DEACTIVATED);
    FrameUnregisterMessage(m_frame, UI_MSG_PARTY_LOCK);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == CHILD_LIST) {
      switch (n->notifyId) {
        // After a change in the list the template shown may no longer be the picked one, so the
        // summary is cleared with id 0.
        case TEMPLATES_LIST_NOTIFY_CHANGED:
          Update();
          Summary(0);
          return;
        case TEMPLATES_LIST_NOTIFY_ACTIVATED:
          // Activating an entry goes by way of the Load button instead of calling Load directly,
          // which keeps one path for both.
          Press(m_frame, CHILD_LOAD);
          return;
        case TEMPLATES_LIST_NOTIFY_SELECTED: {
          const TemplatesListSelection* sel = static_cast<const TemplatesListSelection*>(n->data);
          Update();
          // A folder has no summary to show, so picking one leaves the pane as it is.
          if (sel && sel->isTemplate)
            Summary(sel->id);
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
        // Return straight after this, since the window that this object serves is being destroyed.
        FrameDestroy(m_frame);
        return;
      case CHILD_LOAD:
        Load();
        return;
      case CHILD_OPEN:
        // Opening a folder or going up changes what is selected, so the buttons are worked out
        // again when it succeeds.
        if (ListOpen(m_frame, FrameGetChild(m_frame, CHILD_LIST)))
          Update();
        return;
      case CHILD_RESCAN:
        ListRefresh(FrameGetChild(m_frame, CHILD_LIST));
        return;
      default:
        return;
    }
  }
  // Acts once at most: the target is zero afterwards, and the first test then turns further
  // messages away. Heroes other than the target are ignored.
  void HeroLeft(const CharCliActiveHero* hero) {
    if (!hero || !m_target || hero->agent != m_target)
      return;
    // Cleared before Update, which then finds no target and disables Load. The name is kept, as
    // the note below needs it.
    m_target = 0;
    Note(m_frame, CHILD_NOTE, TEXT_HERO_LEFT, m_targetName);
    if (const FrameId list = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(list, TEMPLATES_LIST_MSG_TARGET, nullptr, nullptr);
    if (const FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY))
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TARGET, nullptr, nullptr);
    Update();
  }
  // Works out the buttons from the list's current selection. It can be called at any time after
  // creation, and is called again when the party lock changes, because that alters the answer for
  // skills.
  void Update() {
    const TemplatesListSelection sel = ListSelection(FrameGetChild(m_frame, CHILD_LIST));
    if (!sel.isTemplate) {
      // Without a template selected, Open takes Load's place. A nonzero id is a folder to enter;
      // id 0 stands for going up.
      SetCaption(m_frame, CHILD_OPEN, sel.id ? TEXT_FOLDER : TEXT_UP);
      Show(m_frame, CHILD_OPEN, true);
      Show(m_frame, CHILD_LOAD, false);
      Enable(m_frame, CHILD_LOAD, false);
      FrameInvalidateLayout(m_frame);
      return;
    }
    Show(m_frame, CHILD_OPEN, false);
    Show(m_frame, CHILD_LOAD, true);
    // Load stays disabled, with no reason given, when there is no id, no target or the template
    // cannot be read.
    bool can = false;
    const wchar_t* why = nullptr;
    if (sel.id && m_target) {
      uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE, flags = 0;
      if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        AccountTemplateDataEquip equip;
        uint32_t profession = TEMPLATES_PROFESSION_ANY;
        if (AccountCliTemplateGetEquip(sel.id, &equip, &error)) {
          can = TemplatesEquipmentCanApply(m_target, equip, &flags, &profession);
          // The profession filled in by the check goes into the reason text; equipment has no
          // second one to pass, hence the 0.
          if (!can)
            why = TemplatesCanApplyErrorText(m_target, flags, profession, 0);
        }
      } else {
        AccountTemplateDataSkill skill;
        if (AccountCliTemplateGetSkills(sel.id, &skill, &error)) {
          can = TemplatesSkillsCanApply(m_target, skill, &flags) && !PartyCliIsEnterLocked();
          // Tests the flags and not the result, because the party lock can refuse a template that
          // has no flags of its own. In that case can is false, why stays null and the tip is
          // cleared.
          if (flags)
            why = TemplatesCanApplyErrorText(m_target, flags, skill.profPrimary, skill.profSecondary);
        }
      }
    }
    Enable(m_frame, CHILD_LOAD, can);
    if (const FrameId load = FrameGetChild(m_frame, CHILD_LOAD)) {
      if (why)
        FrameSetTip(load, 0, UiTipTextProc, why, TextCodedLength(why) * sizeof(wchar_t));
      else
        FrameClearTip(load);
    }
    // Load and Open were just swapped or left as they are, so the button row has to be laid out
    // again.
    FrameInvalidateLayout(m_frame);
  }
  // Builds upward from the bottom edge: buttons, summary, then the list in what remains. With a
  // height of 400, a row of 30 and a summary of 60, y goes from 31 to 94 and the list gets 306.
  void OnArrange(FrameArrangeRecord* a) override {
    if (!a)
      return;
    const float row = ButtonRow(m_frame, {CHILD_CLOSE, CHILD_LOAD, CHILD_OPEN}, {CHILD_RESCAN}, a->clientWidth, true);
    float y = row + 1;
    if (const FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY)) {
      FramePoint s = {};
      FrameMeasure(&s, summary, FramePoint{a->clientWidth, 1e6f});
      FrameSetRectOrigin(summary, FramePoint{0, y}, FramePoint{a->clientWidth, s.y});
      y += s.y + 3;
    }
    // In a window too low for buttons and summary the list gets height zero instead of a negative
    // one.
    const float h = a->clientHeight - y > 0 ? a->clientHeight - y : 0;
    if (const FrameId list = FrameGetChild(m_frame, CHILD_LIST))
      FrameSetRectOrigin(list, FramePoint{0, y}, FramePoint{a->clientWidth, h});
    // The note starts at the same y as the list and so lies over its lower edge; it takes no space
    // of its own, and MinHeight does not count it.
    if (const FrameId note = FrameGetChild(m_frame, CHILD_NOTE)) {
      FramePoint s = {};
      FrameMeasure(&s, note, FramePoint{a->clientWidth, 1e6f});
      FrameSetRectOrigin(note, FramePoint{0, y}, FramePoint{a->clientWidth, s.y});
    }
    // Set again on each arrange, because the summary's height depends on the width and on the
    // template shown. Adding 0.5 rounds to the nearest whole number, so 213.6 becomes 214.
    FrameSetMinSize(m_frame, 0, (int32_t)(MinHeight(a->clientWidth) + 0.5f));
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m)
      return;
    m->size[0] = kWidth;
    m->size[1] = MinHeight(kWidth) + kListExtra;
  }

 private:
  // Must use the same gaps as OnArrange, 1 above the buttons and 3 above the summary. A row of 30
  // and a summary of 60 give 30 + 1 + 120 + 60 + 3 = 214, and OnMeasure then asks for 334.
  float MinHeight(float width) const {
    float summary = 0;
    if (const FrameId s = FrameGetChild(m_frame, CHILD_SUMMARY)) {
      FramePoint p = {};
      FrameMeasure(&p, s, FramePoint{width, 1e6f});
      summary = p.y;
    }
    return ButtonRow(m_frame, {CHILD_CLOSE, CHILD_LOAD, CHILD_OPEN}, {CHILD_RESCAN}, width, false) + 1 + kListMin +
           summary + 3;
  }
  // An id of 0 empties the pane.
  void Summary(uint32_t templateId) {
    if (const FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY))
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_ID, Ptr(templateId), nullptr);
  }
  // Requires a selected template and a target. Whether the template suits the target was settled
  // by Update through the button's state and is not asked again here.
  void Load() {
    const TemplatesListSelection sel = ListSelection(FrameGetChild(m_frame, CHILD_LIST));
    if (!sel.isTemplate || !sel.id || !m_target) {
      LogMsg(2, "Templates: nothing to load");
      return;
    }
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE;
    bool read = false;
    if (m_type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
      AccountTemplateDataEquip equip;
      // The template is read again by id, as Update's copy was local; it may have become
      // unreadable since, which the outcome text below then reports.
      read = AccountCliTemplateGetEquip(sel.id, &equip, &error);
      if (read)
        TemplatesEquipmentApply(m_target, equip);
    } else {
      AccountTemplateDataSkill skill;
      read = AccountCliTemplateGetSkills(sel.id, &skill, &error);
      if (read)
        TemplatesSkillsApply(m_target, skill);
    }
    // The error code counts only when the read failed. A successful read posts TEXT_LOADED,
    // whatever the apply call did with the template.
    const uint32_t text = read                                            ? TEXT_LOADED
                          : error == ACCOUNT_TEMPLATE_ERROR_INVALID_DATA ? TEXT_INVALID
                          : error == ACCOUNT_TEMPLATE_ERROR_FILE          ? TEXT_UNREADABLE
                                                                          : TEXT_FAILED;
    const std::wstring name = m_targetName.empty() ? Literal(L"") : m_targetName;
    const std::wstring type = TemplatesTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, m_type);
    const std::wstring templateName = AccountCliTemplateGetName(sel.id);
    // Parameters 0 and 1, the target's name and the type, go in as coded segments; parameter 2,
    // the template's name, goes in as a string. The final 0 ends the list.
    Post(TextEncodeF(text, TEXT_PARAM_SEG1, name.c_str(), TEXT_PARAM_SEG1 + 1, type.c_str(), TEXT_PARAM_STR1 + 2,
                     templateName.c_str(), 0));
    // Comes last, because the line above is made from the window's own type and target name.
    FrameDestroy(m_frame);
  }

  uint32_t m_type = ACCOUNT_TEMPLATE_TYPE_SKILL;
  // The agent to apply to; zero when creation was refused or the hero has left.
  uint32_t m_target = 0;
  // Coded text, copied at creation so that the name can still be shown after the hero has left.
  // Empty if the agent had no name yet.
  std::wstring m_targetName;
};

}  // namespace

int GmTempltLoadProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Before the instance exists the param is empty, and the message goes on to UiCtlInstanceProc,
  // which is handed the function that makes the instance.
  if (hdr->param && *hdr->param) {
    CTempltLoad* w = static_cast<CTempltLoad*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == CHAR_UI_HERO_DEACTIVATED) {
      w->HeroLeft(static_cast<const CharCliActiveHero*>(data));
      return 1;
    }
    if (hdr->msgId == UI_MSG_PARTY_LOCK) {
      w->Update();
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTempltLoad>);
}
