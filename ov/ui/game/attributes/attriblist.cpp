// The attribute list: one row per attribute of an agent (the player's
// character or a hero) with its name, rank and the buttons that lower and
// raise it, each with the attribute tooltip. The character client answers a
// request at once (UI messages 0x1000002E and 0x10000030) before the server
// confirms; the rows follow those messages.
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attribint.h"
#include "ov/ui/game/attributes/attribrules.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// These are child codes, the numbers FrameGetChild finds a part by. ROW_INC also marks direction:
// the raise button and its arrow recognise themselves by this code. BTN_BUTTON shares the value 0
// with ROW_DEC without a clash, because it is looked up inside the button frame and not in the
// row.
enum : int32_t { ROW_DEC = 0, ROW_INC = 1, ROW_LEVEL = 2, ROW_NAME = 3, BTN_BUTTON = 0 };
enum : uint32_t {
  UI_LEFT    = CHAR_UI_ATTRIB_LEFT,
  UI_POINTS  = CHAR_UI_ATTRIB_POINTS,
  UI_CHANGED = CHAR_UI_ATTRIB_CHANGED,
  UI_REPLACED = ATTRIB_UI_ATTRIBS_REPLACED,
  TEXT_NUMBER = 4,
  TEXT_BREAK  = 2,
  ARROW_ART   = 109042,
  NAME_COLOR  = 0xFFFFEAB8,
  NO_BUILD_CHANGE_FLAG = 0x40000,
};
constexpr float kButton = 32, kLevelWidth = 24;

// Handed over by address as the create parameter. The button and the rank display copy both fields
// out in OnCreate and do not keep the pointer, so the row can pass a local.
struct RowParam {
  uint32_t agent, attrib;
};

// A record of the shown agent's attribute, or none (logged) for an id the
// tables do not have.
const CharCliAttribRecord* Record(uint32_t agent, uint32_t attrib) {
  // CHAR_ATTRIBS itself fails this test. The button and the rank display use it as their attribute
  // when they are created without a parameter, so they get no record.
  if (attrib >= CHAR_ATTRIBS)
    return nullptr;
  return CharCliGetAttrib(agent, attrib);
}
bool OnGameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }
// Off the game map this is false whatever the mission client says.
bool BuildLocked() { return OnGameMap() && !MissionCliAllowsBuildChange(); }
const wchar_t* Number(int32_t v) { return TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, (uint32_t)v, 0); }

// ---------------------------------------------------------------------------
// The attribute tooltip.

class AttribTip : public CUiTipSource {
 public:
  AttribTip(uint32_t agent, uint32_t attrib, uint32_t sections) : m_agent(agent), m_attrib(attrib), m_sections(sections) {}
  // Without a level, lower or raise section the tip is the name and the description. Otherwise
  // AttribTipTexts picks the texts from the record, the points and the lock, and the loop joins
  // them.
  const wchar_t* GetText() override {
    const ConstAttrib*         row = ConstAttribFind(m_attrib);
    const CharCliAttribRecord* r   = Record(m_agent, m_attrib);
    if (!row || !r)
      return TextEncode(1);
    // Kept as a string of its own because more text calls follow before the name is used, once for
    // each text in the loop below.
    const std::wstring name = TextEncode(row->name);
    if (!(m_sections & (ATTRIB_TIP_LEVEL | ATTRIB_TIP_LOWER | ATTRIB_TIP_RAISE))) {
      m_text = name;
      m_text = TextConcat(m_text.c_str(), TEXT_BREAK);
      m_text = TextConcat(m_text.c_str(), row->description);
      return m_text.c_str();
    }
    const AttribTipInput in = {r->baseValue, r->value, r->pointsRefund, r->pointsCost,
                               CharCliGetAttribPointsAvail(m_agent), BuildLocked()};
    m_text.clear();
    // A text that is not appended starts after two breaks, unless it is the first. For texts A, B
    // (appended) and C the result is A, B directly behind it, two breaks, then C.
    for (const AttribTipText& t : AttribTipTexts(m_sections, in)) {
      std::wstring piece;
      if (!t.appended && !m_text.empty()) {
        piece = TextEncode(TEXT_BREAK);
        piece = TextConcat(piece.c_str(), TEXT_BREAK);
      }
      const wchar_t* text = TextEncodeF(t.textId, TEXT_PARAM_NUM1, (uint32_t)t.p1, TEXT_PARAM_NUM1 + 1, (uint32_t)t.p2,
                                        TEXT_PARAM_NUM1 + 2, (uint32_t)t.p3, TEXT_PARAM_SEG1, name.c_str(), 0);
      piece  = piece.empty() ? std::wstring(text) : std::wstring(TextConcatCoded(piece.c_str(), text));
      m_text = m_text.empty() ? piece : std::wstring(TextConcatCoded(m_text.c_str(), piece.c_str()));
    }
    // The pointer leads into m_text, so it holds only until the next GetText or the end of this
    // object.
    return m_text.c_str();
  }
  // A points message names just the agent and touches each of its attribute tips, since the points
  // available go into the text. A change message must also match the attribute.
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    if (hdr->msgId == UI_POINTS)
      return AttribWord(data) == m_agent;
    if (hdr->msgId == UI_CHANGED) {
      const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
      return m && m->agent == m_agent && m->record && m->record->attrib == m_attrib;
    }
    return false;
  }
  // These are the ids IsAffectedBy tests. An id added to one of the two methods belongs in the
  // other as well.
  void GetMessages(CArray<uint32_t>* ids) override {
    *ids->New() = UI_POINTS;
    *ids->New() = UI_CHANGED;
  }

 private:
  uint32_t     m_agent, m_attrib, m_sections;
  std::wstring m_text;
};
// The maker sits in base, ahead of the values. MakeAttribTip casts the pointer it receives to this
// whole struct, so FrameSetTip is given the size of all of it, not of base alone.
struct AttribTipParam {
  UiTipSourceParam base;
  uint32_t         agent, attrib, sections;
};
CUiTipSource* MakeAttribTip(const void* p) {
  const AttribTipParam* a = static_cast<const AttribTipParam*>(p);
  return new AttribTip(a->agent, a->attrib, a->sections);
}

// ---------------------------------------------------------------------------
// The arrow buttons: a button drawing its arrow (image 4 x direction +
// state of the 2 x 4 art) under its caption.

HFrameImageList s_arrows;
// Counts the arrow button frames alive. They share one image list, which exists from the first of
// them to the last.
uint32_t         s_arrowUsers;

void ArrowsAcquire() {
  // The count goes up even when the list could not be created, so ArrowsRelease stays balanced.
  // The drawing code tests s_arrows for that case.
  if (s_arrowUsers++ == 0) {
    wchar_t name[3];
    FileIdToName(ARROW_ART, name);
    // Art of 128 by 64 in cells of 32 by 32 gives 4 columns and 2 rows, 8 images: 0 to 3 for
    // lowering, 4 to 7 for raising.
    s_arrows = FrameImageListCreateFromArt(2, 7, 0, GrDims{32, 32}, GrDims{128, 64}, name, 8);
  }
}
void ArrowsRelease() {
  // The first test keeps the unsigned count from wrapping below 0. Clearing the handle afterwards
  // lets a later ArrowsAcquire start afresh.
  if (s_arrowUsers && --s_arrowUsers == 0 && s_arrows) {
    HandleClose(s_arrows);
    s_arrows = nullptr;
  }
}

// The order of the tests is the priority: disabled (3) wins over pushed (2), pushed over focused
// (1), and 0 is the resting state.
uint32_t ArrowState(FrameId button) {
  if (!FrameIsEnabledRecursive(button))
    return 3;
  uint32_t pushed = 0;
  FrameSendMessage(button, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  if (pushed)
    return 2;
  return FrameGetFocus() == button ? 1 : 0;
}

int AttribArrowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    // The button builds its own content first and the arrow is added to it afterwards. The
    // button's result is what gets returned.
    const int rc = FrameCallNextProc(hdr, data, result);
    const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
    if ((b->layers & 1) && s_arrows) {
      // The button's own code is BTN_BUTTON in both directions, so the direction has to come from
      // its parent, whose code in the row is ROW_DEC or ROW_INC.
      const uint32_t direction = (uint32_t)FrameGetChildCode(FrameGetParent(hdr->frameId)) == ROW_INC ? 1u : 0u;
      const float    x = (b->clientWidth - kButton) / 2, y = (b->clientHeight - kButton) / 2;
      // A pushed raise button draws image 4 * 1 + 2 = 6, a disabled lower button 4 * 0 + 3 = 3.
      FrameAddImageListImage(hdr->frameId, MathRect{x, y, x + kButton, y + kButton}, s_arrows,
                             4 * direction + ArrowState(hdr->frameId), 0, nullptr);
    }
    return rc;
  }
  // Names the standard button as the base, which is where the messages passed on from here get
  // their button behaviour.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class CAttribBtn : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const RowParam* p = reinterpret_cast<const RowParam*>(create->createParam);
    // Without a parameter the attribute becomes CHAR_ATTRIBS, for which Record finds nothing, and
    // Refresh hides the frame.
    m_agent  = p ? p->agent : 0;
    m_attrib = p ? p->attrib : CHAR_ATTRIBS;
    m_raise  = FrameGetChildCode(m_frame) == ROW_INC;
    // Taken before the button exists, so the art is there when the button first builds its
    // content. OnDestroy gives it back.
    ArrowsAcquire();
    FrameCreate(m_frame, 0, BTN_BUTTON, AttribArrowProc, 0, nullptr);
    Refresh();
    const AttribTipParam tip = {{MakeAttribTip}, m_agent, m_attrib,
                                m_raise ? (uint32_t)ATTRIB_TIP_RAISE : (uint32_t)ATTRIB_TIP_LOWER};
    FrameSetTip(m_frame, 0, UiTipSourceProc, &tip, sizeof(tip));
    FrameSetTipParams(m_frame, 10, 5, FramePoint{m_raise ? -46.0f : -13.0f, 0});
    FrameRegisterMessage(m_frame, UI_POINTS);
    FrameRegisterMessage(m_frame, UI_CHANGED);
  }
  void OnDestroy() override { ArrowsRelease(); }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (msg == UI_POINTS && AttribWord(data) == m_agent) {
      Refresh();
    } else if (msg == UI_CHANGED) {
      // The record pointer is tested before its attribute is read. Changes to the agent's other
      // attributes are ignored, as their own buttons handle them.
      const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
      if (m && m->agent == m_agent && m->record && m->record->attrib == m_attrib)
        Refresh();
    }
    return false;
  }
  // Only sends the request. Cost, visibility and enabled state are left alone here and change when
  // Refresh runs on the messages that follow.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != BTN_BUTTON || n->notifyId != CTL_BTN_NOTIFY_CLICK)
      return;
    if (m_raise)
      CharCliAttribRaise(m_agent, m_attrib);
    else
      CharCliAttribLower(m_agent, m_attrib);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId b = FrameGetChild(m_frame, BTN_BUTTON))
      FrameSetRectOrigin(b, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = kButton;
    m->size[1] = kButton;
  }

 private:
  // Brings visibility, number and enabled state in line with the current record. It needs the
  // child button, so OnCreate calls it only after creating that.
  void Refresh() {
    FrameId                    button = FrameGetChild(m_frame, BTN_BUTTON);
    const CharCliAttribRecord* r      = Record(m_agent, m_attrib);
    if (!button)
      return;
    // Hiding is not final: once a record exists, both branches below set the visibility again.
    if (!r) {
      FrameShow(m_frame, false);
      return;
    }
    if (m_raise) {
      // A cost of -1 stands for no raise on offer and hides the whole frame, arrow and number
      // together.
      FrameShow(m_frame, r->pointsCost != -1);
      CtlBtnSetCodedText(button, Number(r->pointsCost));
      // Raising and lowering have different locks on the game map: this mission flag stops raises,
      // while BuildLocked stops lowering.
      const bool noChange = OnGameMap() && (MissionCliGetMissionFlags() & NO_BUILD_CHANGE_FLAG);
      // Having exactly the cost is enough: with 5 points available a cost of 5 is enabled and a
      // cost of 6 is not.
      FrameEnable(button, CharCliGetAttribPointsAvail(m_agent) >= r->pointsCost && !noChange);
    } else {
      // Tests the base value, not the effective one, so a rank that comes only from bonuses offers
      // nothing to lower.
      FrameShow(m_frame, r->baseValue != 0);
      CtlBtnSetCodedText(button, Number(r->pointsRefund));
      FrameEnable(button, !BuildLocked());
    }
    // The arrow image depends on the enabled state, so the content has to be built again after
    // FrameEnable.
    FrameInvalidate(button);
  }

  uint32_t m_agent = 0, m_attrib = 0;
  bool     m_raise = false;
};
int AttribBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAttribBtn>(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The rank display.

class CAttribLevel : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const RowParam* p = reinterpret_cast<const RowParam*>(create->createParam);
    m_agent  = p ? p->agent : 0;
    m_attrib = p ? p->attrib : CHAR_ATTRIBS;
    FrameCreate(m_frame, 0x40, 0, CtlTextProc, 0, nullptr);
    Update();
    const AttribTipParam tip = {{MakeAttribTip}, m_agent, m_attrib, ATTRIB_TIP_LEVEL};
    FrameSetTip(m_frame, 0, UiTipSourceProc, &tip, sizeof(tip));
    FrameSetTipParams(m_frame, 10, 5, FramePoint{-79, 0});
    // The rank does not depend on the points available, so UI_POINTS is not needed here. The tip
    // asks for that message itself.
    FrameRegisterMessage(m_frame, UI_CHANGED);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    // The cast comes before the message is known, but m is read only after the id test has passed.
    // Keep that test first, or another message's data would be read as this struct.
    const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
    if (msg == UI_CHANGED && m && m->agent == m_agent && m->record && m->record->attrib == m_attrib)
      Update();
    return false;
  }
  void OnGetInsets(MathRect* insets) override {
    if (insets)
      *insets = MathRect{0, 0, 0, 0};
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId t = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(t, FramePoint{0, -1}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint s = {0, 0};
    if (FrameId t = FrameGetChild(m_frame, 0))
      FrameMeasureUnbounded(&s, t);
    // Ranks narrower than 24 still take 24, which keeps the column the same from row to row.
    m->size[0] = s.x > kLevelWidth ? s.x : kLevelWidth;
    m->size[1] = s.y;
  }

 private:
  void Update() {
    FrameId                    t = FrameGetChild(m_frame, 0);
    const CharCliAttribRecord* r = Record(m_agent, m_attrib);
    if (!t || !r)
      return;
    // A value below zero is shown as 0, but the colour is chosen from the real one: at -2 the text
    // says 0 and AttribRankColor still gets -2.
    CtlTextSetCodedText(t, Number(r->value < 0 ? 0 : r->value));
    const uint32_t color = AttribRankColor(r->baseValue, r->value);
    CtlTextSetColor(t, &color);
  }
  uint32_t m_agent = 0, m_attrib = 0;
};
int AttribLevelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAttribLevel>(hdr, data, result);
}

// ---------------------------------------------------------------------------
// A row.

class CAttribRow : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const RowParam* p = reinterpret_cast<const RowParam*>(create->createParam);
    // The frame then stays without children. OnArrange and OnMeasure look up each child before
    // using it, so such a row still lays out.
    if (!p || p->attrib >= CHAR_ATTRIBS) {
      LogMsg(2, "Attributes: no row for attribute %u (below %u)", p ? p->attrib : 0u, (uint32_t)CHAR_ATTRIBS);
      return;
    }
    const RowParam param = *p;
    FrameCreate(m_frame, 0, ROW_DEC, AttribBtnProc, (uintptr_t)&param, L"BtnDec");
    FrameCreate(m_frame, 0, ROW_INC, AttribBtnProc, (uintptr_t)&param, L"BtnInc");
    FrameCreate(m_frame, 0, ROW_LEVEL, AttribLevelProc, (uintptr_t)&param, L"Level");
    if (FrameId name = FrameCreate(m_frame, 0x40, ROW_NAME, CtlTextProc, 0, L"Name")) {
      const ConstAttrib* row = ConstAttribFind(param.attrib);
      CtlTextSetCodedText(name, TextEncode(row ? row->name : 1));
      const uint32_t color = NAME_COLOR;
      CtlTextSetColor(name, &color);
      FrameSetMouseFlags(name, 0, ~0u);
      // Sections 0 selects the branch of GetText with the name and description. The buttons and
      // the rank ask for their own sections.
      const AttribTipParam tip = {{MakeAttribTip}, param.agent, param.attrib, 0};
      FrameSetTip(name, 0, UiTipSourceProc, &tip, sizeof(tip));
      FrameSetTipParams(name, 10, 3, FramePoint{0, 0});
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    // From the right: raise, rank, lower; the name fills the rest.
    float x = a->clientWidth;
    // The order of the list is the order from the right edge. In a row 200 wide the raise button
    // starts at 168, a rank of width 24 at 144 and the lower button at 112, which leaves 112 for
    // the name.
    for (int32_t code : {ROW_INC, ROW_LEVEL, ROW_DEC}) {
      FrameId c = FrameGetChild(m_frame, code);
      if (!c)
        continue;
      FramePoint s = {0, 0};
      FrameMeasure(&s, c, FramePoint{a->clientWidth, a->clientHeight});
      // Buttons get 32 whatever they measure and whether or not they are shown, so hiding one does
      // not move its neighbours. A wide rank takes its room from the name.
      const float w = code == ROW_LEVEL ? (s.x > kLevelWidth ? s.x : kLevelWidth) : kButton;
      x -= w;
      FrameSetRectOrigin(c, FramePoint{x, (a->clientHeight - (code == ROW_LEVEL ? s.y : kButton)) / 2},
                         FramePoint{w, code == ROW_LEVEL ? s.y : kButton});
    }
    if (FrameId name = FrameGetChild(m_frame, ROW_NAME)) {
      FramePoint s = {0, 0};
      FrameMeasureUnbounded(&s, name);
      FrameSetRectOrigin(name, FramePoint{0, (a->clientHeight - s.y) / 2}, FramePoint{x > 0 ? x : 0, s.y});
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint s = {0, 0};
    if (FrameId name = FrameGetChild(m_frame, ROW_NAME))
      FrameMeasureUnbounded(&s, name);
    // A name 60 wide asks for 60 + 64 + 24 = 148. The rank counts with its minimum width here,
    // even if its text is wider.
    m->size[0] = s.x + 2 * kButton + kLevelWidth;
    m->size[1] = s.y > kButton ? s.y : kButton;
  }
};
int AttribListItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAttribRow>(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The list.

class CAttribList : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // The result is the inner frame list that takes the item messages. The scrolling view around
    // it is child 0 of this frame.
    m_list = AttribCreateListView(m_frame, !FrameTestStyles(m_frame, ATTRIB_LIST_STYLE_NO_BORDER));
    FrameRegisterMessage(m_frame, UI_LEFT);
    FrameRegisterMessage(m_frame, UI_CHANGED);
    FrameRegisterMessage(m_frame, UI_REPLACED);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    switch (msg) {
      // The agent id travels in the data pointer itself. The same agent again changes nothing;
      // agent 0 empties the list.
      case ATTRIB_LIST_MSG_SET_AGENT: {
        const uint32_t agent = (uint32_t)(uintptr_t)data;
        if (agent != m_agent) {
          m_agent = agent;
          Rebuild();
        }
        return true;
      }
      case UI_LEFT: {
        const CharCliAttribPairMsg* m = static_cast<const CharCliAttribPairMsg*>(data);
        // The message's value is the attribute id, which is also the item's code, so it addresses
        // the row directly.
        if (m_agent && m && m->agent == m_agent && Has(m->value))
          FrameSendMessage(m_list, CTL_FRAMELIST_MSG_DESTROY_ITEM, reinterpret_cast<void*>((intptr_t)m->value), nullptr);
        return false;
      }
      case UI_CHANGED: {
        const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
        // Only a missing row is added here. Existing rows are not touched, since their buttons and
        // rank display receive the same message and update themselves.
        if (m_agent && m && m->agent == m_agent && m->record && !Has(m->record->attrib))
          Add(m->record->attrib);
        return false;
      }
      case UI_REPLACED:
        // The whole set may differ, so the rows are made anew instead of being compared one by
        // one.
        if (m_agent && AttribWord(data) == m_agent)
          Rebuild();
        return false;
      default:
        return false;
    }
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId view = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint s = {0, 0};
    if (m_list)
      FrameMeasure(&s, m_list, FramePoint{m->availWidth, m->availHeight});
    m->size[0] = s.x;
    m->size[1] = s.y;
  }

 private:
  bool Has(uint32_t attrib) const {
    // Starts at 0, so a list that gives no answer counts as not having the row.
    FrameId item = 0;
    if (m_list)
      FrameSendMessage(m_list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((intptr_t)attrib), &item);
    return item != 0;
  }
  void Add(uint32_t attrib) {
    // Attribute ids are the server's: one the tables do not have gets no row.
    if (attrib >= CHAR_ATTRIBS) {
      LogMsg(2, "Attributes: attribute %u of agent %u skipped (below %u)", attrib, m_agent, (uint32_t)CHAR_ATTRIBS);
      return;
    }
    const RowParam param = {m_agent, attrib};
    // The attribute id serves as the item code. Has and the UI_LEFT case find the row by it, so
    // there must be at most one row for each attribute.
    CtlFrameListCreateItem(m_list, 0, (int32_t)attrib, AttribListItemProc, (uintptr_t)&param);
  }
  void Rebuild() {
    if (!m_list)
      return;
    // Clearing comes before the agent test, so that switching to agent 0 removes the old agent's
    // rows.
    FrameSendMessage(m_list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    if (!m_agent)
      return;
    uint32_t index = 0;
    // The index is the enumeration's cursor and is passed back unchanged between calls; a null
    // record ends it.
    for (const CharCliAttribRecord* r = CharCliEnumAttribs(m_agent, &index); r; r = CharCliEnumAttribs(m_agent, &index))
      Add(r->attrib);
  }

  FrameId  m_list  = 0;
  uint32_t m_agent = 0;
};

}  // namespace

int AttribListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAttribList>(hdr, data, result);
}

// Gives another frame the same tooltip. With sections 0 it shows name and description, otherwise
// the requested sections.
void GmTipCharAttribSet(FrameId owner, uint32_t agent, uint32_t attrib, uint32_t sections) {
  const AttribTipParam tip = {{MakeAttribTip}, agent, attrib, sections};
  FrameSetTip(owner, 0, UiTipSourceProc, &tip, sizeof(tip));
}
