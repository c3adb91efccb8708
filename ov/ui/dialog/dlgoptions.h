#pragma once
// The options dialog and the pages it owns besides the option pages: key
// bindings and customize; and the two developer dialogs (sound fall-off,
// text styles). Every page writes its changes straight into the
// preferences; nothing waits for an OK.
#include <cstddef>
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/pref/pref.h"

// ---------------------------------------------------------------------------
// Options dialog ("Options", child 0 of the root). Created by the UI shell
// with style 0x20 plus the bits below, then given UiCtlDlgProc (class flags
// 89), its title and hot-key text.

enum : uint32_t {
  DLG_OPTIONS_STYLE_COMPACT   = 0x1000,  // outside the game view: no key bindings, no customize
  DLG_OPTIONS_STYLE_CUSTOMIZE = 0x2000,  // opens on the customize page
};
enum : int32_t {
  DLG_OPTIONS_CHILD_BUILD = 0,  // the build line
  DLG_OPTIONS_CHILD_PAGES = 1,  // the page control
};
enum : int32_t {
  DLG_OPTIONS_PAGE_GENERAL   = 0,
  DLG_OPTIONS_PAGE_GRAPHICS  = 1,
  DLG_OPTIONS_PAGE_SOUND     = 2,
  DLG_OPTIONS_PAGE_KEYS      = 3,
  DLG_OPTIONS_PAGE_CUSTOMIZE = 4,
  DLG_OPTIONS_PAGES          = 5,
};
enum : uint32_t {
  DLG_OPTIONS_PREF_WINDOW         = 69,  // window preference of the full dialog
  DLG_OPTIONS_PREF_WINDOW_COMPACT = 70,
  // Broadcast: the customize page is now showing (data 1) or not (0).
  DLG_MSG_CUSTOMIZE_SHOWN = 0x10000175,
};

int  DlgOptionsProc(const FrameMsgHdr* hdr, void* data, void* result);
void DlgOptionsBuild(FrameId dialog);
void DlgOptionsSavePlacement(FrameId dialog, uint32_t pref);
// The stored edges {left, top, right, bottom} (from the top-left corner)
// moved so that the dialog's top edge and title strip lie inside a parent
// of the given size; false for a record that cannot be placed (edges not
// finite, or no width or height).
bool DlgOptionsFitEdges(const PrefWindow& stored, float parentWidth, float parentHeight, float edges[4]);

// ---------------------------------------------------------------------------
// Key bindings page. Keys 0..116 are bound to actions 128..297 by the key
// map preference; an entry equal to its own index is unbound.

enum : int32_t {
  DLG_KEY_TITLE = 0,
  DLG_KEY_ACTION_CAPTION = 1,
  DLG_KEY_ACTIONS = 2,
  DLG_KEY_ACTION_NAME = 3,
  DLG_KEY_KEYS_CAPTION = 4,
  DLG_KEY_KEYS = 5,
  DLG_KEY_CAPTURE_CAPTION = 6,
  DLG_KEY_STATUS = 7,
  DLG_KEY_CAPTURE = 8,
  DLG_KEY_ASSIGN = 9,
  DLG_KEY_CLEAR = 10,
  DLG_KEY_RESET = 11,
  DLG_KEY_REVERT = 12,
};
enum : uint32_t {
  DLG_KEY_KEYS_COUNT = 117,
  DLG_KEY_NONE = 0xFFFFFFFFu,  // no key captured
  DLG_KEY_NOTIFY_CAPTURED = 12,  // capture field to page; value: key or DLG_KEY_NONE
  DLG_KEY_CLEAR_FIELD = 18,      // the key that empties a filled capture field
  DLG_KEY_NOT_BINDABLE = 116,
};

int DlgKeyProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* data, void* result);
// The action a key map entry binds its key to, or the key itself (unbound)
// for an entry that names no action: stored maps come from the account's
// server data.
uint32_t DlgKeyBinding(const uint32_t* map, uint32_t key);

// ---------------------------------------------------------------------------
// Customize page: placement overlays on the game view's movable windows and
// a check box per window.

enum : uint32_t {
  DLG_MSG_CUSTOMIZE_COLLECT = 0x10000169,  // data: DlgCustomizeWindows*
  DLG_MSG_CUSTOMIZE_GONE    = 0x10000174,  // the page went away: overlays destroy themselves
};
enum : uint32_t { DLG_CUSTOMIZE_NO_BOX = 1 };  // window flag: no check box
enum : int32_t {
  DLG_CUSTOMIZE_RESET = 0,
  DLG_CUSTOMIZE_REVERT = 1,
  DLG_CUSTOMIZE_TEXT_1 = 2,
  DLG_CUSTOMIZE_TEXT_2 = 3,
  DLG_CUSTOMIZE_TITLE = 4,
  DLG_CUSTOMIZE_LIST = 5,
};
// Filled by the game view on DLG_MSG_CUSTOMIZE_COLLECT.
struct DlgCustomizeWindows {
  FrameId         host;
  uint32_t        count;
  const uint32_t* codes;  // child codes within host
  const uint32_t* flags;
  const uint32_t* prefs;  // window preference numbers
  uint32_t        firstOverlayId;
};

int DlgCustomizeProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgCustomizeListProc(const FrameMsgHdr* hdr, void* data, void* result);
// Two window records are equal when their flags match and each edge rounds
// to the same integer.
bool DlgCustomizeWindowEqual(const PrefWindow& a, const PrefWindow& b);

// ---------------------------------------------------------------------------
// Developer dialogs, made by the game view as its children 16 and 17.

enum : uint32_t {
  DLG_DEV_SOUND_CATEGORIES = 23,
  DLG_DEV_TEXT_STYLES = 15,
};
enum : int32_t {
  DLG_DEV_SOUND_FALLOFF = 1,
  DLG_DEV_SOUND_MIN = 4,
  DLG_DEV_SOUND_MAX = 7,
  DLG_DEV_SOUND_DEFAULT = 10,
  DLG_DEV_SOUND_MIN_DIST = 12,
  DLG_DEV_SOUND_MAX_DIST = 13,
  DLG_DEV_SOUND_FIRST_CATEGORY = 14,  // caption 14 + 3k, slider 15 + 3k, value 16 + 3k
};

int  DlgDevSoundProc(const FrameMsgHdr* hdr, void* data, void* result);
int  DlgDevTextProc(const FrameMsgHdr* hdr, void* data, void* result);
// The value text of a slider of the sound dialog (plain text).
void DlgDevSoundFormatValue(int32_t control, int32_t value, wchar_t* out, size_t chars);
// The description of a text style (plain text, before it is wrapped as a
// literal of string 8).
void DlgDevTextDescribe(uint32_t style, wchar_t* out, size_t chars);
// The same description from the style's values.
void DlgDevTextDescribeValues(uint32_t style, uint32_t font, uint32_t effects, uint8_t red, uint8_t green,
                              uint8_t blue, float height, wchar_t* out, size_t chars);
