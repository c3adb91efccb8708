// The preferences' values, settable.
#include "ov/pref/pref.h"
#include "ov/ui/testing/rc2_doubles.h"

using Rc2Doubles::ShellState;

// An unset preference reads 0, and the lookup with find adds no entry.
uint32_t PrefGetValue(uint32_t pref) {
  auto it = ShellState().prefValues.find(pref);
  return it == ShellState().prefValues.end() ? 0 : it->second;
}
