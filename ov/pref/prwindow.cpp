// Window records and frame placements: pure conversions, kept apart from
// the stored preferences so that the UI's tests can use them alone.
#include "ov/pref/pref.h"

void PrefWindowFromPlacement(const PrefPlacement& p, uint32_t shownFrom, PrefWindow* out) {
  uint32_t flags = shownFrom & PREF_WINDOW_SHOWN;
  if (p.flags & 1) flags |= 0x02;
  if (p.flags & 2) flags |= 0x04;
  if (p.flags & 4) flags |= 0x20;
  if (p.flags & 8) flags |= 0x10;
  if (p.flags & 0x10) flags |= 0x08;
  *out = {flags, p.v[0], p.v[3], p.v[2], p.v[1]};
}

void PrefWindowToPlacement(const PrefWindow& w, PrefPlacement* out) {
  uint32_t flags = 0;
  if (w.flags & 0x02) flags |= 1;
  if (w.flags & 0x04) flags |= 2;
  if (w.flags & 0x20) flags |= 4;
  if (w.flags & 0x10) flags |= 8;
  if (w.flags & 0x08) flags |= 0x10;
  *out = {flags, {w.e1, w.e4, w.e3, w.e2}};
}
