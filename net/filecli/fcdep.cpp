// The dependency table and its closure.
#include "net/filecli/fcdep.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/os/critsect.h"
#include "base/rtl/log.h"

namespace {

struct DepRecord {
  uint32_t baseId;
  uint32_t fileId;
  uint32_t depCount;
  uint32_t firstDep;  // index into Table::deps
};

struct Table {
  std::vector<DepRecord> records;                 // load order
  std::vector<uint32_t> deps;                     // record indexes of needed files
  std::unordered_map<uint32_t, uint32_t> byBase;  // base id -> record index
};

CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}
Table s_table;

uint32_t ReadWord(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Walks the layout of a table file; calls record(fileId, baseId, depWords,
// depCount) per record. Returns FCDEP_OK or a layout fault code.
template <typename F>
uint32_t ParseLayout(uint32_t bytes, const uint8_t* p, F record) {
  if (bytes < 4)
    return FCDEP_ERROR_SHORT;
  if (ReadWord(p))
    return FCDEP_ERROR_VERSION;
  uint32_t pos = 4;
  while (pos < bytes) {
    if (bytes - pos < 8)
      return FCDEP_ERROR_SHORT;
    uint32_t fileId = ReadWord(p + pos);
    uint32_t baseId = ReadWord(p + pos + 4);
    if (!fileId)
      return FCDEP_ERROR_FILE_ID;
    if (!baseId)
      return FCDEP_ERROR_BASE_ID;
    pos += 8;
    uint32_t first = pos;
    while (bytes - pos >= 4 && ReadWord(p + pos))
      pos += 4;
    if (bytes - pos < 4)
      return FCDEP_ERROR_NO_END;
    uint32_t r = record(fileId, baseId, p + first, (pos - first) / 4);
    if (r)
      return r;
    pos += 4;
  }
  return FCDEP_OK;
}

// Marks of one closure call, stamped with the call's generation so that a
// call starts with every record unmarked without clearing anything.
enum : uint8_t { MARK_NONE, MARK_EXPANDING, MARK_EMITTED };

}  // namespace

struct FcDepResult {
  uint32_t generation = 0;
  std::vector<uint32_t> stamp;  // per record: generation of its mark
  std::vector<uint8_t> mark;
  std::vector<uint32_t> stack;  // record index << 1 | marked
  std::vector<uint32_t> order;  // emitted record indexes
};

uint32_t FcDepLoad(uint32_t bytes, const void* data) {
  CCritSectScope lock(Lock());
  if (!s_table.records.empty())
    return FCDEP_ERROR_LOADED;
  Table& t = s_table;
  std::vector<uint32_t> depBases;
  uint32_t dupBase = 0;
  uint32_t code = ParseLayout(bytes, static_cast<const uint8_t*>(data),
                              [&](uint32_t fileId, uint32_t baseId, const uint8_t* depWords, uint32_t depCount) {
    if (!t.byBase.emplace(baseId, (uint32_t)t.records.size()).second) {
      dupBase = baseId;
      return (uint32_t)FCDEP_ERROR_DUPLICATE;
    }
    t.records.push_back({baseId, fileId, depCount, (uint32_t)depBases.size()});
    for (uint32_t i = 0; i < depCount; ++i)
      depBases.push_back(ReadWord(depWords + 4 * i));
    return (uint32_t)FCDEP_OK;
  });
  if (code == FCDEP_ERROR_DUPLICATE)
    LogMsg(2, "FcDep: base id %#x named twice", dupBase);
  // Needed base ids become record indexes; every one must be in the table.
  if (!code) {
    t.deps.resize(depBases.size());
    for (const DepRecord& r : t.records) {
      for (uint32_t i = 0; i < r.depCount && !code; ++i) {
        auto it = t.byBase.find(depBases[r.firstDep + i]);
        if (it == t.byBase.end()) {
          LogMsg(2, "FcDep (%#x, %#x:%#x)", depBases[r.firstDep + i], r.fileId, r.baseId);
          code = FCDEP_ERROR_MISSING;
        } else {
          t.deps[r.firstDep + i] = it->second;
        }
      }
      if (code)
        break;
    }
  }
  // Files that need each other have no order: a depth-first walk over every
  // record finds a cycle as an edge back to a record still being expanded.
  if (!code) {
    std::vector<uint8_t> state(t.records.size(), 0);
    std::vector<std::pair<uint32_t, uint32_t>> stack;  // record, next dependency
    for (uint32_t root = 0; root < t.records.size() && !code; ++root) {
      if (state[root])
        continue;
      state[root] = 1;
      stack.push_back({root, 0});
      while (!stack.empty() && !code) {
        auto& top = stack.back();
        const DepRecord& r = t.records[top.first];
        if (top.second == r.depCount) {
          state[top.first] = 2;
          stack.pop_back();
          continue;
        }
        uint32_t next = t.deps[r.firstDep + top.second++];
        if (state[next] == 1) {
          LogMsg(2, "FcDep: base id %#x needs itself through %#x", t.records[next].baseId, r.baseId);
          code = FCDEP_ERROR_CYCLE;
        } else if (!state[next]) {
          state[next] = 1;
          stack.push_back({next, 0});
        }
      }
    }
  }
  if (code) {
    LogMsg(2, "FcDep: dependency table refused (%u)", code);
    t = Table();
  }
  return code;
}

void FcDepClear() {
  CCritSectScope lock(Lock());
  s_table = Table();
}

uint32_t FcDepCount() {
  CCritSectScope lock(Lock());
  return (uint32_t)s_table.records.size();
}

bool FcDepClosure(CArray<FcDepPair>* list, FcDepResult** resultPtr, bool noDeps) {
  CCritSectScope lock(Lock());
  if (!*resultPtr)
    *resultPtr = new FcDepResult;
  FcDepResult& res = **resultPtr;
  const Table& t = s_table;
  if (res.stamp.size() < t.records.size()) {
    res.stamp.resize(t.records.size(), 0);
    res.mark.resize(t.records.size(), MARK_NONE);
  }
  if (++res.generation == 0) {  // stamps wrapped: start them over
    std::fill(res.stamp.begin(), res.stamp.end(), 0);
    res.generation = 1;
  }
  const uint32_t gen = res.generation;
  auto markOf = [&](uint32_t i) { return res.stamp[i] == gen ? res.mark[i] : (uint8_t)MARK_NONE; };
  auto setMark = [&](uint32_t i, uint8_t m) {
    res.stamp[i] = gen;
    res.mark[i] = m;
  };
  res.stack.clear();
  res.order.clear();
  for (uint32_t i = list->Count(); i--;) {
    auto it = t.byBase.find((*list)[i].baseId);
    if (it != t.byBase.end())
      res.stack.push_back(it->second << 1 | (noDeps ? 1u : 0u));
  }
  bool ok = true;
  while (!res.stack.empty()) {
    uint32_t entry = res.stack.back();
    res.stack.pop_back();
    uint32_t index = entry >> 1;
    uint8_t m = markOf(index);
    if (m == MARK_EMITTED)
      continue;
    const DepRecord& r = t.records[index];
    if ((entry & 1) || !r.depCount) {
      setMark(index, MARK_EMITTED);
      res.order.push_back(index);
      continue;
    }
    if (m == MARK_EXPANDING) {
      // Reached again from its own dependencies. The load refuses such
      // tables; this keeps a corrupt one from looping.
      LogMsg(2, "FcDep: base id %#x needs itself", r.baseId);
      ok = false;
      break;
    }
    setMark(index, MARK_EXPANDING);
    res.stack.push_back(index << 1 | 1);
    for (uint32_t k = 0; k < r.depCount; ++k)
      res.stack.push_back(t.deps[r.firstDep + k] << 1);
  }
  list->Clear();
  if (ok)
    for (uint32_t i : res.order)
      list->Add({t.records[i].fileId, t.records[i].baseId});
  res.stack.clear();
  res.order.clear();
  return ok;
}

void FcDepFreeResult(FcDepResult* result) { delete result; }

void FcDepGetAll(CArray<FcDepPair>* list) {
  CCritSectScope lock(Lock());
  for (const DepRecord& r : s_table.records)
    list->Add({r.fileId, r.baseId});
}

bool FcDepParsePairs(uint32_t bytes, const void* data, CArray<FcDepPair>* list) {
  uint32_t start = list->Count();
  uint32_t code = ParseLayout(bytes, static_cast<const uint8_t*>(data),
                              [&](uint32_t fileId, uint32_t baseId, const uint8_t*, uint32_t) {
    list->Add({fileId, baseId});
    return (uint32_t)FCDEP_OK;
  });
  if (code) {
    LogMsg(2, "FcDep2: table refused (%u)", code);
    list->SetCount(start);
    return false;
  }
  return true;
}
