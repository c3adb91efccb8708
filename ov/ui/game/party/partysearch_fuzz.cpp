// The party search lists under any order of the party server's messages
// (advertisements added, changed and removed with any types and ids,
// request bits set and cleared, the own advertisement reset, the filter
// switched) and the window's selections and tab switches agree with a
// model: every category holds the entries of its type in order, counts
// what it shows, and the selection names a listed entry; the buttons a
// double click presses are enabled ones.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/party/ptsearchrules.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
};

struct Entry {
  uint32_t type, marks, order, language, seq;
};

struct Model {
  std::map<uint32_t, Entry> entries;  // listed ones (types 0 to 4)
  uint32_t                  seq = 0;
  uint32_t                  selected = 0;

  static uint32_t Rank(uint32_t marks) { return marks == 3 ? 0 : marks == 2 ? 1 : marks == 1 ? 2 : 3; }
  // The ids of a type in list order: rank, order value, then arrival.
  std::vector<uint32_t> Listed(uint32_t type) const {
    std::vector<std::pair<uint32_t, Entry>> v;
    for (const auto& e : entries)
      if (e.second.type == type)
        v.push_back(e);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
      if (Rank(a.second.marks) != Rank(b.second.marks))
        return Rank(a.second.marks) < Rank(b.second.marks);
      if (a.second.order != b.second.order)
        return a.second.order < b.second.order;
      return a.second.seq < b.second.seq;
    });
    std::vector<uint32_t> ids;
    for (const auto& e : v)
      ids.push_back(e.first);
    return ids;
  }
};

void Check(const PtSearchParties& p, const Model& m, const PtSearchFilter& f) {
  for (uint32_t t = 0; t < 5; ++t) {
    const std::vector<uint32_t> ids = m.Listed(t);
    const PtSearchCategory&     c   = p.cat[t];
    ASSERT(c.items.Count() == ids.size() && c.countTotal == ids.size());
    uint32_t shown = 0;
    for (uint32_t i = 0; i < ids.size(); ++i) {
      const Entry& e = m.entries.at(ids[i]);
      ASSERT(c.items[i].id == ids[i] && c.items[i].marks == e.marks);
      const bool hidden = f.territory2 && !e.marks && !f.allDistricts && e.language != f.curLanguage;
      ASSERT(c.items[i].hidden == hidden);
      shown += hidden ? 0 : 1;
    }
    ASSERT(c.countShown == shown);
  }
  ASSERT(p.selectedParty == m.selected);
  if (p.selectedParty)
    ASSERT(p.selectedCategory < 5 && PtSearchCategoryFind(p.cat[p.selectedCategory], p.selectedParty) >= 0);
  else
    ASSERT(p.selectedCategory == PT_SEARCH_NO_CATEGORY);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader          rd{data, size};
  PtSearchParties p;
  PtSearchPartiesInit(&p);
  PtSearchFilter f = {(rd.Byte() & 1) != 0, false, 1};
  Model          m;
  uint32_t       activeList = 0;
  uint32_t       listSel[PT_SEARCH_LISTS] = {0, 0, 0};
  for (int steps = 0; rd.n && steps < 400; ++steps) {
    const uint8_t  op   = rd.Byte();
    const uint32_t id   = 1 + rd.Byte() % 12;
    const uint8_t  arg  = rd.Byte();
    const uint32_t type = arg % 8;  // 5 to 7: no category
    switch (op % 9) {
      case 0: {  // an advertisement added
        const PtSearchItem item = {id, 0, (uint32_t)(arg >> 3) % 4, 1u + (arg >> 5) % 2, false};
        const bool         fresh = type < 5 && !m.entries.count(id);
        ASSERT(PtSearchPartiesAdd(&p, type, item, f) == fresh);
        if (fresh)
          m.entries[id] = {type, 0, item.order, item.language, m.seq++};
        break;
      }
      case 1: {  // removed
        const bool held = m.entries.count(id) != 0;
        ASSERT((PtSearchPartiesRemove(&p, id) != PT_SEARCH_NO_CATEGORY) == held);
        m.entries.erase(id);
        if (m.selected == id)
          m.selected = 0;
        break;
      }
      case 2: {  // changed (the type of the own advertisement, or another entry re-sent)
        const bool         typeChanged = (arg & 0x80) != 0;
        const auto         it          = m.entries.find(id);
        const PtSearchItem item = {id, 0, it != m.entries.end() ? it->second.order : 0u,
                                   it != m.entries.end() ? it->second.language : 1u, false};
        PtSearchPartiesChange(&p, type, item, typeChanged, f);
        const bool moves = typeChanged || it == m.entries.end() || it->second.type != type;
        if (moves) {
          Entry e = it != m.entries.end() ? it->second : Entry{type, 0, item.order, item.language, 0};
          const bool wasSelected = m.selected == id;
          m.entries.erase(id);
          if (wasSelected)
            m.selected = 0;
          if (type < 5) {
            e.type     = type;
            e.seq      = m.seq++;
            m.entries[id] = e;
            if (wasSelected)
              m.selected = id;
          }
        }
        break;
      }
      case 3:
      case 4: {  // request bits: from (135), to (137), cleared (136)
        const uint32_t kind  = arg % 3;
        const uint32_t set   = kind == 0 ? (uint32_t)PT_SEARCH_MARK_FROM : kind == 1 ? 0u : (uint32_t)PT_SEARCH_MARK_TO;
        const uint32_t clear = kind == 1 ? ~0u : 0u;
        const auto     it    = m.entries.find(id);
        ASSERT(PtSearchPartiesMark(&p, id, set, clear, f) == (it != m.entries.end()));
        if (it != m.entries.end()) {
          it->second.marks = ((it->second.marks & ~clear) | set) & 3;
          it->second.seq   = m.seq++;
        }
        break;
      }
      case 5: {  // the own advertisement reset: every mark cleared
        for (uint32_t t = 0; t < 5; ++t)
          PtSearchCategoryChoose(&p.cat[t], id, f);
        // Re-placed in list order: the new arrival order is the old list order.
        for (uint32_t t = 0; t < 5; ++t)
          for (uint32_t lid : m.Listed(t))
            m.entries[lid].seq = m.seq++;
        for (auto& e : m.entries)
          e.second.marks = 0;
        break;
      }
      case 6: {  // the filter preference toggled
        f.allDistricts = (arg & 1) != 0;
        for (uint32_t t = 0; t < 5; ++t)
          PtSearchCategoryRefilter(&p.cat[t], f);
        break;
      }
      case 7: {  // a category reports a selection of one of its shown entries, or a clear
        const uint32_t cat = PtSearchPartiesFind(p, id);
        if (cat == PT_SEARCH_NO_CATEGORY || (arg & 1)) {
          if (p.selectedCategory != PT_SEARCH_NO_CATEGORY)
            PtSearchPartiesSelect(&p, p.selectedCategory, 0);
          m.selected = 0;
        } else {
          const uint32_t prev = p.selectedCategory;
          const uint32_t clr  = PtSearchPartiesSelect(&p, cat, id);
          ASSERT(clr == (prev != PT_SEARCH_NO_CATEGORY && prev != cat ? prev : PT_SEARCH_NO_CATEGORY));
          m.selected = id;
        }
        listSel[PT_SEARCH_LIST_PARTIES] = p.selectedParty;
        break;
      }
      default: {  // a tab switch; the buttons of the active list and its double click
        activeList      = arg % PT_SEARCH_LISTS;
        listSel[1]      = (arg >> 2) % 3;
        listSel[2]      = (arg >> 4) % 3;
        PtSearchMasks mk = {0, 0};
        if (activeList == PT_SEARCH_LIST_PARTIES) {
          const uint32_t          sel = p.selectedParty;
          const PtSearchPartyState s  = {sel != 0,        sel == id,     (arg & 0x40) != 0, (arg & 0x80) != 0,
                                         (op & 0x10) != 0, (op & 0x20) != 0, 8u, (uint32_t)(op >> 6) * 3,
                                         (uint32_t)(arg % 5)};
          mk = PtSearchPartyMasksOf(s);
        } else if (activeList == PT_SEARCH_LIST_HEROES) {
          mk = PtSearchHeroMasksOf(listSel[1] != 0, (op & 0x10) != 0, (op & 0x20) != 0);
        } else {
          mk = PtSearchHenchmanMasksOf((op & 0x10) != 0, listSel[2], (op & 0x20) != 0);
        }
        ASSERT((mk.shown & ~0x1FFu) == 0);
        const int32_t press = PtSearchDoubleClickOf(activeList, mk);
        if (press >= 0)
          ASSERT(PtSearchButtonEnabled(mk, (uint32_t)press));
        break;
      }
    }
    Check(p, m, f);
  }
  return 0;
}
