// The character-creation window: the wizard's pages from its frame table,
// navigation between the states, the creation request with its two-stage
// answer, and the camera help, title and create button of the table.
#include "ov/ui/game/charcreate/charcreate.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charlist.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crwizard.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t {
  // Set when the cancel button is pressed and not cleared again by this class; FLAG_COMMITTING
  // below lasts only from the accepted creation answer to the GC_RECORD_SELECT record. Both are
  // reported outwards through the two query messages in Message().
  FLAG_CANCELLED  = 1u << 0,
  FLAG_COMMITTING = 1u << 1,

  NOTIFY_PRESSED = 6,  // pages' confirmations, buttons, the error boxes' close
  NOTIFY_SECOND  = 7,  // the error boxes' second button

  WIZARD_SOUND = 175328,

  TITLE_STYLES  = 0x24000,
  TEXT_TITLE    = 348,
  CREATE_STYLES = 0x4000 | 0x20000,
  TEXT_CREATE   = 447,

  HELP_TEXT_STYLES  = 256,
  TEXT_HELP         = 438,
  HELP_TEXT_COLOR   = 0xFFFFFFFF,
  HELP_TEXT_EFFECTS = 16,
  HELP_CHILD_TEXT   = 0,
  HELP_CHILD_IMAGE  = 1,
  HELP_ART          = 205464,
  HELP_TEXTURE_FLAGS = 32,
  HELP_OP           = 7,
  HELP_LAYER_FLAGS  = 18,
  HELP_SORT         = 992,
  HELP_WIDTH        = 64,
  HELP_HEIGHT       = 128,

  // The capacity travels in the data pointer itself, not behind it; ReadName casts the number to
  // void* and the name page must cast it back.
  NAME_MSG_GET_TEXT       = 70,  // the name page: data = capacity, result = buffer
  PREGAME_MSG_CREATE_SLOT = 77,  // the pregame screen: result = the new character's slot
  NO_SLOT                 = 0xFFFFFFFF,
  // A created character whose answer cannot be used fails without a code of
  // the server's.
  CREATE_ERROR_BAD_ANSWER = 0,
};

// Mask with bits first to last set, both inclusive. States(3, 5) is 0x3F & ~0x07 = 0x38, so the
// row shows in states 3, 4 and 5. last must stay below 31 or the shift by last + 1 runs past the
// 32-bit word.
constexpr uint32_t States(uint32_t first, uint32_t last) { return ((1u << (last + 1)) - 1) & ~((1u << first) - 1); }

// One child frame of the window. The position in kRows is also the child code, so the table's
// order must match the CHAR_CREATE_CHILD_ values of the header; CreateRow and TablePass index it
// directly with that code.
struct Row {
  const wchar_t* name;
  FrameProc      proc;
  uint32_t       states;  // bit per wizard state
  int32_t        layer;
  bool           dialog;  // takes the default dialog procedure and the focus
};

int CrStateTitleProc(const FrameMsgHdr* hdr, void* data, void* result);
int CrStateCreateProc(const FrameMsgHdr* hdr, void* data, void* result);

// By child code.
const Row kRows[CHAR_CREATE_TABLE_ROWS] = {
    {L"Appearance", CrAppearanceProc, States(3, 3), 0, false},
    {L"BodyScale", CrBodyScaleProc, States(4, 4), 0, false},
    {L"CameraHelp", CrCameraHelpProc, States(5, 5), 0, false},
    {L"Chapter", CrChapterProc, States(0, 0), 0, false},
    {L"Doll", CrAppearanceDollProc, States(3, 5), 0, false},
    {L"ItemColor", CrItemColorProc, States(4, 4), 0, false},
    {L"Name", CrNameProc, States(5, 5), 0, true},
    {L"Profession", CrProfessionRowProc, States(1, 1), 0, false},
    {L"Sex", CrSexRowProc, States(2, 2), 0, true},
    {L"State", CrStateProcRow, States(0, 5), 0, false},
    {L"StateCancel", UiWizardBtnPrevProc, States(0, 0), 2, false},
    {L"StateCreate", CrStateCreateProc, States(5, 5), 2, false},
    {L"StateNext", UiWizardBtnNextProc, States(0, 4), 2, false},
    {L"StatePrev", UiWizardBtnPrevProc, States(1, 5), 2, false},
    {L"StateTitle", CrStateTitleProc, 0xFFFFFFFF, 1, false},
};

// What changes on the window itself per wizard state: the form applied to lay it out and the text
// id of the title. kStates is indexed by the state number, so its order must follow the states.
struct StateLook {
  const wchar_t* form;
  uint32_t       title;
};
const StateLook kStates[CREATE_STATES] = {
    {L"CharCreate-StateChapterSelection", 362}, {L"CharCreate-StateProfession", 364},
    {L"CharCreate-StateSex", 366},              {L"CharCreate-StateAppearance", 360},
    {L"CharCreate-StateBody", 361},             {L"CharCreate-StateName", 365},
};

// 21 units for name[20 + 1], so a name has at most 20 characters. Taken from the struct's array,
// it follows a change of the size there.
constexpr uint32_t kNameUnits = sizeof(CharCreateResult::name) / sizeof(wchar_t);  // terminator included

uint32_t Word(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0; }
// The item of an item placement message {agent, item, bag slot, slot}.
uint32_t ItemOf(const void* data) { return data ? static_cast<const uint32_t*>(data)[1] : 0; }

// The result code is the first four bytes, least significant first; 01 00 00 00 gives 1. A record
// without data or shorter than four bytes gives 0xFFFFFFFF, which OnAppRecord treats like an error
// code and not as success.
uint32_t RecordResult(const FrameAppRecord* r) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  return p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24) : 0xFFFFFFFFu;
}

// Copies at most chars - 1 units and then terminates, cutting a longer name. A null name gives an
// empty string. chars must be at least 1, since the terminator is written in any case.
void CopyName(wchar_t* out, const wchar_t* name, uint32_t chars) {
  uint32_t i = 0;
  for (; name && i + 1 < chars && name[i]; ++i)
    out[i] = name[i];
  out[i] = 0;
}

// The wizard window. The current state lives in the shared CrContext; buttons and pages only
// notify, OnChildNotify changes the state, and CR_MSG_STATE_CHANGED comes back to TablePass, which
// shows the right rows. Creation runs Request, then Created or Failed; after Created the character
// is played, and OnAppRecord ends the window's work with a notification to its parent.
class CCharCreate : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const CharCreateCreateParam* param = reinterpret_cast<const CharCreateCreateParam*>(create->createParam);
    ASSERTMSG(param, "createParam");
    m_pregame = param->pregameFrame;
    UiIconCreateSkillOverlays();
    // The context has to exist before the first row, because CreateRow hands it to each page as
    // its create parameter. The PvP or roleplay choice is also made before any page can read it.
    m_context = CrContextCreate(m_pregame);
    if (param->pvp)
      CrContextSetPvp(m_context);
    else
      CrContextSetRoleplay(m_context);
    // The doll must exist before the first pass.
    CreateRow(CHAR_CREATE_CHILD_DOLL);
    // Called directly because the window registers for CR_MSG_STATE_CHANGED only further down;
    // from then on the message triggers the pass.
    TablePass();
    // FRAME_MSG_APP is left out on purpose of this list: Created registers it when it starts
    // playing the character, and OnAppRecord unregisters it after the answer.
    for (uint32_t msg : {(uint32_t)CR_MSG_STATE_CHANGED, (uint32_t)CR_MSG_CAN_CREATE_CHANGED, (uint32_t)FRAME_MSG_TICK,
                         (uint32_t)UI_MSG_AGENT_PROFESSIONS, (uint32_t)UI_MSG_CHAR_CREATE_FAILED,
                         (uint32_t)UI_MSG_CHAR_CREATED, (uint32_t)UI_MSG_ITEM_ADDED, (uint32_t)UI_MSG_ITEM_REMOVED,
                         (uint32_t)UI_MSG_ITEM_CHANGED,
                         (uint32_t)UI_MSG_CHAR_CREATE_IS_CANCELLED, (uint32_t)UI_MSG_CHAR_CREATE_IS_COMMITTING})
      FrameRegisterMessage(m_frame, msg);
  }

  void OnDestroy() override {
    CompositeTextureCacheClear();
    UiIconShutdown();
    ASSERTMSG(m_context, "m_context");
    CrContextDestroy(m_context);
    m_context = nullptr;
  }

  void OnFrameTick(FrameTickRecord*) override { CrContextTick(m_context); }

  // Pages that confirm a choice and the Next button share one path, so picking a profession, for
  // example, moves the wizard on just as Next does. The handlers here only set the state; showing
  // the new page is left to TablePass.
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHAR_CREATE_CHILD_CHAPTER:
      case CHAR_CREATE_CHILD_PROFESSION:
      case CHAR_CREATE_CHILD_SEX:
      case CHAR_CREATE_CHILD_NEXT:
        if (n->notifyId == NOTIFY_PRESSED) {
          CrWizardPlaySound();
          const uint32_t state = CrContextGetState(m_context);
          // The name page is the last state, so nothing advances past it: from state 2 this goes
          // to 3, from 5 it stays. Only the create button leads on from there.
          if (state < CREATE_STATE_NAME)
            CrContextSetState(m_context, state + 1);
        }
        break;
      case CHAR_CREATE_CHILD_PREV:
        if (n->notifyId == NOTIFY_PRESSED) {
          CrWizardPlaySound();
          const uint32_t state = CrContextGetState(m_context);
          // Stops at the chapter page, and an out-of-range state is left alone instead of being
          // counted down.
          if (state > CREATE_STATE_CHAPTER && state < CREATE_STATES)
            CrContextSetState(m_context, state - 1);
        }
        break;
      case CHAR_CREATE_CHILD_CANCEL:
        if (n->notifyId == NOTIFY_PRESSED) {
          CrWizardPlaySound();
          m_flags |= FLAG_CANCELLED;
          FrameNotify(m_frame, CHAR_CREATE_NOTIFY_CANCELLED, 0, nullptr);
        }
        break;
      case CHAR_CREATE_CHILD_CREATE:
        // The name is read from the page once, here, into m_character. A retry from the error box
        // sends that stored name again without reading the page.
        if (n->notifyId == NOTIFY_PRESSED && FrameGetChild(m_frame, CHAR_CREATE_CHILD_NAME)) {
          ReadName(m_character.name);
          Request();
        }
        break;
      case CHAR_CREATE_CHILD_CREATE_ERROR:
        // The first button returns the player to the pages with the controls usable; the second
        // repeats the request with the same name and the context's current appearance.
        if (n->notifyId == NOTIFY_PRESSED)
          Enable(true);
        else if (n->notifyId == NOTIFY_SECOND)
          Request();
        break;
      case CHAR_CREATE_CHILD_PLAY_ERROR:
        // Both buttons leave: the character already exists at this point, so there is no way back
        // to the creation pages.
        if (n->notifyId == NOTIFY_PRESSED || n->notifyId == NOTIFY_SECOND)
          FrameNotify(m_frame, CHAR_CREATE_NOTIFY_LEAVE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnAppRecord(FrameAppRecord* r) override {
    // Select records matter only while a created character is being committed; others are ignored.
    if (r->code != GC_RECORD_SELECT || !(m_flags & FLAG_COMMITTING))
      return;
    // Flag, registration and waiting dialog are all undone before the result is looked at, so
    // every outcome below starts from the same state and a second record is ignored.
    m_flags &= ~FLAG_COMMITTING;
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    if (FrameId wait = FrameGetChild(m_frame, CHAR_CREATE_CHILD_NET_CANCEL))
      FrameDestroy(wait);
    const uint32_t result = RecordResult(r);
    if (result == 0) {
      // The receiver gets a stack copy, so the data it reads does not lie inside this window,
      // which it may take down while handling the notification.
      CharCreateResult copy = m_character;
      FrameNotify(m_frame, CHAR_CREATE_NOTIFY_CREATED, 0, &copy);
    } else if (result == 1) {
      FrameNotify(m_frame, CHAR_CREATE_NOTIFY_LEAVE, 0, nullptr);
    } else {
      // Any result other than 0 and 1, including the 0xFFFFFFFF of a short record, ends in a box
      // whose buttons come back as CHAR_CREATE_CHILD_PLAY_ERROR.
      UiErrorCreateBox(m_frame, CHAR_CREATE_CHILD_PLAY_ERROR, GC_RECORD_SELECT, r->data, r->bytes);
    }
  }

  // The window's own messages; true when taken.
  bool Message(uint32_t msg, void* data) {
    switch (msg) {
      case CR_MSG_STATE_CHANGED: TablePass(); return true;
      case CR_MSG_CAN_CREATE_CHANGED:
        // Not while a creation request is in flight or its character is
        // being committed: a second request would cross the first's answer.
        if (FrameId create = FrameGetChild(m_frame, CHAR_CREATE_CHILD_CREATE))
          FrameEnable(create, CrContextCanCreate(m_context) && !m_requestPending && !(m_flags & FLAG_COMMITTING));
        return true;
      case UI_MSG_AGENT_PROFESSIONS: {
        const AgentProfessions* p = static_cast<const AgentProfessions*>(data);
        if (p && p->agent == CharCliAgentGetControlled())
          CrContextOnProfessionChanged(m_context, p->primary);
        return true;
      }
      // {agent, item, bag slot, slot}
      case UI_MSG_ITEM_ADDED: CrContextOnItemAdded(m_context, ItemOf(data)); return true;
      case UI_MSG_ITEM_REMOVED: CrContextOnItemRemoved(m_context, ItemOf(data)); return true;
      // Here the item is the first word, unlike the two messages above, where it is the second;
      // hence Word and not ItemOf. A change is handled as a removal followed by an addition of the
      // same item.
      case UI_MSG_ITEM_CHANGED:  // {item}
        CrContextOnItemRemoved(m_context, Word(data));
        CrContextOnItemAdded(m_context, Word(data));
        return true;
      case UI_MSG_CHAR_CREATED: Created(static_cast<const MissionCliCharCreated*>(data)); return true;
      case UI_MSG_CHAR_CREATE_FAILED:
        if (TakeAnswer("failure"))
          Failed(Word(data));
        return true;
      case UI_MSG_CHAR_CREATE_IS_CANCELLED:
        // Only ever writes 1. The asker must set the word to 0 beforehand to be able to read a
        // "no"; the committing query below works the same way.
        if (data && (m_flags & FLAG_CANCELLED))
          *static_cast<uint32_t*>(data) = 1;
        return true;
      case UI_MSG_CHAR_CREATE_IS_COMMITTING:
        if (data && (m_flags & FLAG_COMMITTING))
          *static_cast<uint32_t*>(data) = 1;
        return true;
      default: return false;
    }
  }

 private:
  // Creates the frame under its table code and hands it the shared context. Returns 0 when the
  // frame cannot be created; TablePass then skips the row and tries again on its next run.
  FrameId CreateRow(uint32_t code) {
    const Row& row   = kRows[code];
    FrameId    child = FrameCreate(m_frame, 0, (int32_t)code, row.proc, (uintptr_t)m_context, row.name);
    if (!child)
      return 0;
    if (row.dialog)
      FrameSubclass(child, CtlDefDlgProc, 0);
    if (row.layer)
      FrameSetLayer(child, row.layer);
    return child;
  }

  // Shows the rows of the current state, creating those missing, and hides
  // the others; then the state's title and form.
  void TablePass() {
    const uint32_t state = CrContextGetState(m_context);
    // The state is used below both as a shift count and as an index into kStates, so an unknown
    // one must stop here.
    if (state >= CREATE_STATES) {
      LogMsg(2, "CharCreate: wizard state %u has no pages", state);
      return;
    }
    for (uint32_t code = 0; code < CHAR_CREATE_TABLE_ROWS; ++code) {
      const Row& row   = kRows[code];
      FrameId    child = FrameGetChild(m_frame, (int32_t)code);
      // Rows outside the state are hidden, not destroyed, so a page visited earlier is the same
      // frame when the player goes back. Rows never needed so far are not created at all.
      if (!(row.states >> state & 1)) {
        if (child)
          FrameShow(child, false);
        continue;
      }
      if (child)
        FrameShow(child, true);
      else
        child = CreateRow(code);
      if (!child)
        continue;
      if (row.dialog) {
        FrameId focus = FrameGetFocus();
        // Focus moves only if it is not already on the page or inside it, so a repeated pass does
        // not pull it out of a field. The two dialog rows, Sex and Name, belong to different
        // states and do not compete for it.
        if (focus != child && !FrameIsAncestorOf(child, focus))
          FrameSetFocus(child);
      }
      if (code == CHAR_CREATE_CHILD_TITLE)
        FrameSendMessage(child, CTLTEXT_MSG_SET_CODED, (void*)TextEncode(kStates[state].title), nullptr);
    }
    // Applied last, when the rows this state needs have been created.
    FrameApplyForm(m_frame, kStates[state].form);
  }

  // Switches the table rows only, codes 0 to 14. The waiting dialog and the error boxes have
  // higher codes and stay usable while the pages are disabled.
  void Enable(bool on) {
    for (uint32_t code = 0; code < CHAR_CREATE_TABLE_ROWS; ++code)
      if (FrameId child = FrameGetChild(m_frame, (int32_t)code))
        FrameEnable(child, on);
    // The loop has just enabled the create button along with the rest; this corrects it, since it
    // also depends on the context allowing creation.
    if (FrameId create = FrameGetChild(m_frame, CHAR_CREATE_CHILD_CREATE))
      FrameEnable(create, on && CrContextCanCreate(m_context));
  }

  // out must hold kNameUnits units. It is emptied first, so a missing page gives an empty name,
  // and the last unit is forced to 0 whatever the page wrote.
  void ReadName(wchar_t* out) {
    const uint32_t chars = kNameUnits;
    out[0]               = 0;
    if (FrameId page = FrameGetChild(m_frame, CHAR_CREATE_CHILD_NAME))
      FrameSendMessage(page, NAME_MSG_GET_TEXT, (void*)(uintptr_t)chars, out);
    out[chars - 1] = 0;
  }

  // The new character's byte enters the saved slot order at its place by
  // name.
  void UpdateSlotOrder() {
    CArray<CharacterInfo> records;
    CharListGetAccountRecords(&records);
    // Stays NO_SLOT when the pregame screen is gone or does not answer.
    uint32_t slot = NO_SLOT;
    if (m_pregame && FrameIsValid(m_pregame))
      FrameSendMessage(m_pregame, PREGAME_MSG_CREATE_SLOT, nullptr, &slot);
    CArray<uint8_t> saved;
    CharListLoadSavedOrder(&saved);
    // The order as it was goes into m_orderBefore before saved is altered, so Failed can put it
    // back. If the insertion reports no change, the copy is dropped and nothing is restored later.
    m_orderBefore.Clear();
    for (uint8_t b : saved)
      m_orderBefore.Add(b);
    if (CharListOrderAfterCreate(records.Ptr(), records.Count(), m_character.name, slot, &saved))
      CharListStoreSavedOrder(saved);
    else
      m_orderBefore.Clear();
  }

  // Shared by the create button and the error box's retry. Expects m_character.name to be filled.
  // The controls are disabled first, so the pages cannot start another request while this one is
  // open.
  void Request() {
    CrWizardPlaySound();
    const uint32_t words[2] = {CrContextGetAppearance(m_context), 0};
    Enable(false);
    UpdateSlotOrder();
    // Set before the send, so an answer delivered from within that call would still be accepted by
    // TakeAnswer.
    m_requestPending = true;
    MissionCliSendCreate(m_character.name, words);
  }

  // Only the first answer to a sent request counts.
  bool TakeAnswer(const char* what) {
    // Clearing the flag on the first answer makes it the only one: a failure arriving after a
    // success is logged and dropped, and cannot re-enable the pages while the character is being
    // committed.
    if (!m_requestPending) {
      LogMsg(2, "CharCreate: creation %s without a request in flight ignored", what);
      return false;
    }
    m_requestPending = false;
    return true;
  }

  void Created(const MissionCliCharCreated* msg) {
    if (!TakeAnswer("answer"))
      return;
    // Checked before anything is copied, because the summary goes into a fixed array of
    // NET_CHARACTER_SUMMARY_MAX bytes. A length of 0 with a null pointer is accepted as an empty
    // summary. A refused answer takes the normal failure path, which restores the slot order and
    // the controls.
    if (!msg || msg->summaryBytes > NET_CHARACTER_SUMMARY_MAX || (msg->summaryBytes && !msg->summary)) {
      LogMsg(1, "CharCreate: created character's summary of %u bytes refused",
             msg ? msg->summaryBytes : 0);
      Failed(CREATE_ERROR_BAD_ANSWER);
      return;
    }
    CharCreateResult& c = m_character;
    // The name in the answer replaces the typed one, and from here on is the name that is stored,
    // played and handed to the parent.
    CopyName(c.name, msg->name, kNameUnits);
    for (uint32_t i = 0; i < 4; ++i)
      c.key[i] = msg->key[i];
    c.mapId        = msg->mapId;
    c.summaryBytes = msg->summaryBytes;
    // Bytes past the received length are zeroed, so nothing of an earlier attempt remains behind a
    // shorter summary.
    for (uint32_t i = 0; i < NET_CHARACTER_SUMMARY_MAX; ++i)
      c.summary[i] = i < msg->summaryBytes ? static_cast<const uint8_t*>(msg->summary)[i] : 0;
    // The creation stands, so the new slot order is kept and there is nothing left to restore.
    m_orderBefore.Clear();
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, c.name);
    Enable(false);
    CrContextSetCreated(m_context);
    FrameCreate(m_frame, 0, CHAR_CREATE_CHILD_NET_CANCEL, DlgNetCancelProc, 0, nullptr);
    // Registration and FLAG_COMMITTING both come before GcApiPlayCharacter, since OnAppRecord
    // needs both to receive and accept its answer.
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    m_flags |= FLAG_COMMITTING;
    GcApiPlayCharacter(c.name);
    // Last: a receiver may take the window down.
    UiMsgFriendState offline = {0, 0};
    FrameBroadcastMessage(UI_MSG_FRIEND_STATE, &offline, nullptr);
  }

  void Failed(uint32_t code) {
    // The refused character takes no slot: a retry inserts it afresh.
    if (m_orderBefore.Count()) {
      CharListStoreSavedOrder(m_orderBefore);
      m_orderBefore.Clear();
    }
    Enable(true);
    // The error box quotes the name from the name page, so without that page no box is opened; the
    // order and the controls are already restored by then.
    if (!FrameGetChild(m_frame, CHAR_CREATE_CHILD_NAME))
      return;
    wchar_t name[kNameUnits];
    ReadName(name);
    UiErrorCreateCharCreate(m_frame, CHAR_CREATE_CHILD_CREATE_ERROR, code, name);
  }

  // Owned by the window: created in OnCreate, destroyed in OnDestroy. The rows receive this same
  // pointer and share the choices made so far through it.
  CrContext*       m_context        = nullptr;
  FrameId          m_pregame        = 0;
  uint32_t         m_flags          = 0;
  bool             m_requestPending = false;
  // Holds the typed name during a request and the full answer after Created.
  CharCreateResult m_character      = {};
  CArray<uint8_t>  m_orderBefore;  // the saved order while a request is in flight
};

// ---------------------------------------------------------------------------
// Camera help

class CCameraHelp : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    if (FrameId text = FrameCreate(m_frame, HELP_TEXT_STYLES, HELP_CHILD_TEXT, CtlTextProc,
                                   (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp")) {
      const uint32_t color = HELP_TEXT_COLOR;
      CtlTextSetColor(text, &color);
      CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, HELP_TEXT_EFFECTS);
    }
    if (FrameId image = FrameCreate(m_frame, 0, HELP_CHILD_IMAGE, CtlImgProc, 0, L"ImgHelp"))
      SetPicture(image);
    FrameSubclass(m_frame, UiArtPanelProc, 0);
    FrameApplyForm(m_frame, L"CharCreate-CameraHelp");
  }

 private:
  static void SetPicture(FrameId image) {
    HGrMaterial material = UiArtLoadMaterial(HELP_ART, HELP_TEXTURE_FLAGS, HELP_OP, HELP_LAYER_FLAGS, HELP_SORT);
    if (!material) {
      // Without the art the help still shows its text; only the image stays empty.
      LogMsg(2, "CharCreate: camera help picture missing");
      return;
    }
    CtlImgDescription desc = {material, 1, 1, 0, 0, HELP_WIDTH, HELP_HEIGHT};
    CtlImgSetImage(image, &desc);
    // The loaded handle is held only until the image has been set, so the release has to follow
    // CtlImgSetImage.
    HandleRelease(material);
  }
};

// ---------------------------------------------------------------------------
// Title and create button: classes on the game's caption and button.

bool LevelMessage(const FrameMsgHdr* hdr) {
  // Class init and shutdown are answered by the two procedures below themselves and not passed on
  // to the base procedure.
  return hdr->msgId == FRAME_MSG_CLASS_INIT || hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN;
}

// The query names the caption procedure as base and adds styles to those already set. The text
// given here is only a starting value; TablePass replaces it with the title of the state.
int CrStateTitleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
    *q->baseProc      = UiCtlCaptionProc;
    *q->styles |= TITLE_STYLES;
    *q->baseParam = (uintptr_t)TextEncode(TEXT_TITLE);
    return 1;
  }
  if (LevelMessage(hdr))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

int CrStateCreateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery*  q       = static_cast<FrameBaseQuery*>(data);
    // The create parameter is the context from CreateRow. It decides whether the button starts
    // disabled; later changes arrive through CR_MSG_CAN_CREATE_CHANGED in the window.
    const CrContext* context = reinterpret_cast<const CrContext*>(q->createParam);
    *q->baseProc             = UiCtlBtnProc;
    *q->styles |= CREATE_STYLES;
    if (!context || !CrContextCanCreate(context))
      *q->styles |= FRAME_STYLE_DISABLED;
    *q->baseParam = (uintptr_t)TextEncode(TEXT_CREATE);
    return 1;
  }
  if (LevelMessage(hdr))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

void CrWizardPlaySound() {
  wchar_t name[3];
  FileIdToName(WIZARD_SOUND, name);
  UiPlaySound(name, false);
}

int CharCreateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Message() needs the instance, so it is asked only once one exists. What it does not take, and
  // messages with lower ids, go to the common procedure.
  if (hdr->param && *hdr->param && hdr->msgId >= 0x10000000 &&
      static_cast<CCharCreate*>(UiCtlInstanceGet(hdr))->Message(hdr->msgId, data))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCharCreate>);
}

int CrCameraHelpProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCameraHelp>);
}
