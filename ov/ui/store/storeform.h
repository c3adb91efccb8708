#pragma once
// What the store's form pages share: the country and state lists of the
// billing address and the new account's details, the form layout whose
// fields start at one column, their labels right-aligned before it, and the
// checkout panels' layout of labels at the left edge.
#include <cstdint>

#include "engine/frame/frame.h"

// The country list: text 79 with code "__", then the constant country
// table, sorted by StoreCompareCountries, at most 160 high, entry 0
// selected.
FrameId        StoreCreateCountryList(FrameId parent, int32_t code, uint32_t styles);
// The United States' states, sorted the same way, entry 1 selected.
FrameId        StoreCreateStateList(FrameId parent, int32_t code, uint32_t styles);
// The selected entry's code ("__" for none, "Ot" for a state the table
// lacks), or null without a selection.
const wchar_t* StoreListCode(FrameId list, bool countries);
// Fills a list again (the names follow the text language) and selects the
// stored code's entry, entry 1 when it is absent or not found.
void           StoreRefillList(FrameId list, bool countries, bool withNone, const wchar_t** stored);

// A row of a form: a label (a text child, or -1 when the field is a
// labelled edit carrying its own) and up to three fields side by side; or a
// heading (fields[0], from the left edge across). Hidden fields take no row.
struct StoreFormRow {
  int32_t label;
  int32_t fields[3];
  bool    heading;
};
// The column where the fields start: the widest label (texts and the
// labelled edits' own labels) and half a line height.
float StoreFormColumn(FrameId page, const StoreFormRow* rows, uint32_t count);
// Lays the rows from the top (y grows upward), half a line height apart:
// labels right-aligned before the column, fields from it to the right edge
// (side by side ones share it), a labelled edit placed so that its edit
// starts at the column. Returns the height used; places only when `place`.
float StoreFormLayout(FrameId page, const StoreFormRow* rows, uint32_t count, float width, float height, bool place);

// A row of a checkout panel: a label text (-1: none) and one or two fields
// (second -1: none), side by side when both are shown. A row whose first
// field is hidden takes no room.
struct StoreCheckoutRow {
  int32_t label, first, second;
};
// Lays the rows from the top (y grows upward), half a line height apart:
// the labels at the left edge as wide as the widest, a labelled row's fields
// from half a line height after them, the others' from the left edge, to the
// right edge. Returns the height used; places only when `place`.
float StoreCheckoutLayout(FrameId panel, const StoreCheckoutRow* rows, uint32_t count, float width, float height,
                          bool place);

// Answer a page's measure (the available width and the height its rows use)
// and arrange (the rows placed) messages with the form or checkout layout.
int StoreFormLayoutMessage(const FrameMsgHdr* hdr, void* data, const StoreFormRow* rows, uint32_t count);
int StoreCheckoutLayoutMessage(const FrameMsgHdr* hdr, void* data, const StoreCheckoutRow* rows, uint32_t count);
