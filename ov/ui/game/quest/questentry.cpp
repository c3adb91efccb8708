// The groups' expanded states, kept for the run.
#include <string>
#include <unordered_map>

#include "ov/ui/game/quest/quest.h"

namespace {

// Keeps one process-wide map from exact group name to expanded state, built on first use, so the
// states survive any window that reads or sets them.
std::unordered_map<std::wstring, bool>& GroupStates() {
  static std::unordered_map<std::wstring, bool> s_groupStaticData;
  return s_groupStaticData;
}

}  // namespace

bool QuestGroupExpanded(const wchar_t* name) {
  // An unseen name is stored as expanded; null shares the empty name's entry.
  return GroupStates().try_emplace(name ? name : L"", true).first->second;
}

void QuestGroupSetExpanded(const wchar_t* name, bool expanded) {
  GroupStates().insert_or_assign(name ? name : L"", expanded);
}
