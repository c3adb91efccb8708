// The template code window ("TempltCodeSkill", "TempltCodeEquip"): a
// template as its text code, for an agent's current build or a code from
// elsewhere (a chat link, a summary's code button). The player pastes or
// types codes, applies the template, opens the save window with it or puts
// a link to it into the chat input. The code is untrusted: it is decoded on
// every change and an invalid one disables apply, save and link.
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/templateswnd.h"

namespace {

// Runs a window that holds one template record, skills or equipment, beside its text code.
// OnCreate fills the record from an agent or puts a given code into the edit box, and ShowCode and
// Parse convert in the two directions, record to text and text to record. Parse runs again on each
// edit and on a party lock message, then EnableButtons and UpdateSummary bring the buttons and the
// summary pane into line. Equipment of an agent is requested first and arrives later through
// OnEquipmentRecord. The state lives in one heap CodeWnd, hung on the frame's param from the
// create message to the destroy message.
enum : int32_t {
  CHILD_CLOSE = 0,
  CHILD_APPLY = 1,
  CHILD_SAVE = 2,
  CHILD_LINK = 3,
  CHILD_CODE = 4,
  CHILD_NAME = 5,
  CHILD_SUMMARY = 6,
  CHILD_CODE_LABEL = 8,
  CHILD_NAME_LABEL = 9,
};
enum : uint32_t {
  TEXT_CLOSE = 24,
  TEXT_APPLY = 50491,
  TEXT_SAVE = 50492,
  TEXT_LINK = 59954,
  TEXT_CODE_LABEL = 59956,
  TEXT_NAME_LABEL = 50801,
  TEXT_NAME_EQUIP = 59955,
  TEXT_NAME_SKILLS = 44160,
  TEXT_TITLE_SKILLS = 58904,
  TEXT_TITLE_EQUIP = 58903,
  TEXT_LITERAL = 8,
  // Tags the decode request made in ShowCode, so that the FRAME_MSG_DECODED_TEXT handler can pick
  // out its own answer.
  NAME_SLOT = 5,
  BUTTON_STYLE = 0x20300,
  CODE_EDIT_STYLE = 0x300,
  NAME_EDIT_STYLE = 0x20300,
  SUMMARY_STYLE = 0x300,
  NOTIFY_CLICK = 6,
  // A code is far shorter; more is cut (and so invalid).
  CODE_CHARS = 1024,
};
constexpr float kEditWidth = 300, kLabelGap = 4, kRowGap = 16, kButtonWidth = 100, kButtonGap = 8;

// Holds both record kinds side by side; type says which one counts, and the other stays at its
// zeroed default.
struct CodeWnd {
  FrameId frame;
  AccountTemplateDataEquip equip = {};
  AccountTemplateDataSkill skill = {};
  std::wstring sourceName;  // coded; empty for an agent not named yet
  // Zero means the code came from elsewhere and there is no agent to read from or to name in the
  // title.
  uint32_t source = 0;
  // True while the record chosen by type matches a decoded code or an agent's build. While it is
  // false the summary is cleared and ShowCode does nothing.
  bool haveData = false;
  uint32_t type = ACCOUNT_TEMPLATE_TYPE_SKILL;
};

CodeWnd* Of(const FrameMsgHdr* hdr) { return reinterpret_cast<CodeWnd*>(*hdr->param); }

// The result goes in as a TEXT_PARAM_SEG1 argument, which takes coded text here, so a missing name
// becomes an encoded empty literal instead of a bare empty string. The pointer may lead into
// w->sourceName, so use it before that string changes.
const wchar_t* SourceName(const CodeWnd* w) {
  return w->sourceName.empty() ? TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"", 0) : w->sourceName.c_str();
}

// The buffer has one character more than the capacity told to the edit control, and that last one
// is forced to zero, so wcslen stops inside the buffer however much was written. With no such
// child the zero-filled buffer gives an empty string.
std::wstring EditText(const CodeWnd* w, int32_t code, uint32_t capacity) {
  std::wstring text(capacity + 1, L'\0');
  if (const FrameId edit = FrameGetChild(w->frame, code))
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, reinterpret_cast<void*>(uintptr_t(capacity)), &text[0]);
  text[capacity] = 0;
  text.resize(wcslen(text.c_str()));
  return text;
}

void SetEditText(const CodeWnd* w, int32_t code, const wchar_t* text) {
  if (const FrameId edit = FrameGetChild(w->frame, code))
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)(text ? text : L""), nullptr);
}

void Enable(const CodeWnd* w, int32_t code, bool enable) {
  if (const FrameId child = FrameGetChild(w->frame, code))
    FrameEnable(child, enable);
}

// Encodes the record that type selects. The stored form matters for skills alone and is asked for
// when making a chat link; the code box shows the skills as the window holds them.
bool MakeCode(const CodeWnd* w, bool storedForm, CArray<wchar_t>* code) {
  if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
    return AcctTemplateEquipToCode(w->equip, code);
  // Works on a copy, because the conversion below rewrites each skill and the window's own record
  // must stay as it is for apply, save and the summary.
  AccountTemplateDataSkill skill = w->skill;
  if (storedForm)
    for (uint32_t& s : skill.skill)
      s = TemplatesSkillStoredForm(s);
  return AcctTemplateSkillsToCode(skill, code);
}

// Apply is judged against the controlled agent, not against the source whose build is shown. Save
// needs just a valid record, and link needs a name as well. With valid false the records are not
// read, so Parse may call this before it clears them.
void EnableButtons(const CodeWnd* w, bool valid) {
  const uint32_t controlled = CharCliAgentGetControlled();
  bool apply = false;
  if (valid) {
    // The party's enter lock is tested here for skills only; equipment depends on
    // TemplatesEquipmentCanApply alone.
    apply = w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP
                ? TemplatesEquipmentCanApply(controlled, w->equip, nullptr, nullptr)
                : TemplatesSkillsCanApply(controlled, w->skill, nullptr) && !PartyCliIsEnterLocked();
  }
  Enable(w, CHILD_APPLY, apply);
  Enable(w, CHILD_SAVE, valid);
  // Two characters of capacity are enough, as the only question is whether the name is empty.
  Enable(w, CHILD_LINK, valid && !EditText(w, CHILD_NAME, 2).empty());
}

// Sends the title first and then one content message: a null id to clear the pane, or the record
// that type selects. The title is built only for an agent's build; for a code from elsewhere
// OnCreate sends the given name instead.
void UpdateSummary(const CodeWnd* w) {
  const FrameId summary = FrameGetChild(w->frame, CHILD_SUMMARY);
  if (!summary)
    return;
  if (w->source) {
    const std::wstring title =
        TextEncodeF(w->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_TITLE_SKILLS : TEXT_TITLE_EQUIP, TEXT_PARAM_SEG1,
                    SourceName(w), 0);
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TITLE, (void*)title.c_str(), nullptr);
  }
  if (!w->haveData)
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_ID, nullptr, nullptr);
  else if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SKILLS, (void*)&w->skill, nullptr);
  else
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_EQUIP, (void*)&w->equip, nullptr);
  FrameInvalidate(w->frame);
  // New content can change the summary's height, which Layout measures, so the window's size has
  // to be worked out again and not just its picture.
  FrameInvalidateSize(w->frame);
}

// The way from record to text. It leaves the summary alone, so its callers follow it with
// UpdateSummary. For an agent's equipment the first call, from OnCreate, returns at once because
// the record has not come yet.
void ShowCode(CodeWnd* w) {
  if (!w->haveData)
    return;
  CArray<wchar_t> code;
  if (!MakeCode(w, false, &code)) {
    LogMsg(1, "Templates: agent %u's build makes no code", w->source);
    code.Clear();
  }
  // After a failed encode the array is empty, and this zero turns it into a proper empty string
  // for the edit box.
  code.Add(L'\0');
  SetEditText(w, CHILD_CODE, code.Ptr());
  // Proposes a name just for the controlled agent's own build. The text comes back later as
  // FRAME_MSG_DECODED_TEXT. For a hero's build the name box starts empty, so link stays disabled
  // until the player types a name.
  if (w->source && w->source == CharCliAgentGetControlled())
    FrameDecodeText(w->frame,
                    TextEncodeF(w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? TEXT_NAME_EQUIP : TEXT_NAME_SKILLS,
                                TEXT_PARAM_SEG1, SourceName(w), 0),
                    NAME_SLOT);
  EnableButtons(w, true);
}

// The way from text to record. It also serves changes that leave the code alone: a typed name
// alters the link button, and a party lock alters apply, both through EnableButtons.
void Parse(CodeWnd* w) {
  const std::wstring text = EditText(w, CHILD_CODE, CODE_CHARS);
  uint32_t error = 0;
  const bool valid = w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? AcctTemplateEquipFromCode(text.c_str(), &w->equip, &error)
                                                            : AcctTemplateSkillsFromCode(text.c_str(), &w->skill, &error);
  EnableButtons(w, valid);
  if (!valid) {
    // A failed decode may have written part of a record, so both are zeroed before anything can
    // read them.
    w->skill = {};
    w->equip = {};
  }
  // An invalid code leaves the summary empty.
  w->haveData = valid;
  UpdateSummary(w);
}

// The item client names the agent whose equipment record arrived.
void OnEquipmentRecord(CodeWnd* w, uint32_t agent) {
  // A record is taken just while the window still lacks data, so a later one does not replace a
  // build already shown. Records of other agents, skill windows and windows without a source are
  // passed over.
  if (w->haveData || !w->source || w->type != ACCOUNT_TEMPLATE_TYPE_EQUIP || agent != w->source)
    return;
  // Read into a local first, so that a failed read leaves the window's record untouched.
  AccountTemplateDataEquip equip;
  if (!templateswnd::EquipFromInventory(GmItemGetAgentBag(w->source), &equip))
    return;
  w->equip = equip;
  w->haveData = true;
  ShowCode(w);
  UpdateSummary(w);
}

void OnButton(CodeWnd* w, int32_t code) {
  switch (code) {
    case CHILD_CLOSE:
      // Destroying the frame leads to FRAME_MSG_DESTROY, which deletes w, so nothing here may use
      // w afterwards.
      FrameDestroy(w->frame);
      return;
    case CHILD_APPLY: {
      const uint32_t controlled = CharCliAgentGetControlled();
      if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        TemplatesEquipmentApply(controlled, w->equip);
      else
        TemplatesSkillsApply(controlled, w->skill);
      return;
    }
    case CHILD_SAVE: {
      // The save window gets the record as raw bytes, with the type telling which struct they
      // hold. The message points to a local, so it is valid just for the length of the broadcast.
      TemplatesSaveOpen open = {w->type, 0, {}};
      if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        memcpy(open.record, &w->equip, sizeof(w->equip));
      else
        memcpy(open.record, &w->skill, sizeof(w->skill));
      FrameBroadcastMessage(UI_MSG_TEMPLATE_SAVE_OPEN, &open, nullptr);
      return;
    }
    case CHILD_LINK: {
      CArray<wchar_t> code;
      if (!MakeCode(w, true, &code) || !code.Count()) {
        LogMsg(1, "Templates: the template makes no code to link");
        return;
      }
      const std::wstring name = EditText(w, CHILD_NAME, ACCOUNT_TEMPLATE_NAME_CHARS);
      CArray<wchar_t> link;
      TemplatesLinkText(name.c_str(), code.Ptr(), &link);
      FrameBroadcastMessage(UI_MSG_CHAT_INSERT_TEXT, link.Ptr(), nullptr);
      return;
    }
    default:
      return;
  }
}

// Creates the children before filling them, since SetEditText, Enable and UpdateSummary look them
// up by code and skip those that are missing. A missing or refused parameter still gives a window,
// with the defaults of skill type and no source.
void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  CodeWnd* w = new CodeWnd;
  w->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(w);
  const UiMsgTemplateCode* param =
      create ? reinterpret_cast<const UiMsgTemplateCode*>(create->createParam) : nullptr;
  const wchar_t* code = nullptr;
  const wchar_t* name = nullptr;
  if (!param) {
    LogMsg(2, "Templates: a code window without its template");
  } else if (param->templateType >= ACCOUNT_TEMPLATE_TYPES) {
    LogMsg(2, "Templates: a code window of template type %u refused", param->templateType);
  } else {
    w->type = param->templateType;
    w->source = param->sourceAgent;
    code = param->code;
    name = param->name;
  }
  if (w->source) {
    // A hero just added may have no name yet: the window goes on without.
    if (const wchar_t* coded = CharCliGetCharacterName(w->source))
      w->sourceName = coded;
    else
      LogMsg(1, "Templates: agent %u has no name yet", w->source);
  }
  const FrameId frame = w->frame;
  FrameCreate(frame, BUTTON_STYLE, CHILD_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
  FrameCreate(frame, BUTTON_STYLE, CHILD_APPLY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_APPLY), nullptr);
  FrameCreate(frame, BUTTON_STYLE, CHILD_SAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SAVE), nullptr);
  FrameCreate(frame, BUTTON_STYLE, CHILD_LINK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LINK), nullptr);
  // The limit is set before any text goes in and equals the capacity Parse reads with, so both
  // ends cut at the same length.
  if (const FrameId edit = FrameCreate(frame, CODE_EDIT_STYLE, CHILD_CODE, UiCtlEditProc, 0, nullptr))
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, reinterpret_cast<void*>(uintptr_t(CODE_CHARS)), nullptr);
  if (const FrameId edit = FrameCreate(frame, NAME_EDIT_STYLE, CHILD_NAME, UiCtlEditProc, 0, nullptr))
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS,
                     reinterpret_cast<void*>(uintptr_t(ACCOUNT_TEMPLATE_NAME_CHARS)), nullptr);
  const FrameId summary = FrameCreate(frame, SUMMARY_STYLE, CHILD_SUMMARY, TemplatesSummaryProc, 0, nullptr);
  FrameCreate(frame, BUTTON_STYLE, CHILD_CODE_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_CODE_LABEL), nullptr);
  FrameCreate(frame, BUTTON_STYLE, CHILD_NAME_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_NAME_LABEL), nullptr);
  if (summary)
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TARGET, reinterpret_cast<void*>(uintptr_t(w->source)), nullptr);
  // An agent's build runs from record to code; a given code runs the other way, through Parse.
  if (w->source) {
    if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
      // The agent's equipment record comes with a UI message.
      if (const uint32_t inventory = GmItemGetAgentBag(w->source))
        ItemCliRequestEquipSpec(inventory);
      else
        LogMsg(1, "Templates: agent %u has no inventory to read equipment from", w->source);
    } else {
      TemplatesSkillsFromAgent(w->source, &w->skill);
      w->haveData = true;
    }
    ShowCode(w);
  } else {
    if (summary)
      FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_NAME, (void*)(name ? name : L""), nullptr);
    SetEditText(w, CHILD_NAME, name);
    SetEditText(w, CHILD_CODE, code);
    Parse(w);
  }
  // ShowCode does not touch the summary, so this call fills it for an agent's skills and sets the
  // title while equipment is still awaited.
  UpdateSummary(w);
  FrameRegisterMessage(frame, UI_MSG_ITEM_EQUIP_SPEC);
  FrameRegisterMessage(frame, UI_MSG_PARTY_LOCK);
}

// Stacks summary, name row, code row and buttons from the top edge downward and returns the height
// used. Measuring and arranging share it, so both agree. With a summary of 200, edits of 24 and
// buttons of 28 the height is 200 + 40 + 40 + 16 + 28 = 324.
float Layout(const CodeWnd* w, float width, float height, bool place, float* outWidth) {
  float top = height, used = 0, widest = 0;
  const FrameId summary = FrameGetChild(w->frame, CHILD_SUMMARY);
  if (summary) {
    FramePoint s = {};
    FrameMeasure(&s, summary, FramePoint{width, 1e6f});
    // Rectangles are given by their lower edge, with y growing upward, hence top minus height. In
    // a height of 500 a summary of 200 starts at 300, and after the gap of 16 a name edit of 24
    // starts at 260.
    if (place)
      FrameSetRectOrigin(summary, FramePoint{0, top - s.y}, FramePoint{width, s.y});
    widest = s.x;
    top -= s.y;
    used += s.y;
  }
  static const int32_t kRows[2][2] = {{CHILD_NAME_LABEL, CHILD_NAME}, {CHILD_CODE_LABEL, CHILD_CODE}};
  for (const auto& rowCodes : kRows) {
    const FrameId label = FrameGetChild(w->frame, rowCodes[0]), edit = FrameGetChild(w->frame, rowCodes[1]);
    FramePoint l = {}, e = {};
    if (label)
      FrameMeasureUnbounded(&l, label);
    if (edit)
      FrameMeasure(&e, edit, FramePoint{kEditWidth, 1e6f});
    top -= kRowGap;
    used += kRowGap;
    if (place) {
      // The label takes the edit's height, not its own, so that both fill the same row.
      if (label)
        FrameSetRectOrigin(label, FramePoint{0, top - e.y}, FramePoint{l.x, e.y});
      if (edit)
        FrameSetRectOrigin(edit, FramePoint{l.x + kLabelGap, top - e.y}, FramePoint{kEditWidth, e.y});
    }
    const float rowWidth = l.x + kLabelGap + kEditWidth;
    widest = rowWidth > widest ? rowWidth : widest;
    top -= e.y;
    used += e.y;
  }
  float x = 0, buttons = 0;
  top -= kRowGap;
  used += kRowGap;
  for (int32_t code : {CHILD_CLOSE, CHILD_SAVE, CHILD_APPLY, CHILD_LINK}) {
    const FrameId button = FrameGetChild(w->frame, code);
    if (!button)
      continue;
    FramePoint b = {};
    FrameMeasureUnbounded(&b, button);
    // Short captions are widened to the minimum and long ones keep their width. Four minimum
    // buttons take 4 * 108 - 8 = 424.
    const float bw = b.x > kButtonWidth ? b.x : kButtonWidth;
    if (place)
      FrameSetRectOrigin(button, FramePoint{x, top - b.y}, FramePoint{bw, b.y});
    x += bw + kButtonGap;
    buttons = b.y > buttons ? b.y : buttons;
  }
  // Takes off the gap added after the last button. With no buttons this is -8, which cannot win
  // against the rows' width of at least 304.
  widest = x - kButtonGap > widest ? x - kButtonGap : widest;
  used += buttons;
  if (outWidth)
    *outWidth = widest;
  return used;
}

}  // namespace

int GmTempltCodeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_EQUIP_SPEC);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_PARTY_LOCK);
      // The zeroed param after this makes any later message to the frame take the path for a
      // window without state.
      delete Of(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  // Create and destroy are dealt with above because they set and clear the param; from here on a
  // window state is required.
  CodeWnd* w = hdr->param ? Of(hdr) : nullptr;
  if (!w)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if ((n->childCode == CHILD_CODE || n->childCode == CHILD_NAME) && n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
        Parse(w);
      else if (n->childCode <= CHILD_LINK && n->notifyId == NOTIFY_CLICK)
        OnButton(w, n->childCode);
      return 1;
    }
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* d = static_cast<const FrameDecodedText*>(data);
      if (d && d->slot == NAME_SLOT && d->text) {
        SetEditText(w, CHILD_NAME, d->text);
        // The link button was judged while the name was still being decoded, so it is judged again
        // now that the box has text.
        EnableButtons(w, w->haveData);
      }
      return 1;
    }
    case UI_MSG_ITEM_EQUIP_SPEC:
      if (data)
        OnEquipmentRecord(w, *static_cast<const uint32_t*>(data));
      return 1;
    case UI_MSG_PARTY_LOCK:
      Parse(w);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Layout(w, a->clientWidth, a->clientHeight, true, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The next proc goes first, so that the sizes written below are the ones that stand.
      FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      float width = 0;
      m->size[1] = Layout(w, m->availWidth, m->availHeight, false, &width);
      m->size[0] = width;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
