#pragma once
// Message of the day: announcements from the authentication server's file,
// the seasonal calendar and the two weekly rotations, filtered by the
// player's territory and text language. Built from the file bytes and a
// clock so that the frame only shows what these functions decide.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  MOTD_LITERAL_TEXT = 100298,  // text id that selects the item's literal
  MOTD_MAX_ITEMS = 100,
  MOTD_CALENDAR_ROWS = 14,
  MOTD_TOKEN_CHARS = 256,
};

struct MotdItem {
  uint32_t headerAt;  // offsets of the literals in MotdList::text
  uint32_t bodyAt;
  uint32_t headerId;
  uint32_t bodyId;
  bool     expanded;
};

struct MotdList {
  CArray<MotdItem> items;
  CArray<wchar_t>  text;
  const wchar_t* Header(uint32_t i) const { return text.Ptr() + items[i].headerAt; }
  const wchar_t* Body(uint32_t i) const { return text.Ptr() + items[i].bodyAt; }
};

// ORs the values of the blank- or tab-separated flag tokens into flags
// (0 at the start). False, logged, on an unknown token.
bool     AccountMotdParse(const wchar_t* tokens, uint32_t* flags);

// The player's mask: the territory's bit (territories outside 0..6, such as
// -1 for no connection, count as 0) and the text language's bit.
uint32_t MotdPlayerMask(int territory, uint32_t language);

// Whether a calendar row is active at a time in seconds since 2001-01-01
// UTC (start and end exclusive, in the time's own UTC year).
bool     MotdCalendarActive(uint32_t row, uint32_t seconds);

// Rebuilds the list: the file's shown sections in order (bytes may be null
// when the file is missing), then the active calendar rows, then this week's
// two rotation announcements. The first item starts expanded.
void     MotdBuild(MotdList* list, const void* bytes, size_t count, int territory, uint32_t language,
                   uint32_t seconds);

// A link clicked in an announcement's body: its target, or its text when it
// has none, through the UI's web-link opener (http and https only; anything
// else is refused and logged). False when refused.
bool     MotdOpenLink(const wchar_t* target, const wchar_t* text);

// An announcement item's size and its children's places (x, y from the
// item's lower left corner, y growing upward), from the measured header and
// body: the body at (20, 10) while expanded, the header above it at x 20,
// the 16 x 16 expand button at x 0 reaching 3 units above the header.
struct MotdItemLayout {
  int32_t width, height;
  int32_t bodyX, bodyY;
  int32_t headerX, headerY;
  int32_t buttonX, buttonY;
};
enum : int32_t { MOTD_MEASURE_WIDTH = 310, MOTD_BUTTON_SIZE = 16 };
MotdItemLayout MotdLayoutItem(int32_t headerWidth, int32_t headerHeight, int32_t bodyHeight, bool expanded);
