// The battle guide "PartyBattle" (GmPartyBattleProc) of guild halls and
// kind-15 outposts: the party battles the party client offers, sorted by
// their kind, each with an icon, a title and a description
// (PtBattleItemProc), the enter button, a name row for battles the party
// names, and the tournament's confirmation. Captions, texts and sort codes
// come from ptsearchrules.cpp. Opened in another kind of outpost the
// window closes itself (logged); a battle whose tournament the mission
// client does not know shows text 3 and cannot be entered.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// Runs the battle list and its enter flow with the state held in frames: the selection lives in
// the list, the typed name in the edit field, and an item's child code is its battle's index.
// Battle records are looked up again by that index when needed. Creation fills the list and
// restores the name and battle type kept in the game context; changes of selection, name or
// offered battles then end in Update, which sets the buttons and the name row. Entering goes
// through PressEnter, which joins at once or, for type 7, first asks in a box. Destroying the edit
// field and the list stores name and type again.
enum : int32_t {
  kChildEnter   = 0,
  kChildCancel  = 1,
  kChildTourn   = 2,
  kChildConfirm = 3,
  kChildEdit    = 4,
  kChildList    = 5,
  kChildLabel   = 6,
};
enum : uint32_t {
  kTextCancel     = 24,
  kTextTournament = 63141,
  kTextYes        = 25,
  kTextNo         = 26,
  kArtIcons       = 265630,  // four 64 x 64 icons on a 128 x 128 sheet
  kMsgAutoTourn   = 0x10000187,
  kTextChars      = 64,
  kNoticeOpen     = 8,
};
constexpr float kButtonWidth = 100;
constexpr float kGap         = 3;

HFrameImageList s_icons;
uint32_t        s_iconUsers;

// Index 0 stands for no battle, so the result of Selected can be passed in unchecked; callers test
// for null.
const PartyBattle* Battle(uint32_t id) { return id ? PartyCliGetBattle(id) : nullptr; }

// Null covers three cases alike: no battle, a battle without a tournament, and a tournament the
// mission client does not know.
const MissionCliTournament* TournamentOf(const PartyBattle* b) {
  return b && b->tournamentId ? MissionCliGetTournament(b->tournamentId) : nullptr;
}

// The coded text of a battle's title or description.
const wchar_t* BattleText(uint32_t text, uint32_t params, const PartyBattle* b, const MissionCliTournament* t) {
  // The name is copied into a terminated buffer because a name of full length need not end in a
  // zero: at most 32 characters are taken and the 33rd place holds the terminator. The battle must
  // not be null here, while the tournament may be; its texts are then encoded without parameters.
  wchar_t name[33];
  uint32_t n = 0;
  for (; n < 32 && b->name[n]; ++n)
    name[n] = b->name[n];
  name[n] = 0;
  switch (params) {
    case PT_BATTLE_PARAMS_NAME: return TextEncodeF(text, TEXT_PARAM_STR1, name, 0);
    case PT_BATTLE_PARAMS_NAME_NUM: return TextEncodeF(text, TEXT_PARAM_STR1, name, TEXT_PARAM_NUM1, b->value, 0);
    case PT_BATTLE_PARAMS_TOURN_NAME:
      return t ? TextEncodeF(text, TEXT_PARAM_SEG1, TextEncode(t->nameText), 0) : TextEncode(text);
    case PT_BATTLE_PARAMS_TOURN_INFO:
      return t ? TextEncodeF(text, TEXT_PARAM_NUM1, t->ticketCount, TEXT_PARAM_SEG1,
                             TextEncode(ConstTournamentGetTicketName(t->ticketType)), TEXT_PARAM_NUM1 + 1, t->value2,
                             0)
               : TextEncode(text);
    default: return TextEncode(text);
  }
}

// ---- the battle item ----
class CBattleItem : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* c) override {
    // The create parameter is the battle's index, the same value Fill gives as the child code.
    m_battle = c ? (uint32_t)c->createParam : 0;
    // The icon sheet is shared by all items: the first one loads it and OnDestroy releases it with
    // the last. With three items the count runs 1, 2, 3 and back to 0, so each creation has to be
    // paired with one destruction.
    if (!s_iconUsers++)
      s_icons = PtLoadArt(kArtIcons, 19, 7, 18, GrDims{64, 64}, GrDims{128, 128}, PT_BATTLE_ICONS);
    const FrameId frame = m_frame;
    const FrameId icon  = FrameCreate(frame, 0x300, 0, CtlImageListProc, 0, nullptr);
    const FrameId sel   = FrameCreate(frame, 0, 1, GmCtlSelectionProc, 0, nullptr);
    const FrameId desc  = FrameCreate(frame, 0x300, 2, CtlTextMlProc, 0, nullptr);
    const FrameId title = FrameCreate(frame, 0x80300, 3, CtlTextMlProc, 0, nullptr);
    // The selection frame covers the whole item, so it goes one layer down to stay behind the icon
    // and the texts.
    if (sel)
      FrameSetLayer(sel, -1);
    // The children give up their mouse flags, so that presses and hovering reach the item itself,
    // which takes them on the line after this loop.
    for (FrameId f : {icon, sel, desc, title})
      if (f)
        FrameSetMouseFlags(f, 0, ~0u);
    FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
    if (title)
      FrameSetTextStyle(title, 8);
    // An item whose battle is unknown stays blank but keeps its children, so the layout methods
    // still work on it.
    const PartyBattle* b = Battle(m_battle);
    if (!b)
      return;
    const MissionCliTournament* t  = TournamentOf(b);
    // Whether the tournament is known goes into the choice of texts, so the rules can name a
    // replacement text instead of one that needs tournament values.
    const PtBattleTexts         tx = PtBattleTextsOf(b->type, MissionCliGetMissionKind(), t != nullptr);
    if (title)
      CtlTextMlSetCodedText(title, BattleText(tx.title, tx.titleParams, b, t));
    if (desc)
      CtlTextMlSetCodedText(desc, BattleText(tx.desc, tx.descParams, b, t));
    if (icon) {
      CtlImageListImage img = {s_icons, tx.icon};
      FrameSendMessage(icon, CTL_IMAGELIST_MSG_SET_IMAGE, &img, nullptr);
    }
  }
  void OnDestroy() override {
    // The count is tested before it is lowered, because an unsigned zero would wrap and the sheet
    // would never be released again.
    if (s_iconUsers && !--s_iconUsers)
      PtReleaseArt(&s_icons);
  }
  // Selected by a press, entered by a double click (7, then 8).
  void OnMouseDown(FrameMouseMsg* m) override { PtSearchItemPressed(m_frame, m); }
  void OnMouseHover(uint32_t entered) override { PtSearchItemHover(m_frame, 1, entered); }
  // Called by PtBattleItemProc when the list selects or deselects the item. The state is shown by
  // child 1 alone; the item keeps no flag of its own.
  void Select(bool on) {
    if (FrameId sel = FrameGetChild(m_frame, 1))
      FrameSendMessage(sel, 71, ptform::Word(on ? 1 : 0), nullptr);
  }
  // Half the font height as a whole number, so that positions built from it stay whole: a height
  // of 14 gives 7.999, cut to 7.
  float Margin() const { return (float)(int)(FrameGetFontHeight(m_frame) / 2 + 0.999f); }
  // Vertical positions count upwards from the bottom edge, so the layout starts at the client
  // height less the margin and subtracts. The column widths must agree with OnMeasure, or the
  // texts would wrap to other heights than those reserved: at width 300 and margin 7 the text
  // starts at 78 and is 215 wide.
  void  OnArrange(FrameArrangeRecord* a) override {
    const float m = Margin();
    if (FrameId sel = FrameGetChild(m_frame, 1))
      FrameSetRectOrigin(sel, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
    const float top  = a->clientHeight - m;
    float       left = m;
    if (FrameId icon = FrameGetChild(m_frame, 0)) {
      FrameSetRectOrigin(icon, FramePoint{m, top - 64}, FramePoint{64, 64});
      left += 64 + m;
    }
    // A very narrow item gets width 0 instead of a negative one.
    const float w  = a->clientWidth - left - m > 0 ? a->clientWidth - left - m : 0;
    float       at = top;
    // Title first, then the description below it; each takes its measured height and a margin, and
    // a missing child takes no room.
    for (int32_t code : {3, 2}) {
      const FrameId f = FrameGetChild(m_frame, code);
      if (!f)
        continue;
      const FramePoint s = ptform::MeasureOf(f, w, 0);
      FrameSetRectOrigin(f, FramePoint{left, at - s.y}, FramePoint{w, s.y});
      at -= s.y + m;
    }
  }
  // The icon, a margin on either side of it and one at the right edge come off the width: 300 - 64
  // - 3 * 7 = 215, as in OnArrange. The height is that of the taller column: texts of 15 and 30
  // with a margin of 7 make 52, less than the icon's 64, so the item is 64 + 14 = 78 high.
  void OnMeasure(FrameMeasureRecord* r) override {
    if (!r->size)
      return;
    const float m    = Margin();
    const float w    = r->availWidth - 64 - 3 * m > 0 ? r->availWidth - 64 - 3 * m : 0;
    const float text = ptform::MeasureOf(FrameGetChild(m_frame, 3), w, 0).y + m +
                       ptform::MeasureOf(FrameGetChild(m_frame, 2), w, 0).y;
    r->size[0] = r->availWidth;
    r->size[1] = 2 * m + (text > 64 ? text : 64);
  }
  uint32_t m_battle = 0;
};

// Battles sorted by sort code; equal codes stay in the order they came.
bool SortsAfter(FrameId a, FrameId b) {
  // The child codes are battle indices, so the list can compare items without reading their
  // contents. A battle that is gone is ranked as type 0. The comparison is strict, so equal codes
  // give false both ways round.
  const PartyBattle* ba = Battle((uint32_t)FrameGetChildCode(a));
  const PartyBattle* bb = Battle((uint32_t)FrameGetChildCode(b));
  return PtBattleSortCodeOf(ba ? ba->type : 0) > PtBattleSortCodeOf(bb ? bb->type : 0);
}

// ---- the window ----
class CBattleGuide : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // Read once and kept: the texts, the name length and the storage of the name all follow this
    // value for as long as the window lives.
    m_kind              = MissionCliGetMissionKind();
    const FrameId frame = m_frame;
    // Here the window stays without children; GmPartyBattleProc destroys the frame once the
    // instance has handled its creation.
    if (!PtBattleKindServedOf(m_kind)) {
      LogMsg(1, "Battle guide: opened in an outpost of kind %u, closed", m_kind);
      return;
    }
    // The enter button starts without a caption, since Update picks one that fits the selection.
    Button(kChildEnter, PT_TEXT_EMPTY);
    Button(kChildCancel, kTextCancel);
    Button(kChildTourn, kTextTournament);
    if (FrameId edit = FrameCreate(frame, 0x2C100, kChildEdit, UiCtlEditProc, 0, nullptr))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, ptform::Word(PtBattleNameCharsOf(m_kind) + 1), nullptr);
    const CtlViewChildParam page = {0x20000, CtlFrameListSelProc, 0};
    if (FrameId view = FrameCreate(frame, 0x20000, kChildList, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page),
                                   nullptr)) {
      FrameSubclass(view, UiCtlPanelBorderProc, 0);
      // The sort function is set before Fill adds the first item, so that the items are placed by
      // it from the start.
      if (FrameId list = ptform::ViewPage(view))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(&SortsAfter), nullptr);
    }
    if (FrameId label = FrameCreate(frame, 0x100, kChildLabel, CtlTextProc, 0, nullptr))
      CtlTextSetCodedText(label, TextEncode(PtBattleNameLabelOf(m_kind)));
    // Creating children runs other procedures, so the frame is checked again before the work goes
    // on.
    if (!FrameIsValid(frame))
      return;
    // The list has to be filled before the kept battle can be selected further down.
    Fill();
    if (GmContext* ctx = GmContextGet()) {
      CArray<uint16_t>& name = Storage(ctx);
      if (name.Count()) {
        CArray<wchar_t> text;
        for (uint16_t c : name)
          text.Add((wchar_t)c);
        // StoreName keeps the characters without a terminator, so one is added before the text
        // goes to the edit field.
        text.Add(0);
        if (FrameId edit = FrameGetChild(frame, kChildEdit))
          FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, text.Ptr(), nullptr);
      }
      uint32_t index = 0;
      // The context remembers a battle's type, not its index, so the first listed battle of that
      // type is selected. If none is offered, the window opens without a restored selection.
      while (const PartyBattle* b = PartyCliEnumBattles(&index))
        if (PtBattleListedOf(b->type) && b->type == ctx->partyBattleKind) {
          if (FrameId list = List())
            CtlFrameListSelectItem(list, (int32_t)b->index);
          break;
        }
    }
    if (!FrameIsValid(frame))
      return;
    FrameSetTitle(frame, TextEncode(PtBattleTitleOf(m_kind)));
    Update();
    // Registered last, so that changes of the battles start to arrive when the children exist and
    // the first Update is done. The early returns above leave the frame unregistered.
    FrameRegisterMessage(frame, UI_MSG_PARTY_BATTLES);
  }

  // Closing counts as cancelling: it allows the close and makes the same party client call as the
  // cancel button.
  void OnQueryClose(uint32_t* veto) override {
    if (veto)
      *veto = 0;
    PartyCliCancelEnterMission();
  }

  // Guild halls and outposts keep separate names. OnCreate reads and StoreName writes through this
  // choice, so both must use the same kind.
  CArray<uint16_t>& Storage(GmContext* ctx) const {
    return m_kind == PT_BATTLE_KIND_GUILD_HALL ? ctx->battleListA : ctx->battleListB;
  }

  void Button(int32_t code, uint32_t text) {
    if (FrameId b = FrameCreate(m_frame, 0x20100, code, UiCtlBtnProc, reinterpret_cast<uintptr_t>(TextEncode(text)),
                                nullptr))
      FrameSetClassFlags(b, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
  }

  // The list is the page inside the view, not the view itself; items, selection and sorting belong
  // to the page. The callers test for 0.
  FrameId List() const { return ptform::ViewPage(FrameGetChild(m_frame, kChildList)); }

  // Returns 0 when there is no list or no selection. That cannot be mistaken for a battle, because
  // Fill refuses index 0.
  uint32_t Selected() const {
    int32_t code = 0;
    if (FrameId list = List())
      if (CtlFrameListGetSelection(list, &code))
        return (uint32_t)code;
    return 0;
  }

  void Fill() {
    const FrameId list = List();
    if (!list)
      return;
    // Read before the items are destroyed, since the selection goes with them. It is set again
    // below if the same index is still offered; otherwise the list is left without it.
    const uint32_t selected = Selected();
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    uint32_t index = 0;
    while (const PartyBattle* b = PartyCliEnumBattles(&index)) {
      // The index becomes a signed child code and 0 already means no battle, so 0 and values from
      // 0x80000000 up, which would turn negative, are left out.
      if (!PtBattleListedOf(b->type) || !b->index || b->index >= 0x80000000u)
        continue;
      if (FrameId item = CtlFrameListCreateItem(list, 0x300, (int32_t)b->index, PtBattleItemProc, b->index)) {
        (void)item;
        if (b->index == selected)
          CtlFrameListSelectItem(list, (int32_t)b->index);
      }
      // Creating and selecting items sends messages to the window, so each round makes sure that
      // it still exists.
      if (!FrameIsValid(m_frame))
        return;
    }
  }

  // Works everything out afresh from the selection and the text length, so it can be called after
  // any change and in any order.
  void Update() {
    const PartyBattle*          b   = Battle(Selected());
    const MissionCliTournament* t   = TournamentOf(b);
    uint32_t                    len = 0;
    if (FrameId edit = FrameGetChild(m_frame, kChildEdit))
      FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &len);
    // The rules get five facts: whether a battle is selected, its type, whether a name is typed,
    // whether the tournament is known and its ticket type. Caption and enabled state come back
    // together, so they cannot disagree.
    const PtBattleEnter e = PtBattleEnterOf(b != nullptr, b ? b->type : 0, len != 0, t != nullptr,
                                            t ? t->ticketType : 0);
    if (FrameId enter = FrameGetChild(m_frame, kChildEnter)) {
      FrameSendMessage(enter, CTL_BTN_MSG_SET_CODED, const_cast<wchar_t*>(TextEncode(e.caption)), nullptr);
      FrameEnable(enter, e.enabled);
    }
    if (FrameId tourn = FrameGetChild(m_frame, kChildTourn))
      FrameShow(tourn, b && PtBattleTournamentButtonOf(b->type));
    const bool row = b && PtBattleNameRowOf(b->type);
    for (int32_t code : {kChildEdit, kChildLabel})
      if (FrameId f = FrameGetChild(m_frame, code))
        FrameShow(f, row);
    // Hidden buttons and a hidden name row take no room in OnArrange, so the layout has to follow
    // the visibility set above.
    FrameInvalidateLayout(m_frame);
  }

  // Joins and closes the window. The text is read while the edit field still exists; without a
  // name the zeroed buffer sends an empty text. The battle must not be null.
  void Enter(const PartyBattle* b, bool withName) {
    wchar_t text[kTextChars + 1] = {0};
    if (withName)
      if (FrameId edit = FrameGetChild(m_frame, kChildEdit))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, ptform::Word(kTextChars + 1), text);
    PartyCliJoinBattle(b->index, text);
    // The join call may already have closed the window, hence the check.
    if (FrameIsValid(m_frame))
      FrameDestroy(m_frame);
  }

  // Reached from the button, from a double click on an item and from the enter key in the edit
  // field. The last two do not pass through the button, so its enabled state is tested here for
  // all of them.
  void PressEnter() {
    const FrameId enter = FrameGetChild(m_frame, kChildEnter);
    if (!enter || !FrameIsEnabled(enter)) {
      LogMsg(1, "Battle guide: the enter button is not enabled");
      return;
    }
    const PartyBattle* b = Battle(Selected());
    if (!b) {
      LogMsg(1, "Battle guide: enter without a selected battle");
      return;
    }
    // Only type 7 asks first. Of the others, type 3 sends the typed name and the rest join with an
    // empty text.
    if (b->type != 7) {
      Enter(b, b->type == 3);
      return;
    }
    const MissionCliTournament* t = TournamentOf(b);
    if (!t) {
      LogMsg(1, "Battle guide: the tournament %u is unknown", b->tournamentId);
      return;
    }
    // An older box is removed first: there is one child code for it, and BattlesChanged finds the
    // box by that code.
    if (FrameId old = FrameGetChild(m_frame, kChildConfirm))
      FrameDestroy(old);
    // The guild hall's question stands alone, while the other one takes the tournament's name as a
    // parameter.
    const wchar_t* text = m_kind == PT_BATTLE_KIND_GUILD_HALL
                              ? TextEncode(PtBattleConfirmTextOf(m_kind))
                              : TextEncodeF(PtBattleConfirmTextOf(m_kind), TEXT_PARAM_SEG1, TextEncode(t->nameText), 0);
    const FrameId box = FrameCreate(m_frame, 0x94000, kChildConfirm, UiCtlMsgDlgProc, reinterpret_cast<uintptr_t>(text),
                                    nullptr);
    if (!box)
      return;
    // Above the list: in its layer the box would share the list's depth,
    // and the list's items would draw over it and take its clicks.
    FrameSetLayer(box, 1);
    FrameSubclass(box, UiCtlDlgProc, 0);
    // The box remembers the tournament, not the battle's index, because the offered battles can
    // change while it is open. The yes answer and BattlesChanged both look the battle up from it
    // again.
    FrameSetUserData(box, b->tournamentId);
    FrameSendMessage(box, DLG_MSG_MSG_SET_YES_TEXT, const_cast<wchar_t*>(TextEncode(kTextYes)), nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_NO_TEXT, const_cast<wchar_t*>(TextEncode(kTextNo)), nullptr);
  }

  // The listed battle of a tournament, 0 none.
  uint32_t BattleOfTournament(uint32_t tournament) const {
    // Battles without a tournament carry 0 too, so a search for 0 would find one of them.
    if (!tournament)
      return 0;
    const FrameId list  = List();
    uint32_t      index = 0;
    // A match also needs an item in the list, so a battle that Fill left out is not found here.
    while (const PartyBattle* b = PartyCliEnumBattles(&index))
      if (b->tournamentId == tournament && list && FrameGetChild(list, (int32_t)b->index))
        return b->index;
    return 0;
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const FrameId frame = m_frame;
    switch (n->childCode) {
      case kChildEnter:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          PressEnter();
        break;
      case kChildCancel:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          // The request is cancelled while the window still exists. The frame id was copied to a
          // local at the top, so the check after this call reads no member.
          PartyCliCancelEnterMission();
          if (FrameIsValid(frame))
            FrameDestroy(frame);
        }
        break;
      case kChildTourn:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          if (const PartyBattle* b = Battle(Selected())) {
            // The id is copied to a local, so the receivers of the broadcast get its address and
            // not that of the battle record.
            uint32_t id = b->tournamentId;
            FrameBroadcastMessage(kMsgAutoTourn, &id, nullptr);
          }
        break;
      case kChildConfirm:
        // The battle is looked up at the moment of the answer; if it has been withdrawn meanwhile,
        // the answer is logged and nothing is joined. Other answers need no work here.
        if (n->notifyId == DLG_MSG_NOTIFY_YES) {
          const uint32_t battle = BattleOfTournament(FrameGetUserData(n->childId));
          if (const PartyBattle* b = Battle(battle))
            Enter(b, false);
          else
            LogMsg(1, "Battle guide: the confirmed tournament is no longer offered");
        }
        break;
      case kChildEdit:
        // This is the last moment at which the text can be read from the edit field, whichever way
        // the window is closed.
        if (n->notifyId == FRAME_NOTIFY_DESTROYING)
          StoreName(n->childId);
        else if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
          Update();
        else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER)
          PressEnter();
        break;
      case kChildList:
        // As with the name, the selection is taken while the list can still answer. Without one,
        // the none type is stored, which replaces an older choice.
        if (n->notifyId == FRAME_NOTIFY_DESTROYING) {
          if (GmContext* ctx = GmContextGet()) {
            const PartyBattle* b  = Battle(Selected());
            ctx->partyBattleKind = b ? b->type : (uint32_t)PT_BATTLE_TYPE_NONE;
          }
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
          const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
          if (item->notifyId == PT_SEARCH_ITEM_NOTIFY_DOUBLE)
            PressEnter();
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED || n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
          Update();
        }
        break;
      default: break;
    }
  }

  // Replaces the kept name with up to 32 characters and no terminator. An empty field leaves an
  // empty array, which OnCreate takes as nothing to restore.
  void StoreName(FrameId edit) {
    GmContext* ctx = GmContextGet();
    if (!ctx)
      return;
    wchar_t text[33] = {0};
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, ptform::Word(33), text);
    CArray<uint16_t>& name = Storage(ctx);
    name.Clear();
    for (uint32_t i = 0; i < 32 && text[i]; ++i)
      name.Add((uint16_t)text[i]);
  }

  void BattlesChanged() {
    // The list is rebuilt first, because BattleOfTournament below accepts a battle only if it has
    // an item there.
    Fill();
    if (!FrameIsValid(m_frame))
      return;
    // A question about a tournament that is no longer offered is taken away, so that it cannot be
    // answered with yes.
    if (FrameId box = FrameGetChild(m_frame, kChildConfirm))
      if (!BattleOfTournament(FrameGetUserData(box)))
        FrameDestroy(box);
    if (FrameIsValid(m_frame))
      Update();
  }

  // Builds the window from the bottom edge up: the button row, the name row if shown, and the list
  // in what is left. With buttons 24 high and a name row of 20, the name row starts at 27 and the
  // list at 27 + 20 + 3 = 50.
  void OnArrange(FrameArrangeRecord* a) override {
    float right = a->clientWidth, bottom = 0, tallest = 0;
    // The buttons are set from right to left in this order. In a width of 400 with cancel 100 and
    // enter 120 wide, cancel starts at 300 and enter at 180.
    for (int32_t code : {kChildCancel, kChildEnter, kChildTourn}) {
      const FrameId b = FrameGetChild(m_frame, code);
      if (!ptform::Shown(b))
        continue;
      FramePoint s = ptform::MeasureOf(b, a->clientWidth, 0);
      s.x          = s.x < kButtonWidth ? kButtonWidth : s.x;
      FrameSetRectOrigin(b, FramePoint{right - s.x, 0}, s);
      right -= s.x;
      tallest = s.y > tallest ? s.y : tallest;
    }
    bottom += tallest + kGap;
    const FrameId label = FrameGetChild(m_frame, kChildLabel), edit = FrameGetChild(m_frame, kChildEdit);
    // The edit field's visibility stands for the whole row, as Update shows and hides the label
    // with it.
    if (ptform::Shown(edit)) {
      const FramePoint ls  = ptform::MeasureOf(label, a->clientWidth, 0);
      // The field gets what the label leaves after a gap of 5: in a width of 400 a label of 60
      // leaves 335, starting at 65. The lower of the two is centred on the other.
      const float      ew  = a->clientWidth - ls.x - 5 > 0 ? a->clientWidth - ls.x - 5 : 0;
      const FramePoint es  = ptform::MeasureOf(edit, ew, 0);
      const float      row = ls.y > es.y ? ls.y : es.y;
      if (label)
        FrameSetRectOrigin(label, FramePoint{0, bottom + (row - ls.y) / 2}, ls);
      FrameSetRectOrigin(edit, FramePoint{ls.x + 5, bottom + (row - es.y) / 2}, FramePoint{ew, es.y});
      bottom += row + kGap;
    }
    if (FrameId view = FrameGetChild(m_frame, kChildList))
      FrameSetRectOrigin(view, FramePoint{0, bottom},
                         FramePoint{a->clientWidth, a->clientHeight > bottom ? a->clientHeight - bottom : 0});
  }

  uint32_t m_kind = 0;
};

CBattleGuide* GuideOf(const FrameMsgHdr* hdr) { return static_cast<CBattleGuide*>(UiCtlInstanceGet(hdr)); }
CBattleItem*  ItemOf(const FrameMsgHdr* hdr) { return static_cast<CBattleItem*>(UiCtlInstanceGet(hdr)); }

}  // namespace

int PtBattleItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The frame's parameter holds the instance, so it is tested before ItemOf is used. Selection
  // messages are answered here; the rest goes to the shared instance procedure, which calls the
  // methods of the item.
  if (hdr->param && *hdr->param &&
      (hdr->msgId == CTL_FRAMELIST_ITEM_MSG_DESELECTED || hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED)) {
    ItemOf(hdr)->Select(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CBattleItem>);
}

int GmPartyBattleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    // Taken only when the instance exists, because BattlesChanged works on its members.
    if (hdr->msgId == UI_MSG_PARTY_BATTLES) {
      GuideOf(hdr)->BattlesChanged();
      return 1;
    }
    if (hdr->msgId == FRAME_MSG_CREATED) {
      // The instance handles the message first and the frame is destroyed afterwards, so OnCreate
      // is never cut off by its own window going away. The return code is kept in a local for that
      // reason.
      const int     rc    = UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CBattleGuide>);
      const FrameId frame = hdr->frameId;
      if (FrameIsValid(frame) && !PtBattleKindServedOf(MissionCliGetMissionKind()))
        FrameDestroy(frame);
      return rc;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CBattleGuide>);
}
