// Named shader constants: a static registry of ids and register counts.
#include <cstring>
#include <new>

#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/gr.h"
#include "engine/gr/grstage.h"

namespace {

struct IGrMatConst {
  char*     name;
  uint32_t  id;
  uint32_t  registers;
  CHashLink link;
};

struct Registry {
  HASH_DECLARE(IGrMatConst, link) table;
  uint32_t nextId = 0;
  // Each constant was built with placement new in a block from ALLOC, so it is unlinked, destroyed
  // by hand and then freed.
  ~Registry() {
    while (IGrMatConst* c = table.Head()) {
      table.Remove(c);
      c->~IGrMatConst();
      FREE(c);
    }
  }
};

Registry& Consts() {
  static Registry s_registry;
  return s_registry;
}

IGrMatConst* FindById(uint32_t id) {
  for (IGrMatConst* c = Consts().table.Head(); c; c = Consts().table.Next(c))
    if (c->id == id)
      return c;
  return nullptr;
}

}  // namespace

uint32_t GrMatConstRegister(const char* name, uint32_t registers) {
  Registry& r    = Consts();
  uint32_t  hash = StrHashExactA(name);
  for (IGrMatConst* c = r.table.FindFirst(hash); c; c = r.table.FindNext(c)) {
    if (strcmp(c->name, name))
      continue;
    if (c->registers != registers) {
      LogMsg(2, "Constant %s already specified as %u registers not %u.", name, c->registers, registers);
      // The smaller count wins: 4 registers, then 2, leaves 2, and a later 4 is logged but changes
      // nothing.
      if (registers < c->registers)
        c->registers = registers;
    }
    return c->id;
  }
  size_t       length = strlen(name) + 1;
  // One block holds the record and, right behind it, the name with its terminator, so freeing the
  // record frees the name too.
  IGrMatConst* c      = new (ALLOC(sizeof(IGrMatConst) + length)) IGrMatConst;
  c->name = reinterpret_cast<char*>(c + 1);
  memcpy(c->name, name, length);
  c->id        = r.nextId++;
  c->registers = registers;
  r.table.Add(c, hash);
  return c->id;
}

// Looking a name up registers it with 1 register if it is new; if it is known with more, the
// mismatch is logged and its count drops to 1.
uint32_t GrMatConstGet(const char* name) { return GrMatConstRegister(name, 1); }

const char* GrMatConstGetName(uint32_t id) {
  IGrMatConst* c = FindById(id);
  return c ? c->name : "";
}

uint32_t IGrMatConstGetRegisters(uint32_t id) {
  IGrMatConst* c = FindById(id);
  return c ? c->registers : 0;
}
