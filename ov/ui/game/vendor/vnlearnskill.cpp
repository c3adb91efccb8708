// The skill trainer pane: the trainer's stock in the game's skill list, the
// price of the next skill in gold and one skill point, and Accept; in
// competitive missions the competitive variants. `VendorCostText` composes
// the cost texts.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// Turns the trade record it is created with into a list of skills, then keeps the price text and
// the Accept button in step with the selection, the gold and the skill points through UpdateCost.
// Accept sends a request and stores its skill in m_pending, which blocks a second request until
// Learned sees that skill or a refusal arrives. Registered messages come in through
// VendorLearnSkillProc, which hands them to OnMessage, while child notifications take the shared
// instance route. VendorCostText uses no pane state, so it can serve other callers as well.
enum : int32_t { CHILD_ACCEPT = 0, CHILD_CANCEL = 1, CHILD_ERROR = 2, CHILD_LIST = 3, CHILD_COST = 4 };
enum : uint32_t {
  TEXT_ACCEPT = 1039, TEXT_CANCEL = 967, TEXT_COST = 1047, TEXT_POINTS = 2507, TEXT_SEPARATOR = 9,
  TEXT_LITERAL = 8, TEXT_HEADER_TWO = 58900, TEXT_HEADER_ONE = 58901,
  SOUND_LEARNED = 144759,
  STAT_POINTS = 13, STAT_TOTAL = 14,
  LEARN_REQUEST = 0x0A000000,
  SKILL_NONE = 3,
  PROFESSION_NONE = 11,
  COST_COLOUR = 0xFFF0F0F0,
  UI_CONTROLLED_CHANGED = 0x1000004E,
};

// Negative values become 0. A plain cast would turn -1 into 4294967295 and make the character look
// rich in points.
uint32_t Stat(uint32_t stat) {
  const int32_t v = CharCliGetStat(stat);
  return v > 0 ? (uint32_t)v : 0;
}

// The skill the list shows for a skill of the stock (0: none).
uint32_t Listed(uint32_t skill, bool pvp) {
  // A skill without a table row is passed on with VN_SKILLS as its related skill and no flags.
  // Accept uses the same fallback, so both directions of the mapping get the same inputs.
  const ConstSkill* row = ConstSkillFind(skill);
  return VnLearnSkillListed(skill, pvp, row ? row->relatedSkill : VN_SKILLS, row ? row->flags : 0);
}

class CVendorLearnSkill : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const CharCliTransactSkillsMsg* record = create ? (const CharCliTransactSkillsMsg*)create->createParam : nullptr;
    // The creation parameter must be a learn-skill transaction. Its pairs are read during OnCreate
    // and the pointer is not kept.
    ASSERTMSG(record && record->head.kind == CHAR_TRANSACTION_LEARN_SKILL,
              "service.service == CHAR_TRANSACTION_LEARN_SKILL");
    // Set before the stock is added, because Add and later Learned map skills through Listed,
    // which depends on this mode.
    m_pvp = VnLearnSkillPvpMode(MissionCliGetMissionFlags(), MissionCliGetMissionKind());
    FrameCreate(m_frame, 0x220000, CHILD_ACCEPT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ACCEPT), L"BtnAccept");
    FrameCreate(m_frame, 0x220000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    // The list's user and the header are bound to this character for the life of the pane. A
    // change of the controlled character closes the pane instead of updating them.
    const uint32_t agent = CharCliAgentGetControlled();
    if (FrameId list = FrameCreate(m_frame, 0, CHILD_LIST, GmCtlSkListProc, 0, L"ListStock")) {
      FrameSendMessage(list, GM_SK_LIST_MSG_SET_FILTER, (void*)(intptr_t)-3, nullptr);
      FrameSendMessage(list, GM_SK_LIST_MSG_SET_USER, (void*)(uintptr_t)agent, nullptr);
      FrameSendMessage(list, GM_SK_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)3, nullptr);
    }
    if (FrameId cost = FrameCreate(m_frame, 0, CHILD_COST, CtlTextMlProc, 0, L"TxtCost")) {
      const uint32_t colour = COST_COLOUR;
      FrameSendMessage(cost, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&colour, nullptr);
    }
    // A record without a pairs array counts as empty stock, whatever its count says.
    const uint32_t count = record->pairs ? record->count : 0;
    for (uint32_t i = 0; i < count; ++i)
      Add(record->pairs[i].skill, record->pairs[i].flag);
    // Runs once the children exist, since it finds Accept, the list and the cost text by child
    // code. This call gives Accept its first enabled state and the cost its first text.
    UpdateCost();
    Header(agent);
    // The same array drives registration here and removal in OnDestroy. VendorLearnSkillProc tests
    // the ids by hand, so a new message has to be added there too or it will not reach OnMessage.
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameApplyForm(m_frame, L"VnLearnSkill");
  }

  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST:
        if (n->notifyId == GM_SK_LIST_NOTIFY_SELECTION)
          UpdateCost();
        break;
      case CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Accept();
        break;
      case CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case UI_CONTROLLED_CHANGED: FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr); break;
      case CHAR_UI_SKILL_COPY_ADDED:
        if (w)
          Learned(w[0]);
        break;
      case CHAR_UI_STAT:
        // For this message the stat id is the pointer value itself, so data must not be
        // dereferenced here, unlike the two cases that read w.
        if ((uint32_t)(uintptr_t)data == STAT_POINTS)
          UpdateCost();
        break;
      case UI_MSG_GOLD_CHANGED: UpdateCost(); break;
      case VENDOR_UI_REFUSED:
        // w[0] is the transaction kind and w[1] the reason. Refusals of other kinds are left
        // alone, as they do not answer this pane's request.
        if (w && w[0] == CHAR_TRANSACTION_LEARN_SKILL) {
          // Cleared before UpdateCost, which would otherwise still see a request under way and
          // keep Accept disabled.
          m_pending = 0;
          UpdateCost();
          // The new error text takes the same child code, so the earlier one has to go first.
          if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
            FrameDestroy(old);
          UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
        }
        break;
      default: break;
    }
  }

  static constexpr uint32_t kMessages[] = {UI_CONTROLLED_CHANGED, CHAR_UI_SKILL_COPY_ADDED, CHAR_UI_STAT,
                                           VENDOR_UI_REFUSED, UI_MSG_GOLD_CHANGED};

 private:
  FrameId List() const { return FrameGetChild(m_frame, CHILD_LIST); }

  // Puts one stock skill in the list under the id Listed gives it, or leaves it out when that is
  // 0. The learned test and the row flags are taken from the listed id, not the stock id, as the
  // two can differ.
  void Add(uint32_t skill, uint32_t stockFlag) {
    const uint32_t listed = Listed(skill, m_pvp);
    if (!listed)
      return;
    const ConstSkill*    row   = ConstSkillFind(listed);
    const GmSkEntryParam entry = {listed,
                                  VnLearnSkillFlags(stockFlag, CharCliIsSkillLearned(listed) != 0, row ? row->flags : 0)};
    if (FrameId list = List())
      FrameSendMessage(list, GM_SK_LIST_MSG_ADD, (void*)&entry, nullptr);
  }

  GmSkEntryParam Selection() const {
    // Starts at zero so that a missing list reads as nothing selected.
    GmSkEntryParam selection = {0, 0};
    if (FrameId list = List())
      FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &selection);
    return selection;
  }

  // Recomputes the price from the two stats and refreshes Accept and the cost text. The price does
  // not depend on the selection, so it is shown even when nothing is selected; the selection and
  // m_pending affect Accept alone.
  void UpdateCost() {
    const uint32_t       points    = Stat(STAT_POINTS);
    const uint32_t       cost      = CharCliGetSkillPrice(VnLearnSkillPriceIndex(Stat(STAT_TOTAL), points));
    const GmSkEntryParam selection = Selection();
    if (FrameId accept = FrameGetChild(m_frame, CHILD_ACCEPT))
      FrameEnable(accept, VnLearnSkillCanAccept(selection.skill != 0, m_pending != 0, selection.flags, ItemCliGetGold(),
                                                cost, points));
    FrameId text = FrameGetChild(m_frame, CHILD_COST);
    if (!text)
      return;
    CArray<wchar_t> costText;
    // The 1 is the skill point that goes with the gold. The composed text then becomes a segment
    // inside TEXT_COST.
    VendorCostText(&costText, cost, 1, true);
    CtlTextMlSetCodedText(text, TextEncodeF(TEXT_COST, TEXT_PARAM_SEG1, costText.Ptr(), 0));
  }

  void Header(uint32_t agent) {
    FrameId list = List();
    if (!list)
      return;
    const uint32_t primary   = CharCliGetPrimaryProfession(agent);
    const uint32_t secondary = CharCliGetSecondaryProfession(agent);
    const wchar_t* first     = TextEncode(ConstCharGetProfessionName(primary));
    CArray<wchar_t> header;
    // Both 0 and PROFESSION_NONE mean there is no second profession and lead to the one-name
    // header.
    if (secondary && secondary != PROFESSION_NONE) {
      // The first name is copied before TextEncode is called again, so the header does not rely on
      // the earlier pointer outlasting that call.
      CArray<wchar_t> firstCopy;
      TextAppendCodedTo(&firstCopy, first);
      TextEncodeToF(&header, TEXT_HEADER_TWO, TEXT_PARAM_SEG1, firstCopy.Ptr(), TEXT_PARAM_SEG1 + 1,
                    TextEncode(ConstCharGetProfessionName(secondary)), 0);
    } else {
      TextEncodeToF(&header, TEXT_HEADER_ONE, TEXT_PARAM_SEG1, first, 0);
    }
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_CAPTION, (void*)header.Ptr(), nullptr);
  }

  void Accept() {
    const GmSkEntryParam selection = Selection();
    // Checked again here, although UpdateCost also feeds both conditions into the button's state.
    if (m_pending || !selection.skill) {
      LogMsg(1, "Vendor learn skill: nothing to learn");
      return;
    }
    const ConstSkill* row   = ConstSkillFind(selection.skill);
    // Maps the listed skill back to the one to ask for. m_pending keeps this id because Learned
    // compares it with the id in the message, not with the listed one.
    const uint32_t    skill = VnLearnSkillRequested(selection.skill, row ? row->relatedSkill : VN_SKILLS,
                                                    row ? row->flags : 0);
    // The request marker is combined with the skill id in one value: skill 100 goes out as
    // 0x0A000064. The id must stay clear of the marker's bits, and m_pending holds it without the
    // marker.
    CharCliRequestUnlock(skill | LEARN_REQUEST);
    m_pending = skill;
    if (FrameId accept = FrameGetChild(m_frame, CHILD_ACCEPT))
      FrameEnable(accept, false);
  }

  // Does two independent jobs: it refreshes the list entry of a learned skill, even one not
  // requested here, and it ends the pane's own request when the ids match.
  void Learned(uint32_t skill) {
    if (skill != SKILL_NONE) {
      const uint32_t listed = Listed(skill, m_pvp);
      uint32_t       count  = 0;
      const GmSkEntryParam probe = {listed, 0};
      FrameId        list   = List();
      if (listed && list)
        FrameSendMessage(list, GM_SK_LIST_MSG_COPY_COUNT, (void*)&probe, &count);
      // count stays 0 when the skill is not listed or the list is missing, so list is valid inside
      // this branch. The entry is removed and added again to give it new flags.
      if (count) {
        FrameSendMessage(list, GM_SK_LIST_MSG_REMOVE, (void*)(uintptr_t)listed, nullptr);
        const GmSkEntryParam entry = {listed, 3};
        FrameSendMessage(list, GM_SK_LIST_MSG_ADD, (void*)&entry, nullptr);
      }
    }
    // The test for a non-zero skill matters because m_pending is 0 when idle, and a message with
    // skill 0 would otherwise match it.
    if (skill && skill == m_pending) {
      m_pending = 0;
      wchar_t sound[3];
      FileIdToName(SOUND_LEARNED, sound);
      UiPlaySound(sound, false);
      UpdateCost();
    }
  }

  bool     m_pvp     = false;
  // The requested skill id while an answer is awaited, 0 when there is none.
  uint32_t m_pending = 0;
};

// The buffer holds coded text, so markup goes in as the parameter of a coded string, not as raw
// characters.
void AppendLiteral(CArray<wchar_t>* buffer, const wchar_t* markup) {
  TextAppendCodedTo(buffer, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, markup, 0));
}

}  // namespace

// Appends to the buffer without clearing it: skill points, separator, then gold. Each part has its
// own warning markup, so being short of gold does not colour the points. The result tells whether
// the price is affordable.
bool VendorCostText(CArray<wchar_t>* buffer, uint32_t gold, uint32_t skillPoints, bool warn) {
  const VnCostParts parts = VnCostTextParts(gold, skillPoints, warn, ItemCliGetGold(), Stat(STAT_POINTS));
  if (parts.skillPointsShown) {
    if (parts.skillPointsWarn)
      AppendLiteral(buffer, L"<c=@Warning>");
    TextAppendToF(buffer, TEXT_POINTS, TEXT_PARAM_NUM1, skillPoints, 0);
    if (parts.skillPointsWarn)
      AppendLiteral(buffer, L"</c>");
    // Added inside the skill point branch, so a text with gold alone has no leading separator.
    TextAppendTo(buffer, TEXT_SEPARATOR);
  }
  if (parts.goldWarn)
    AppendLiteral(buffer, L"<c=@Warning>");
  if (const wchar_t* text = ItemCliGetGoldText(gold, 1))
    TextAppendCodedTo(buffer, text);
  if (parts.goldWarn)
    AppendLiteral(buffer, L"</c>");
  return parts.affordable;
}

int VendorLearnSkillProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t m = hdr->msgId;
  // Before the instance exists these messages fall through to the shared handling below, as there
  // is no object to call.
  if (hdr->param && *hdr->param &&
      (m == UI_CONTROLLED_CHANGED || m == CHAR_UI_SKILL_COPY_ADDED || m == CHAR_UI_STAT || m == VENDOR_UI_REFUSED ||
       m == UI_MSG_GOLD_CHANGED)) {
    static_cast<CVendorLearnSkill*>(UiCtlInstanceGet(hdr))->OnMessage(m, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorLearnSkill>);
}
