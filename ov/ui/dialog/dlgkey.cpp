// The key bindings page: the player picks an action, presses a key in the
// capture field and assigns it; bindings are cleared one by one, reset to
// the game's defaults or reverted to the map the page opened with. Every
// change is stored at once as the key map preference, which replaces the
// frame system's key remap table.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/dlgplace.h"

namespace {

// Holds the working key map in s_keys, one entry per key, and drives the page that edits it. An
// entry is either an action code or the key's own code, which means unbound. Create fills the map
// through DlgKeyBinding and takes the snapshot for Revert; Notify then routes child events to
// ShowAction, Update, Assign, Clear or Replace, and those that change the map end in Store. The
// capture field reports a pressed key by notification, and Update keeps it in s_currKey. The state
// is file-wide, so one page may exist at a time.
static_assert((uint32_t)DLG_KEY_KEYS_COUNT == (uint32_t)CONST_KEYS && (uint32_t)DLG_KEY_KEYS_COUNT == (uint32_t)PREF_KEYS,
              "one key count");

uint32_t s_keys[DLG_KEY_KEYS_COUNT];
// The map as Create read it, after entries naming no action were turned into unbound ones. Stores
// leave it alone, so Revert stays possible however many changes were made since the opening.
uint32_t s_savedKeys[DLG_KEY_KEYS_COUNT];
// The captured key waiting to be assigned. DLG_KEY_NONE is not below the key count, so the range
// test in Update takes it as nothing captured.
uint32_t s_currKey = DLG_KEY_NONE;
int32_t  s_instance;

constexpr uint32_t kTextColor = 0xFFFFEAB8;
constexpr uint32_t kListItemFields = CTL_LIST_FIELD_VALUE | CTL_LIST_FIELD_TEXT;  // 48
// The decode slot of the capture field's key name.
constexpr uint32_t kKeyNameSlot = 0x4B4E;

// The range is half open: CONST_KEY_TERM itself is not an action.
bool IsAction(uint32_t code) { return code >= CONST_KEY_FIRST && code < CONST_KEY_TERM; }

FrameId Child(FrameId page, int32_t code) { return FrameGetChild(page, code); }

// The action list is not a direct child of the page but the inner page of the scrolling view, so
// the view has to be asked for it. Gives 0 while the view does not exist.
FrameId ActionList(FrameId page) {
  FrameId list = 0;
  if (FrameId view = Child(page, DLG_KEY_ACTIONS))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list;
}

// Rows of the action list carry the action code as their item code, so the selection is the action
// itself. A row must be selected before this is called; Create therefore selects one before it
// calls ListKeys or Update.
uint32_t SelectedAction(FrameId page) {
  int32_t action = 0;
  bool    selected = CtlFrameListGetSelection(ActionList(page), &action);
  ASSERTMSG(selected && IsAction((uint32_t)action), "actionSelected");
  return (uint32_t)action;
}

bool DiffersFromDefault() {
  return memcmp(s_keys, ConstKeyGetDefaultMap(), sizeof(s_keys)) != 0;
}

// Callers run this last, when the map, the lists and the buttons already agree, because storing
// also makes the frame system take over the new table.
void Store() { PrefSetKeyMap(DLG_KEY_KEYS_COUNT, s_keys); }

// The key code goes into the row's value, and Clear reads it back from there, so nothing depends
// on the row's position. ConstKeyGetInfo names keys and actions alike.
void AppendKey(FrameId list, uint32_t key) {
  CtlListItemMsg item = {};
  item.fieldMask = kListItemFields;
  item.value = key;
  item.index = CTL_LIST_INDEX_NULL;
  item.text = const_cast<wchar_t*>(ConstKeyGetInfo(key));
  FrameSendMessage(list, CTL_LIST_MSG_INSERT, &item, nullptr);
}

// Rebuilds the key list for the selected action by scanning the whole map, since several keys may
// share one action. Clear is disabled first because the rebuilt rows start without a picked one.
void ListKeys(FrameId page) {
  FrameEnable(Child(page, DLG_KEY_CLEAR), false);
  FrameId list = Child(page, DLG_KEY_KEYS);
  FrameSendMessage(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
  const uint32_t action = SelectedAction(page);
  for (uint32_t key = 0; key < DLG_KEY_KEYS_COUNT; ++key)
    if (s_keys[key] == action)
      AppendKey(list, key);
}

// Brings the buttons and the status line in step with the captured key and the map. Pass
// checkButtons as true after the map has changed; a new capture or another action cannot alter how
// the map compares with the defaults or the snapshot, so those calls skip both comparisons.
void Update(FrameId page, uint32_t key, bool checkButtons) {
  s_currKey = key;
  if (checkButtons) {
    FrameEnable(Child(page, DLG_KEY_RESET), DiffersFromDefault());
    FrameEnable(Child(page, DLG_KEY_REVERT), memcmp(s_keys, s_savedKeys, sizeof(s_keys)) != 0);
  }
  const uint32_t action = SelectedAction(page);
  const bool     captured = key < DLG_KEY_KEYS_COUNT;
  // Assign needs a captured key that may be bound and is not yet bound to the selected action. The
  // last condition also keeps Assign from appending a key that the list already shows.
  FrameEnable(Child(page, DLG_KEY_ASSIGN), captured && key != DLG_KEY_NOT_BINDABLE && s_keys[key] != action);
  FrameId status = Child(page, DLG_KEY_STATUS);
  if (!captured) {
    CtlTextSetCodedText(status, TextEncode(1));
    return;
  }
  const uint32_t bound = s_keys[key];
  // An entry equal to its own key is unbound, and looking it up would give the key's name instead
  // of an action's, so a fixed string takes its place.
  std::wstring   name(bound == key ? TextEncode(165) : ConstKeyGetInfo(bound));
  CtlTextSetCodedText(status, TextEncodeF(164, TEXT_PARAM_SEG1, name.c_str(), 0));
}

void ShowAction(FrameId page, uint32_t action) {
  CtlTextSetCodedText(Child(page, DLG_KEY_ACTION_NAME), ConstKeyGetInfo(action));
  ListKeys(page);
  // The captured key outlives a change of action, but whether it can be assigned depends on the
  // action, so the same key is evaluated again.
  Update(page, s_currKey, false);
}

void Assign(FrameId page) {
  const uint32_t action = SelectedAction(page);
  ASSERTMSG(s_currKey < DLG_KEY_KEYS_COUNT, "s_currKey < arrsize(s_keys)");
  // Overwriting the entry also takes the key away from its former action, as a key holds one
  // action at most. That action's list is not on screen, so only the new row has to be added.
  s_keys[s_currKey] = action;
  AppendKey(Child(page, DLG_KEY_KEYS), s_currKey);
  CtlEditSetTextEx(Child(page, DLG_KEY_CAPTURE), L"");
  // The capture is used up: with DLG_KEY_NONE the Assign button goes disabled until another key is
  // pressed.
  Update(page, DLG_KEY_NONE, true);
  Store();
}

// Unbinds the key picked in the list. It relies on the Clear button being enabled only while a row
// is selected; the asserts state that rule.
void Clear(FrameId page) {
  FrameId list = Child(page, DLG_KEY_KEYS);
  int32_t row = -1;
  FrameSendMessage(list, CTL_LIST_MSG_GET_SELECTION, nullptr, &row);
  CtlListItemMsg item = {};
  item.fieldMask = CTL_LIST_FIELD_VALUE;
  item.index = (uint32_t)row;
  FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, &item, nullptr);
  ASSERTMSG(row >= 0 && item.index != CTL_LIST_INDEX_NULL, "item.index != CTL_LIST_INDEX_NULL");
  ASSERTMSG(item.value < DLG_KEY_KEYS_COUNT, "(unsigned)item.param < arrsize(s_keys)");
  s_keys[item.value] = item.value;
  FrameSendMessage(list, CTL_LIST_MSG_REMOVE, reinterpret_cast<void*>((uintptr_t)(uint32_t)row), nullptr);
  // The capture is kept and evaluated again: if the cleared key is also the captured one, its
  // status turns to unbound and it can be assigned once more.
  Update(page, s_currKey, true);
  Store();
}

// Takes over a whole map, for both Reset and Revert. The map must hold DLG_KEY_KEYS_COUNT entries.
// The selected action and the captured key stay as they are.
void Replace(FrameId page, const uint32_t* map) {
  memcpy(s_keys, map, sizeof(s_keys));
  ListKeys(page);
  Update(page, s_currKey, true);
  Store();
}

FrameId Text(FrameId page, int32_t code, uint32_t style, uint32_t stringId) {
  FrameId text = FrameCreate(page, style, code, CtlTextProc, stringId ? (uintptr_t)TextEncode(stringId) : 0, nullptr);
  CtlTextSetColor(text, &kTextColor);
  return text;
}

FrameId Button(FrameId page, int32_t code, uint32_t style, uint32_t stringId) {
  return FrameCreate(page, style, code, UiCtlBtnProc, (uintptr_t)TextEncode(stringId), nullptr);
}

void Create(FrameId page) {
  FrameId title = Text(page, DLG_KEY_TITLE, 0x100, 38703);
  FrameSetTextStyle(title, 8);
  s_currKey = DLG_KEY_NONE;
  const uint32_t* stored = PrefGetKeyMap();
  // Entries naming no action come from damaged server data: those keys show
  // unbound.
  bool damaged = false;
  for (uint32_t key = 0; key < DLG_KEY_KEYS_COUNT; ++key) {
    // Only the working copy is corrected here. The preference keeps its damaged entries until the
    // next Store writes the whole map.
    s_keys[key] = DlgKeyBinding(stored, key);
    damaged |= s_keys[key] != stored[key];
  }
  if (damaged) {
    // The flag lives as long as the program, so opening the page again does not repeat the line.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "DlgKey: key map entries naming no action show unbound");
    }
  }
  // The snapshot is taken from the corrected map, so Revert never brings a damaged entry back.
  memcpy(s_savedKeys, s_keys, sizeof(s_keys));

  Text(page, DLG_KEY_ACTION_CAPTION, 0x100, 167);
  FrameId view = FrameCreate(page, 0x20000, DLG_KEY_ACTIONS, UiCtlViewProc, 0, nullptr);
  FrameSubclass(view, UiCtlPanelProc, 0);
  CtlViewChildParam listParam = {0, CtlFrameListSelProc, 0};
  FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &listParam, nullptr);
  FrameId actions = ActionList(page);
  // The action code serves as the row's item code, which is what SelectedAction and the selection
  // notification hand back.
  for (uint32_t action = CONST_KEY_FIRST; action < CONST_KEY_TERM; ++action)
    CtlFrameListCreateItem(actions, 0x4000, (int32_t)action, UiCtlListRowProc, (uintptr_t)ConstKeyGetInfo(action));
  FrameSendMessage(actions, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(CtlTextSelectableSortHandler),
                   nullptr);
  Text(page, DLG_KEY_ACTION_NAME, 0x40100, 0);
  FrameCreate(page, 0x100, DLG_KEY_CAPTURE, DlgKeyCaptureProc, 0, nullptr);
  Text(page, DLG_KEY_CAPTURE_CAPTION, 0x100, 168);
  Text(page, DLG_KEY_STATUS, 0x40100, 0);
  Text(page, DLG_KEY_KEYS_CAPTION, 0x100, 169);
  FrameId keys = FrameCreate(page, 0, DLG_KEY_KEYS, UiCtlListProc, 0, nullptr);
  FrameSubclass(keys, UiCtlPanelProc, 0);
  Button(page, DLG_KEY_ASSIGN, 0x224102, 20);
  Button(page, DLG_KEY_CLEAR, 0x220102, 21);
  Button(page, DLG_KEY_RESET, 0x220100, 41930);
  // The working map and the snapshot are equal at this point, so there is nothing to revert yet.
  FrameEnable(Button(page, DLG_KEY_REVERT, 0x220100, 41982), false);

  // The selection has to exist before ListKeys and Update run, as both assert it through
  // SelectedAction.
  CtlFrameListSelectItem(actions, (int32_t)CONST_KEY_FIRST);
  CtlTextSetCodedText(Child(page, DLG_KEY_ACTION_NAME), ConstKeyGetInfo(CONST_KEY_FIRST));
  ListKeys(page);
  Update(page, DLG_KEY_NONE, false);
  // Update was told to leave the two map buttons alone, so Reset gets its state here: a stored map
  // may differ from the defaults from the start.
  FrameEnable(Child(page, DLG_KEY_RESET), DiffersFromDefault());
}

void Notify(FrameId page, const FrameNotifyRecord* note) {
  switch (note->childCode) {
    case DLG_KEY_ACTIONS:
      // The value is checked before use, so a notification without a valid action does not reach
      // the name lookup or the lists.
      if (note->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED && IsAction(note->value)) {
        ShowAction(page, note->value);
      } else if (note->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && note->data) {
        // A row's name arrived: it moves to its place in the sort order.
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(note->data);
        if (item->notifyId == CTL_TEXTSEL_NOTIFY_DECODED)
          CtlSendValue(ActionList(page), CTL_FRAMELIST_MSG_SORT_ITEM, (uintptr_t)(uint32_t)item->childCode);
      }
      break;
    case DLG_KEY_KEYS:
      // The value is the picked row, or CTL_LIST_INDEX_NULL when no row is selected any more.
      if (note->notifyId == CTL_LIST_NOTIFY_SELECTED)
        FrameEnable(Child(page, DLG_KEY_CLEAR), note->value != CTL_LIST_INDEX_NULL);
      break;
    case DLG_KEY_CAPTURE:
      // The value is the pressed key, or DLG_KEY_NONE when the field was emptied. The map is
      // untouched, so the map buttons are not compared again.
      if (note->notifyId == DLG_KEY_NOTIFY_CAPTURED)
        Update(page, note->value, false);
      break;
    case DLG_KEY_ASSIGN:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK)
        Assign(page);
      break;
    case DLG_KEY_CLEAR:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK)
        Clear(page);
      break;
    case DLG_KEY_RESET:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK)
        Replace(page, ConstKeyGetDefaultMap());
      break;
    case DLG_KEY_REVERT:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        uint32_t saved[DLG_KEY_KEYS_COUNT];
        memcpy(saved, s_savedKeys, sizeof(saved));
        Replace(page, saved);
      }
      break;
    default:
      break;
  }
}


float UnboundedWidth(FrameId frame) {
  FramePoint size = {0, 0};
  if (frame)
    FrameMeasureUnbounded(&size, frame);
  return size.x;
}


// Places a title across the top, a right column as wide as its widest text and the action list in
// the space left over. Vertical positions count from the bottom edge, so the title sits at H -
// titleH and the column grows upward from 0.
void Arrange(FrameId page, const FrameArrangeRecord* arrange) {
  const float W = arrange->clientWidth, H = arrange->clientHeight;
  const float f = FrameGetFontHeight(page);
  FrameId     title = Child(page, DLG_KEY_TITLE);
  const float titleH = DlgMeasure(title, W).y;
  DlgPlace(title, 0, H - titleH, W, titleH);
  const float top = H - titleH - f;

  float widest = 162;
  for (int32_t code : {DLG_KEY_KEYS_CAPTION, DLG_KEY_STATUS, DLG_KEY_CAPTURE_CAPTION})
    widest = std::max(widest, UnboundedWidth(Child(page, code)));
  // With W = 700 and no text wider than 162, the column starts at 538 and is 162 wide, which puts
  // the 130 wide buttons at 554. If the texts need more than W, the column starts at 0 and takes
  // the full width.
  const float colX = std::max(0.0f, W - widest), colW = W - colX;

  FrameId     keysCaption = Child(page, DLG_KEY_KEYS_CAPTION);
  const float captionH = DlgMeasure(keysCaption, colW).y;
  DlgPlace(keysCaption, colX, top - captionH, colW, captionH);

  // The right column from its bottom upward.
  float       y = 0;
  const float btnX = colX + (colW - 130) / 2;
  // Listed from the bottom up; -1 stands for a gap of half a font height.
  const int32_t column[] = {DLG_KEY_REVERT, DLG_KEY_RESET, -1, DLG_KEY_CLEAR, DLG_KEY_ASSIGN, -1};
  for (int32_t code : column) {
    if (code < 0) {
      y += f / 2;
      continue;
    }
    FrameId     btn = Child(page, code);
    const float h = DlgMeasure(btn, 130).y;
    DlgPlace(btn, btnX, y, 130, h);
    y += h;
  }
  DlgPlace(Child(page, DLG_KEY_STATUS), colX, y, colW, 2.5f * f);
  y += 2.5f * f + f / 2;
  for (int32_t code : {DLG_KEY_CAPTURE, DLG_KEY_CAPTURE_CAPTION}) {
    FrameId     frame = Child(page, code);
    const float h = DlgMeasure(frame, colW).y;
    DlgPlace(frame, colX, y, colW, h);
    y += h;
  }
  y += f / 2;
  // The key list takes whatever height remains between the capture caption and its own caption.
  DlgPlace(Child(page, DLG_KEY_KEYS), colX, y, colW, top - captionH - y);

  // The left part.
  const float leftW = std::max(0.0f, colX - f);
  FrameId     actionCaption = Child(page, DLG_KEY_ACTION_CAPTION);
  const float actionCaptionH = DlgMeasure(actionCaption, leftW).y;
  DlgPlace(actionCaption, 0, top - actionCaptionH, leftW, actionCaptionH);
  DlgPlace(Child(page, DLG_KEY_ACTION_NAME), 0, 0, leftW, 4.5f * f);
  // The action name fills the lowest 4.5 font heights and one more is left as a gap: with f = 16
  // the list starts at 88.
  const float listY = 4.5f * f + f;
  DlgPlace(Child(page, DLG_KEY_ACTIONS), 0, listY, leftW, top - actionCaptionH - listY);
}

}  // namespace

// Gives the action a key is bound to, or the key itself when it is unbound. The range test comes
// before the read, so a key past the table never indexes the map. An entry that names no action
// counts as unbound: if map[3] is 298 and that is no action, the result is 3.
uint32_t DlgKeyBinding(const uint32_t* map, uint32_t key) {
  if (key >= DLG_KEY_KEYS_COUNT)
    return key;
  const uint32_t entry = map[key];
  return IsAction(entry) ? entry : key;
}

int DlgKeyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  if (page) {
    switch (hdr->msgId) {
      case FRAME_MSG_CREATE:
        // The count goes from 0 to 1 here and back to 0 on destroy; a second page would share and
        // overwrite the first one's map.
        ASSERTMSG(!s_instance++, "!s_instance++");
        Create(page);
        break;
      case FRAME_MSG_DESTROY:
        ASSERTMSG(!--s_instance, "!--s_instance");
        break;
      case FRAME_MSG_CHILD_NOTIFY:
        Notify(page, static_cast<const FrameNotifyRecord*>(data));
        // Handling a notification can end with the page destroyed, in which case the message must
        // not travel on to the next procedure.
        if (!FrameIsValid(page))
          return 1;
        break;
      case FRAME_MSG_ARRANGE:
        Arrange(page, static_cast<const FrameArrangeRecord*>(data));
        break;
      default:
        break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Capture field: nothing can be typed; a key pressed shows its name.

namespace {

// Asks for the key's name and notifies the page without waiting for it. The name comes back later
// as FRAME_MSG_DECODED_TEXT, and only then does the field hold text.
void Captured(FrameId field, uint32_t key) {
  FrameDecodeText(field, ConstKeyGetInfo(key), kKeyNameSlot);
  FrameNotify(field, DLG_KEY_NOTIFY_CAPTURED, key, nullptr);
}

// Removes keys with the same codes and flags it registered them with, so both directions stay in
// one place and cannot drift apart.
void RegisterCaptureKeys(FrameId field, bool on) {
  auto apply = on ? FrameRegisterKey : FrameUnregisterKey;
  apply(field, 9, 1);
  for (uint32_t key = 32; key <= 43; ++key)
    apply(field, key, 4);
}

}  // namespace

// An edit control underneath supplies the text; this procedure decides which keys reach it.
int DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId field = hdr->frameId;
  if (!field) {
    if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlEditProc;
      return 1;
    }
    return 0;
  }
  switch (hdr->msgId) {
    case FRAME_MSG_CHAR:
      return 1;
    case FRAME_MSG_KEY_DOWN: {
      const uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      const bool     filled = CtlEditGetTextLength(field) != 0;
      // In an empty field these keys are captured like others. Once a name is shown they go to the
      // edit control, so pressing 9 twice captures it first and passes it on the second time.
      if (filled && (key == 9 || key == 20 || key == 22))
        break;
      if (filled && key == DLG_KEY_CLEAR_FIELD) {
        CtlEditSetTextEx(field, L"");
        FrameNotify(field, DLG_KEY_NOTIFY_CAPTURED, DLG_KEY_NONE, nullptr);
        return 1;
      }
      // Swallowed without a notification, so an earlier capture stays in force.
      if (key == DLG_KEY_NOT_BINDABLE)
        return 1;
      // Codes outside the key table are not keys of this page.
      if (key >= DLG_KEY_KEYS_COUNT)
        break;
      Captured(field, key);
      return 1;
    }
    case FRAME_MSG_FOCUS:
      // Non-null data means the field gains the focus, null that it loses it.
      RegisterCaptureKeys(field, data != nullptr);
      break;
    case FRAME_MSG_DESTROY:
      RegisterCaptureKeys(field, false);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* text = static_cast<const FrameDecodedText*>(data);
      // Decoded text for another slot belongs to the edit control and is passed on.
      if (text->slot != kKeyNameSlot)
        break;
      CtlEditSetTextEx(field, text->text ? text->text : L"");
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
