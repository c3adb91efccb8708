#pragma once
// The game's own controls: panel handlers aside, their class procedures
// (the engine's controls with the game's look), class flags and messages.
#include <cstdint>

#include "engine/controls/controls.h"
#include "engine/frame/frame.h"

// ---------------------------------------------------------------------------
// Game button and check box: the engine button with the game's look.

// Class flags of UiCtlBtnProc.
enum : uint32_t {
  UI_BTN_COMPACT       = 0x01,  // compact art set and insets
  UI_BTN_MIN_WIDTH_100 = 0x02,
  UI_BTN_MIN_WIDTH_120 = 0x04,  // only without UI_BTN_MIN_WIDTH_100
};
// Frame styles the game button reads.
enum : uint32_t {
  UI_BTN_STYLE_BACKGROUND = 0x20000,   // the game's background art (push button look)
  UI_BTN_STYLE_PROMINENT  = 0x404000,  // either bit selects the prominent art set
};

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Dialog frame: the look and the non-client behaviour of a game window.

// Class flags of UiCtlDlgProc. Its class parameter word is the highlight
// colour (ARGB; a non-zero alpha highlights).
enum : uint32_t {
  UI_DLG_CLOSE_BOX      = 0x01,
  UI_DLG_NO_CLOSE_KEY   = 0x02,
  UI_DLG_NO_MOVE_REPORT = 0x04,
  UI_DLG_RESIZE_WIDTH   = 0x08,  // implies UI_DLG_TITLE
  UI_DLG_RESIZE_HEIGHT  = 0x10,  // implies UI_DLG_TITLE
  UI_DLG_THIN           = 0x20,
  UI_DLG_TITLE          = 0x40,
  UI_DLG_TRANSLUCENT    = 0x80,  // without a title strip
};
enum : uint32_t {
  // Data: const uint32_t*, the ARGB highlight colour.
  UI_DLG_MSG_SET_HIGHLIGHT = 0x7FFFFFFF,
  // Broadcast after the player moved or resized a dialog; data: its frame id.
  UI_MSG_DLG_MOVED = 0x10000083,
  // Broadcast by the preferences when a flag changed; data: {id, value}.
  UI_MSG_PREF_FLAG = 0x1000013F,
};
// The flag preference that keeps the cancel key from closing dialogs.
enum : uint32_t { UI_PREF_FLAG_NO_CLOSE_KEY = 69 };
// The cancel key.
enum : uint32_t { UI_KEY_CANCEL = 9 };

int  UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// Registers the cancel key for the frame when it has a close box, the key
// is allowed and preference 69 is off; otherwise removes that registration.
void UiCtlDlgUpdateCloseKey(FrameId frameId, bool hasCloseBox, bool closeKeyAllowed);
// Above the engine's message dialog: the game's buttons and view for it.
int  UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// The engine's scrolling view with the game's scroll bar.
int  UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game UI shell knows the game message dialog by this name.
inline constexpr FrameProc UiCtlMessageDialogProc = UiCtlMsgDlgProc;

// ---------------------------------------------------------------------------
// Panels, tip frames, hints and separators

// Class flags of UiCtlPanelProc; the first of 0x01, 0x08, 0x02, 0x04, 0x10
// that is set chooses the art.
enum : uint32_t {
  UI_PANEL_OVERLAY     = 0x01,  // drawn on layer 9, insets left to the classes below
  UI_PANEL_BRIGHT      = 0x02,
  UI_PANEL_DARK        = 0x04,
  UI_PANEL_FRAMED      = 0x08,
  UI_PANEL_PLAIN       = 0x10,
  UI_PANEL_TRANSLUCENT = 0x20,  // the art tinted 0x80FFFFFF
};
// Class flags of UiCtlTipProc and UiCtlHintProc.
enum : uint32_t {
  UI_TIP_CLOSE_BOX    = 0x01,
  UI_HINT_CLOSE_BOX   = 0x01,
  UI_HINT_WARNING     = 0x02,
  UI_HINT_ALTERNATE   = 0x04,
};
// Frame styles of UiCtlSeparatorProc.
enum : uint32_t {
  UI_SEPARATOR_STYLE_BRIGHT   = 0x1000,
  UI_SEPARATOR_STYLE_FRAMED   = 0x2000,
  UI_SEPARATOR_STYLE_VERTICAL = 0x4000,
};
// The highlight colour of a tip frame or dialog (data: const uint32_t* ARGB);
// the colour lives in the class parameter word.
enum : uint32_t { UI_CTL_MSG_SET_COLOR = 0x7FFFFFFF };

int UiCtlPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTipTextProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the coded caption.
int UiCtlTipBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlHintProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Drop list, list and tab-page looks

int UiCtlDropListProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlDropListPopupProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlListProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlListRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlAutoCompletePopupProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlAutoCompleteProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageFrameProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageTabProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageCaptionProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Edit box, labelled edit and input-method windows

// Content request kind of the input-method indicator.
enum : uint32_t { UI_EDIT_RECT_IME_INDICATOR = 12 };
// The labelled edit's control messages beside those it hands to its edit
// box (70 to 81).
enum : uint32_t {
  UI_LABELLED_EDIT_MSG_LABEL_SIZE = 82,  // result: FramePoint, the label's unbounded size
  UI_LABELLED_EDIT_MSG_LABEL_COLOR = 83,  // data: const uint32_t*, the label's text colour
};
// Create parameter of UiCtlLabelledEditProc.
struct UiLabelledEditParam {
  uint32_t       editStyles;
  const wchar_t* codedLabel;
};
// The indicator image for an input method's language and conversion mode
// word, or -1 for none.
int32_t UiCtlImeIndicatorIndex(uint32_t language, uint32_t mode);

int UiCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlLabelledEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImePageNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImePagePrevProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeRowNumberProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlArrowBtnProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Group header, expand button, bullet, slider look and shy text

// Frame styles of UiCtlGroupHeaderProc.
enum : uint32_t {
  UI_GROUP_HEADER_STYLE_FIXED      = 0x1000,  // no expand button, the name disabled
  UI_GROUP_HEADER_STYLE_NAME_INERT = 0x2000,  // the name takes no mouse input
};
enum : uint32_t {
  UI_GROUP_HEADER_MSG_GET_OPEN   = 70,  // result: uint32_t
  UI_GROUP_HEADER_MSG_GET_NAME   = 71,  // result: CArray<wchar_t>, the decoded name
  UI_GROUP_HEADER_MSG_SET_OPEN   = 72,  // data: boolean
  UI_GROUP_HEADER_MSG_SET_NAME   = 73,  // data: coded name
  UI_GROUP_HEADER_NOTIFY_OPEN    = 6,   // value: 1 opened, 0 closed
  UI_GROUP_HEADER_NOTIFY_DECODED = 7,   // the name was decoded; value: the slot
  UI_BULLET_MSG_SET_STATE        = 74,  // data: the state; 0 shows image 1
  UI_TEXT_SHY_MSG_SET_WATCHED    = 78,  // data: the child code of the watched sibling, -1 none
};
// Create parameter: the coded name.
int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* data, void* result);
// The expand button (checked = expanded).
int UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlBulletProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlSliderProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTextShyProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Drop menu: a toggle button that opens a list of entries below it.

// Create parameter of UiCtlDropMenuProc: the button's procedure (based on
// UiCtlDropMenuButtonProc, it draws the content kinds below) and its create
// parameter, which becomes the button's value.
struct UiDropMenuParam {
  FrameProc buttonProc;
  uintptr_t buttonParam;
};
// An entry's frame: its procedure (null: UiCtlDropMenuEntryProc), its icon
// (procedure null: none) and its coded text (null: none).
struct UiDropMenuItem {
  FrameProc      entryProc;
  FrameProc      iconProc;
  uintptr_t      iconParam;
  const wchar_t* codedText;
};
// Data of the add messages: the value reported when the entry is chosen.
struct UiDropMenuEntry {
  uint32_t       value;
  UiDropMenuItem item;
};
enum : uint32_t {
  UI_DROPMENU_MSG_ADD           = 70,  // data: const UiDropMenuEntry*
  UI_DROPMENU_MSG_ADD_DISABLED  = 71,  // data: const UiDropMenuEntry*
  UI_DROPMENU_MSG_ADD_SEPARATOR = 72,  // data: FrameProc, null: UiCtlSeparatorProc
  UI_DROPMENU_MSG_GET_BUTTON    = 73,  // result: FrameId
  UI_DROPMENU_MSG_CLEAR         = 74,
  UI_DROPMENU_MSG_SET_VALUE     = 75,  // data: the button's value
  UI_DROPMENU_NOTIFY_OPENED     = 6,
  UI_DROPMENU_NOTIFY_CHOSEN     = 7,   // value: the entry's value
};
// The toggle button's messages and the content kinds it asks of itself
// (FRAME_MSG_ADD_RECT; the word is the value for kinds 4 and 5).
enum : uint32_t {
  UI_DROPMENU_BTN_MSG_SET_HOT   = 70,  // data: boolean
  UI_DROPMENU_BTN_MSG_SET_VALUE = 71,  // data: the value
  UI_DROPMENU_BTN_MSG_SET_OPEN  = 72,  // data: boolean
  UI_DROPMENU_BTN_STYLE_INERT   = 0x1000,  // no mouse input, no background
  UI_DROPMENU_RECT_OPEN         = 1,
  UI_DROPMENU_RECT_CLOSED       = 2,
  UI_DROPMENU_RECT_HOT          = 3,
  UI_DROPMENU_RECT_ICON_OPEN    = 4,
  UI_DROPMENU_RECT_ICON_CLOSED  = 5,
  UI_DROPMENU_ENTRY_NOTIFY_CHOSEN = 6,
  UI_DROPMENU_ICON_MSG_HOT      = 70,  // sent to an entry's icon; data: boolean
};
int UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Window placement proxy, stat rows and their small companions

// Create parameter of UiCtlPlaceProc.
struct UiPlaceParam {
  int32_t  targetCode;  // the target is the proxy's sibling with this code
  uint32_t windowPref;  // its window position preference
};
enum : uint32_t {
  UI_MSG_PLACE_DESTROY = 0x10000174,
  UI_MSG_PLACE_SHOW    = 0x10000175,  // data: shown
  UI_PLACE_STYLE_TARGET_FLAG = 0x800,  // of the target: passed to the placement flags
};
enum : uint32_t {
  UI_STAT_MSG_SET_NAME   = 70,  // data: coded name
  UI_STAT_MSG_SET_VALUE  = 71,  // data: coded value
  UI_STAT_MSG_SET_NUMBER = 72,  // data: the value as int32_t
};
int UiCtlPlaceProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlStatProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlStatValueProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTitledFrameProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlSmallTextProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Animated selection frame: a band scrolling around the frame's rectangle.

enum : uint32_t { UI_ANIM_SELECTION_STYLE_NARROW = 0x1000 };  // slower, narrower band
int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Hide-UI button: while checked, hides the interface and the cursor after
// ten seconds without input.

enum : uint32_t { UI_HIDE_UI_MSG_SET_CHECKED = 71 };  // data: boolean, armed like a click
int UiCtlHideUiProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlHideUiContainerProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// District chooser

// A district of a map: mission (877 none), territory (0 to 6, -2 the
// international districts; 7 none), district language (18 none) and number
// (0 any; (uint32_t)-1 none).
struct UiDistrict {
  uint32_t mission;
  int32_t  territory;
  uint32_t language;
  uint32_t instance;
};
enum : int32_t { UI_CTL_TERRITORY_INTERNATIONAL = -2, UI_CTL_TERRITORIES = 7 };
enum : uint32_t {
  UI_CTL_DISTRICT_LANGUAGES  = 18,
  UI_DISTRICT_REGIONS    = 6,
  UI_DISTRICT_NUMBER_MAX = 4095,  // the largest number a list item carries
};
// Frame styles of UiCtlDistrictProc.
enum : uint32_t {
  UI_DISTRICT_STYLE_FULL_WIDTH = 0x1000,  // the list takes the full width; OK reads text 687
  UI_DISTRICT_STYLE_TRAVEL     = 0x2000,  // confirms and asks the shell to travel
};
enum : uint32_t {
  // Both procedures: data: const UiDistrict*, the district to show.
  UI_DISTRICT_MSG_SET = 70,
  // To the chooser's parent outside travel mode: data: const UiDistrict*.
  UI_DISTRICT_NOTIFY_CHOSEN = 6,
  // The selection dialog's notifications; data: const UiDistrict* (70, 72).
  UI_DISTRICT_DLG_NOTIFY_OK        = 70,
  UI_DISTRICT_DLG_NOTIFY_CANCEL    = 71,
  UI_DISTRICT_DLG_NOTIFY_SELECTION = 72,
  // Broadcast in travel mode: data: const UiDistrict*, where to travel.
  UI_MSG_DISTRICT_TRAVEL = 0x1000017A,
};
// The list item kinds of the chooser's data words.
enum : uint32_t { UI_DISTRICT_ITEM_ANY = 0, UI_DISTRICT_ITEM_DIALOG = 2, UI_DISTRICT_ITEM_NUMBER = 3 };

int  UiCtlDistrictProc(const FrameMsgHdr* hdr, void* data, void* result);
int  UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// Add an item for a district with any number, or with a number from 1 to
// 4095 (others are refused, logged).
void UiCtlDistrictAddAnyItem(FrameId list, int32_t territory, uint32_t language);
void UiCtlDistrictAddNumberItem(FrameId list, int32_t territory, uint32_t language, uint32_t number);

// ---------------------------------------------------------------------------
// Web links and address buttons

// Control messages of UiCtlWebLinkProc. A link's value comes by pointer;
// a value out of range leaves the link unset (logged).
enum : uint32_t {
  UI_WEBLINK_MSG_SET_PAGE       = 70,  // data: const uint32_t*, URL id 1..51
  UI_WEBLINK_MSG_SET_CHALLENGE  = 71,  // data: const uint32_t*, below 1440
  UI_WEBLINK_MSG_SET_GUILD      = 72,  // data: const wchar_t*, a non-empty name
  UI_WEBLINK_MSG_SET_MISSION    = 73,  // data: const UiWebLinkMission*
  UI_WEBLINK_MSG_SET_SKILL      = 74,  // data: const uint32_t*, below 3433
  UI_WEBLINK_MSG_SET_PROFESSION = 75,  // data: const uint32_t*, below 11
  UI_WEBLINK_MSG_GET_TEXT       = 76,  // data: CArray<wchar_t>*, the label's decoded text
  UI_WEBLINK_MSG_GET_AVAILABLE  = 77,  // data: uint32_t*
  UI_WEBLINK_MSG_SET_CODED_TEXT = 78,  // data: the label's coded text
};
enum : uint32_t {
  UI_WEBLINK_NOTIFY_AVAILABLE = 6,  // a link was set while the page was not available
  UI_WEBLINK_NOTIFY_DECODED   = 7,  // the label decoded its text
};
// Frame style: 8 more units of measured height.
enum : uint32_t { UI_WEBLINK_STYLE_TALL = 0x1000 };
struct UiWebLinkMission {
  uint32_t missionId;   // below 877
  uint32_t missionMap;  // 0 outpost or town, 1 game map
};

int  UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* data, void* result);
// Writes the link's whole address (narrow text); false, with the buffer
// empty, for an unset link or an address that does not fit.
bool UiCtlWebLinkFormat(FrameId link, char* buffer, unsigned chars);

// The address button: a text button whose create parameter is a row of the
// table of 26 pages; message 81 (data: the row) binds it to another row.
enum : uint32_t { UI_URL_ROWS = 26, UI_URL_MSG_SET_ROW = 81 };
int  UiCtlUrlProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Progress bar fills, the action, stat, bordered and flash bars, and the
// scroll bar skin: skins over the engine progress control and the engine
// scroll bar.

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressBorderProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlProgressFlashProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game spinner: two arrows (styles 0x8000 forced), the range by control
// message 79 (CtlScrollRange); notification 6 for the down arrow, 7 for the up.
int UiCtlSpinnerProc(const FrameMsgHdr* hdr, void* data, void* result);
enum : uint32_t { UI_SPINNER_NOTIFY_DOWN = 6, UI_SPINNER_NOTIFY_UP = 7 };

enum : uint32_t {
  UI_CTL_PROGRESS_ACTION_SKINS = 4,  // skin 4: no art
  UI_CTL_PROGRESS_STAT_SKINS   = 9,  // skin 9: no art
  COLOR_IDS                    = 8,  // team colour 8: none
  // Stat bar styles.
  UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS = 0x8000,   // text in any shape, unclipped sideways
  UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME  = 0x10000,  // no insets, a second frame around
  UI_CTL_PROGRESS_STAT_STYLE_DIMMED      = 0x20000,  // dimmed, no fill cross-fade
};

// Control messages of the skins (data words in brackets).
enum {
  // Action bar.
  UI_CTL_PROGRESS_ACTION_MSG_PULSE_0 = CTL_PROGRESS_MSG_REBUILD + 1,  // 80
  UI_CTL_PROGRESS_ACTION_MSG_PULSE_1,                                 // 81
  UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN,                                // 82 (skin 0..4)
  // Stat bar.
  UI_CTL_PROGRESS_STAT_MSG_STATUS_0 = CTL_PROGRESS_MSG_REBUILD + 1,  // 80 (0 or 1)
  UI_CTL_PROGRESS_STAT_MSG_SET_CAP,                                  // 81 (value)
  UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS,                               // 82 (signed count)
  UI_CTL_PROGRESS_STAT_MSG_STATUS_1,                                 // 83 (0 or 1)
  UI_CTL_PROGRESS_STAT_MSG_SET_SKIN,                                 // 84 (skin 0..9)
  UI_CTL_PROGRESS_STAT_MSG_SET_COLOR,                                // 85 (team colour 0..8)
  // Bordered bar.
  UI_CTL_PROGRESS_BORDER_MSG_SET_BORDER_COLOR = CTL_PROGRESS_MSG_REBUILD + 1,  // 80 (ARGB, not 0)
  UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR,                                   // 81 (ARGB, not 0)
  UI_CTL_PROGRESS_BORDER_MSG_SET_ARROWS,                                       // 82 (signed count)
  // Flash bar.
  UI_CTL_PROGRESS_FLASH_MSG_FLASH = CTL_PROGRESS_MSG_REBUILD + 1,  // 80
  UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR,                             // 81 (ARGB)
};

// ---------------------------------------------------------------------------
// Selection highlight: on the content message, the selected item's frame
// (the hovered look while the pointer is over it) around the frame.

int UiCtlSelectionHighlightProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Not built yet (uictlabsent.cpp): procedures that log once and otherwise
// pass every message on, and an operation that does nothing.

// Caption text: white text, text style 8, insets 12, 8, 12, 8.
int  UiCtlCaptionProc(const FrameMsgHdr* hdr, void* data, void* result);
// The key binding page's storing of "FpsLimit" and the frame-rate cap.
void DlgKeyApplyPrefs();
