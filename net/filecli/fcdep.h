#pragma once
// The dependency table: for every logical file (base id) the file id of its
// current version and the base ids of the files it needs. Loaded once per
// run; turns requested base ids into (file id, base id) pairs with every
// needed file before the files that need it.
//
// Table file (little-endian 32-bit words): version 0, then records
// {file id, base id, needed base ids..., 0} to the end of the file.

#include <cstdint>

#include "base/rtl/array.h"

struct FcDepPair {
  uint32_t fileId;
  uint32_t baseId;
};

// Load results. 1 to 5 are faults of the file's layout; 6 to 8 of its
// content. Any fault leaves the table empty.
enum : uint32_t {
  FCDEP_OK = 0,
  FCDEP_ERROR_SHORT = 1,       // fewer bytes than a version word or a record head
  FCDEP_ERROR_VERSION = 2,     // version word not 0
  FCDEP_ERROR_FILE_ID = 3,     // a record's file id is 0
  FCDEP_ERROR_BASE_ID = 4,     // a record's base id is 0
  FCDEP_ERROR_NO_END = 5,      // a record's list has no closing 0
  FCDEP_ERROR_DUPLICATE = 6,   // a base id named by two records
  FCDEP_ERROR_MISSING = 7,     // a needed base id that no record names
  FCDEP_ERROR_CYCLE = 8,       // files that need each other
  FCDEP_ERROR_LOADED = 9,      // a table is already loaded
};

struct FcDepResult;

// Loads a table into the empty module table; FCDEP_OK or a fault code (the
// table then stays empty).
uint32_t FcDepLoad(uint32_t bytes, const void* data);
// Empties the table.
void     FcDepClear();
uint32_t FcDepCount();

// Replaces the pairs of `list` (only their base ids are read) by their
// closure: every needed file before the files that need it, each base id
// once, requested files in their order; base ids the table does not know are
// left out. With noDeps only the requested files. *result is created on first
// use and kept by the caller for a pass (FcDepFreeResult). False when the
// table turns out corrupt (the list is then empty).
bool     FcDepClosure(CArray<FcDepPair>* list, FcDepResult** result, bool noDeps);
void     FcDepFreeResult(FcDepResult* result);
// Appends every pair of the table in load order.
void     FcDepGetAll(CArray<FcDepPair>* list);
// Appends the pair of every record of a table file, without the table's
// checks of content; false on a layout fault (the list is then unchanged).
bool     FcDepParsePairs(uint32_t bytes, const void* data, CArray<FcDepPair>* list);
