// The skill unlock pane: a profession chosen with its button, the server's
// unlocked and locked skills of it in the game's skill list, the selected
// skill's cost (or the account feature that makes it free) and Unlock.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// Runs the skill unlock pane as one instance object behind VendorUnlockSkillProc. Checking a
// profession button empties the list and sends a request; the answer comes back as
// VN_UI_SKILL_LISTS and refills the list, and a selection there sets the summary and the cost. The
// list child holds the selection and the cost child judges affordability, so UpdateUnlock asks
// both again instead of keeping copies. The pane's own state is m_pending, set when an unlock is
// sent and cleared by the matching done or refused message. Server ids pass through Mapped into
// the list.
enum : int32_t {
  CHILD_SUMMARY = 0, CHILD_UNLOCK = 1, CHILD_EXIT = 2, CHILD_ERROR = 3, CHILD_LIST = 4, CHILD_POINTS = 5,
  CHILD_COST = 6, CHILD_HELP = 7, CHILD_PROF_LAST = 17,
};
enum : uint32_t {
  TEXT_UNLOCK = 1078, TEXT_EXIT = 967, TEXT_HELP = 1079, TEXT_HEADER = 58902,
  SOUND_DONE = 144759, STAT_REWARD_POINTS = 11, PLAYER_PROFESSION_WORD = 5, LIST_PREF_TYPE = 4,
};

// A skill as the pane lists it: its competitive variant when its row names
// one (0: an id without a row, skipped and logged).
uint32_t Mapped(uint32_t skill) {
  // The range test comes before ConstSkillFind, so an id from the server at or past VN_SKILLS is
  // not looked up at all; it goes on with VN_SKILLS as its related skill, like an id whose row is
  // missing.
  const ConstSkill* row = skill < VN_SKILLS ? ConstSkillFind(skill) : nullptr;
  return VnLearnSkillListed(skill, true, row ? row->relatedSkill : VN_SKILLS, row ? row->flags : 0);
}

uint32_t SkillFlags(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  return row ? row->flags : 0;
}

class CVendorUnlockSkill : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == CHAR_TRANSACTION_UNLOCK_SKILL,
              "service.service == CHAR_TRANSACTION_UNLOCK_SKILL");
    FrameCreate(m_frame, 0x1100, CHILD_SUMMARY, VnAccountFeaturesSummaryProc, 0, L"Summary");
    FrameCreate(m_frame, 0x20100, CHILD_UNLOCK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_UNLOCK), L"BtnUnlock");
    FrameCreate(m_frame, 0x20100, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    if (FrameId list = FrameCreate(m_frame, 0x100, CHILD_LIST, GmCtlSkListProc, 0, L"ListSkills")) {
      FrameSendMessage(list, GM_SK_LIST_MSG_SET_USER, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
      FrameSendMessage(list, GM_SK_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
    }
    FrameCreate(m_frame, 0x2100, CHILD_POINTS, VnRewardPointsProc, 0, L"Points");
    if (FrameId cost = FrameCreate(m_frame, 0x1100, CHILD_COST, VnRewardPointsProc, 0, L"Cost"))
      FrameShow(cost, false);
    FrameCreate(m_frame, 0x100, CHILD_HELP, CtlTextMlProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    for (int32_t code = CHILD_PROF_LAST; code >= VN_PROFESSION_FIRST_CODE; --code) {
      wchar_t name[16];
      swprintf(name, 16, L"profBtn%d", code - VN_PROFESSION_FIRST_CODE);
      if (FrameId button = FrameCreate(m_frame, code == CHILD_PROF_LAST ? 0xC0100 : 0x40100, code,
                                       VnProfessionButtonProc, 0, name))
        FrameSendMessage(button, VN_PROFESSION_MSG_SET, (void*)(uintptr_t)VnUnlockSkillButtonProfession(code),
                         nullptr);
    }
    // The player's profession (the server's word): its button checked and
    // the list's header; one without a button checks none and shows none.
    const uint32_t* player     = CharCliGetPlayerData(MissionCliGetPlayerId());
    const uint32_t  profession = player ? player[PLAYER_PROFESSION_WORD] : VN_PROFESSION_NONE;
    const int32_t   code       = VnUnlockSkillButtonCode(profession);
    if (code >= 0)
      CtlSendValue(FrameGetChild(m_frame, code), CTL_BTN_MSG_SET_CHECKED, 1);
    UpdateUnlock();
    Header(profession);
    // Registered last, when the children that OnMessage works on exist.
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
  }

  // The pane has no item detail, hence the -1, so the summary is the one child that can give way
  // when the list would keep less than 250.
  void OnArrange(FrameArrangeRecord* a) override {
    static constexpr VnUnlockLayout kLayout = {CHILD_HELP,   CHILD_POINTS, VN_PROFESSION_FIRST_CODE,
                                               (int32_t)VN_PROFESSION_BUTTONS, CHILD_UNLOCK, CHILD_EXIT, CHILD_COST,
                                               CHILD_SUMMARY, -1, CHILD_LIST, 250.0f};
    VnUnlockArrange(m_frame, a, kLayout);
  }

  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode >= VN_PROFESSION_FIRST_CODE && n->childCode <= CHILD_PROF_LAST) {
      if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        uint32_t profession = VN_PROFESSION_NONE;
        FrameSendMessage(n->childId, VN_PROFESSION_MSG_GET, nullptr, &profession);
        Choose(profession);
      }
      return;
    }
    switch (n->childCode) {
      case CHILD_LIST:
        if (n->notifyId == GM_SK_LIST_NOTIFY_SELECTION)
          ShowSelection(Selection());
        break;
      case CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Unlock();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  // Reached from VendorUnlockSkillProc. For CHAR_UI_STAT data is the stat index itself and not a
  // pointer, so w must not be dereferenced in that case.
  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case VN_UI_SKILL_LISTS: Lists(static_cast<const CharCliAccumBothMsg*>(data)); break;
      case VN_UI_SKILL_UNLOCKED:
        if (w)
          Unlocked(w[0]);
        break;
      case CHAR_UI_STAT:
        if ((uint32_t)(uintptr_t)data == STAT_REWARD_POINTS)
          UpdateUnlock();
        break;
      case VN_UI_REMEASURE: FrameInvalidateSize(m_frame); break;
      case VENDOR_UI_DONE:
        // The vendor messages carry a transaction kind in word 0, and one of another kind, or one
        // that comes while nothing is pending, is ignored. The list is not touched here: the skill
        // turns unlocked through VN_UI_SKILL_UNLOCKED.
        if (w && w[0] == CHAR_TRANSACTION_UNLOCK_SKILL && m_pending) {
          m_pending = false;
          UpdateUnlock();
          wchar_t sound[3];
          FileIdToName(SOUND_DONE, sound);
          UiPlaySound(sound, false);
        }
        break;
      case VENDOR_UI_REFUSED:
        if (w && w[0] == CHAR_TRANSACTION_UNLOCK_SKILL && m_pending) {
          m_pending = false;
          UpdateUnlock();
          // An error text from an earlier refusal still has this child code, so it is destroyed
          // before the new one takes the code.
          if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
            FrameDestroy(old);
          UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
        }
        break;
      default: break;
    }
  }

  // A message added here also needs a case in OnMessage and a place in VendorUnlockSkillProc's
  // test, or it goes to the common instance handling.
  static constexpr uint32_t kMessages[] = {VN_UI_SKILL_LISTS, VN_UI_SKILL_UNLOCKED, CHAR_UI_STAT, VN_UI_REMEASURE,
                                           VENDOR_UI_DONE, VENDOR_UI_REFUSED};

 private:
  FrameId List() const { return FrameGetChild(m_frame, CHILD_LIST); }

  // Skill 0 stands for no selection, which is also the result when the list does not exist or does
  // not answer.
  GmSkEntryParam Selection() const {
    GmSkEntryParam selection = {0, 0};
    if (FrameId list = List())
      FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &selection);
    return selection;
  }

  void Header(uint32_t profession) {
    FrameId list = List();
    if (!list || profession >= VN_PROFESSION_NONE)
      return;
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_CAPTION,
                     (void*)TextEncodeF(TEXT_HEADER, TEXT_PARAM_SEG1,
                                        TextEncode(ConstCharGetProfessionName(profession)), 0),
                     nullptr);
  }

  // Empties the pane before asking, so that the old profession's skills cannot be selected while
  // the answer is on its way. The clear comes before ShowSelection because UpdateUnlock there
  // reads the selection from the list, not from the argument. For profession 10 the request is
  // 0x100A0000.
  void Choose(uint32_t profession) {
    if (FrameId list = List())
      FrameSendMessage(list, GM_SK_LIST_MSG_CLEAR, nullptr, nullptr);
    ShowSelection(GmSkEntryParam{0, 0});
    if (profession >= VN_PROFESSION_NONE) {
      LogMsg(2, "Vendor unlock skill: a button of profession %u", profession);
      return;
    }
    CharCliRequestUnlock(VnUnlockSkillListRequest(profession));
    Header(profession);
  }

  void Add(uint32_t skill, uint32_t flags) {
    const uint32_t mapped = Mapped(skill);
    FrameId        list   = List();
    if (!mapped || !list)
      return;
    const GmSkEntryParam entry = {mapped, flags};
    FrameSendMessage(list, GM_SK_LIST_MSG_ADD, (void*)&entry, nullptr);
  }

  // Replaces the whole list, unlocked skills first and locked ones after them. Unlocked {8} and
  // locked {9, 10, 3433}, where 10 has the variant 20 and 3433 no row, give the entries 8
  // unlocked, 9 locked and 20 locked. A null array counts as empty whatever its count says.
  void Lists(const CharCliAccumBothMsg* msg) {
    if (!msg || msg->v != CHAR_TRANSACTION_UNLOCK_SKILL)
      return;
    if (FrameId list = List())
      FrameSendMessage(list, GM_SK_LIST_MSG_CLEAR, nullptr, nullptr);
    for (uint32_t i = 0; msg->values0 && i < msg->count0; ++i)
      Add(msg->values0[i], VN_SKILL_ENTRY_UNLOCKED);
    for (uint32_t i = 0; msg->values1 && i < msg->count1; ++i)
      Add(msg->values1[i], 0);
    ShowSelection(Selection());
  }

  // Turns a listed skill unlocked by removing its entry and adding it again with the new flags.
  // The copy count is asked first, so a skill that is not in the list, such as one of another
  // profession, is not added to it.
  void Unlocked(uint32_t skill) {
    const uint32_t       mapped = Mapped(skill);
    FrameId              list   = List();
    uint32_t             count  = 0;
    const GmSkEntryParam probe  = {mapped, 0};
    if (mapped && list)
      FrameSendMessage(list, GM_SK_LIST_MSG_COPY_COUNT, (void*)&probe, &count);
    if (!count)
      return;
    FrameSendMessage(list, GM_SK_LIST_MSG_REMOVE, (void*)(uintptr_t)mapped, nullptr);
    const GmSkEntryParam entry = {mapped, VN_SKILL_ENTRY_UNLOCKED};
    FrameSendMessage(list, GM_SK_LIST_MSG_ADD, (void*)&entry, nullptr);
    ShowSelection(Selection());
  }

  // Only a locked skill has a category and a price: flags 4 give a cost of 3,000, flags 0x400000
  // one of 1,000, and an unlocked or empty selection hides the cost. The cost child must have its
  // new values before UpdateUnlock, which asks it whether the points suffice.
  void ShowSelection(const GmSkEntryParam& selection) {
    const bool     locked   = selection.skill && !(selection.flags & VN_SKILL_ENTRY_UNLOCKED);
    const uint32_t flags    = locked ? SkillFlags(selection.skill) : 0;
    const uint32_t category = locked ? VnUnlockSkillCategory(flags) : VN_CATEGORY_NONE;
    if (FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY))
      FrameSendMessage(summary, VN_SUMMARY_MSG_SET_CATEGORY, (void*)(uintptr_t)category, nullptr);
    if (FrameId cost = FrameGetChild(m_frame, CHILD_COST)) {
      FrameSendMessage(cost, VN_REWARD_MSG_SET_CATEGORY, (void*)(uintptr_t)category, nullptr);
      if (locked)
        FrameSendMessage(cost, VN_REWARD_MSG_SET_COST, (void*)(uintptr_t)VnUnlockSkillCost(flags), nullptr);
      FrameShow(cost, locked);
    }
    UpdateUnlock();
  }

  bool CanAfford() const {
    uint32_t can = 0;
    if (FrameId cost = FrameGetChild(m_frame, CHILD_COST))
      FrameSendMessage(cost, VN_REWARD_MSG_CAN_AFFORD, nullptr, &can);
    return can != 0;
  }

  void UpdateUnlock() {
    const GmSkEntryParam selection = Selection();
    // With nothing selected the flags are 0 and look locked, so the skill's presence is passed as
    // a condition of its own.
    if (FrameId button = FrameGetChild(m_frame, CHILD_UNLOCK))
      FrameEnable(button, VnUnlockCanUnlock(m_pending, selection.skill != 0, !(selection.flags & VN_SKILL_ENTRY_UNLOCKED),
                                              CanAfford()));
  }

  // Sends the skill the server knows, not the one listed: entry 20, whose row names 10, is
  // requested as 10, while an entry without a variant goes out as itself. A click that arrives
  // while a request is pending is logged and dropped.
  void Unlock() {
    const GmSkEntryParam selection = Selection();
    if (m_pending || !selection.skill) {
      LogMsg(1, "Vendor unlock skill: nothing to unlock");
      return;
    }
    const ConstSkill* row   = ConstSkillFind(selection.skill);
    const uint32_t    skill = VnLearnSkillRequested(selection.skill, row ? row->relatedSkill : VN_SKILLS,
                                                    row ? row->flags : 0);
    CharCliRequestUnlock(VnUnlockSkillRequest(skill));
    m_pending = true;
    UpdateUnlock();
  }

  bool m_pending = false;
};

}  // namespace

// Hands the registered messages straight to OnMessage and everything else to the common instance
// handler. The slot behind hdr->param is tested first, since without an instance there is nothing
// to call; the message then falls through to UiCtlInstanceProc.
int VendorUnlockSkillProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t m = hdr->msgId;
  if (hdr->param && *hdr->param &&
      (m == VN_UI_SKILL_LISTS || m == VN_UI_SKILL_UNLOCKED || m == CHAR_UI_STAT || m == VN_UI_REMEASURE ||
       m == VENDOR_UI_DONE || m == VENDOR_UI_REFUSED)) {
    static_cast<CVendorUnlockSkill*>(UiCtlInstanceGet(hdr))->OnMessage(m, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorUnlockSkill>);
}
