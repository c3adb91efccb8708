// The effects table's checks and lookups. Check walks everything a lookup
// or a material builder can reach, so that the accessors need no bounds of
// their own.
#include "engine/model/amet/amet.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Sizes in bytes. The last header field Check reads starts at 72, so 76 covers it. A plain entry
// is seven words: flags, layer count and five list offsets. A binary entry is eight: name or id,
// texture count with two offsets, parameter count with three.
constexpr size_t HEADER = 76;
constexpr size_t PLAIN_ENTRY = 28;
constexpr size_t BINARY_ENTRY = 32;

}  // namespace

// Copies the bytes because a table position need not be aligned for a uint32_t. There is no bounds
// test here, so at + 4 must already be known to lie within m_bytes.
uint32_t AmetTable::Word(size_t at) const {
  uint32_t v;
  memcpy(&v, m_bytes.data() + at, 4);
  return v;
}

// The word is sign-extended before the addition, so an offset may point backwards: 0xFFFFFFF0
// (-16) stored at 100 gives 84.
size_t AmetTable::Target(size_t at) const { return at + (size_t)(int64_t)(int32_t)Word(at); }

void AmetTable::Clear() {
  m_bytes.clear();
  m_idForm   = false;
  m_keyCount = m_binaryCount = m_texCount = m_colorCount = m_nameCount = 0;
  m_keys = m_plain = m_dict = m_binLists = m_names = m_textures = m_colors = m_values = 0;
}

bool AmetTable::Load(std::vector<uint8_t> bytes, const char** why) {
  Clear();
  m_bytes = std::move(bytes);
  const char* reason = nullptr;
  if (!Check(&reason)) {
    // Check fills the form flag, counts and list positions as it goes, so a failure part way must
    // wipe them along with the bytes.
    Clear();
    if (why)
      *why = reason;
    return false;
  }
  return true;
}

bool AmetTable::Check(const char** why) {
  const size_t size = m_bytes.size();
  // An offset field at `at` whose target holds `bytes` bytes inside the file.
  auto array = [&](size_t at, uint64_t count, uint64_t each, size_t* out) {
    if (at + 4 > size)
      return false;
    // Worked out in signed 64 bits so that an offset reaching before the file shows up as negative
    // instead of wrapping.
    int64_t target = (int64_t)at + (int32_t)Word(at);
    // The target is compared with size first, which keeps size - target from underflowing. The
    // product is 64-bit, so a huge count cannot wrap. A list of zero entries may start exactly at
    // the end.
    if (target < 0 || (uint64_t)target > size || count * each > size - (uint64_t)target)
      return false;
    *out = (size_t)target;
    return true;
  };
  // A zero-terminated string whose offset field is at `at`.
  auto string = [&](size_t at) {
    size_t s;
    // Asking for one byte rules out a target equal to size, so the search for the terminator has
    // at least one byte to look at.
    if (!array(at, 1, 1, &s))
      return false;
    return memchr(m_bytes.data() + s, 0, size - s) != nullptr;
  };
  auto fail = [&](const char* text) {
    *why = text;
    return false;
  };

  // The length test comes first because the words at 0, 4 and 8 need twelve bytes.
  if (size <= 12 || Word(0) != AMET_MAGIC || Word(4) != AMET_VERSION || Word(8) >= size)
    return fail("not an effects file");
  if (size < HEADER)
    return fail("header short");
  m_idForm      = Word(12) & 1;
  m_keyCount    = Word(16);
  m_binaryCount = Word(32);
  m_texCount    = Word(52);
  m_colorCount  = Word(60);
  if (!array(20, m_keyCount, 4, &m_keys) || !array(28, m_keyCount, 4, &m_plain) ||
      !array(36, m_binaryCount, 4, &m_dict) || !array(40, m_keyCount, 4, &m_binLists) ||
      !array(56, m_texCount, 4, &m_textures) || !array(64, m_colorCount, 4, &m_colors))
    return fail("list past the end");
  // The name and value lists have no count: their entries are checked where
  // they are used.
  if (!array(48, 0, 4, &m_names) || !array(72, 0, 16, &m_values))
    return fail("list past the end");

  // The name list has no count: it runs up to the first name it points at.
  m_nameCount = 0;
  // An entry counts only if it ends at or before the lowest name found so far. With the list at
  // 100 and its first name at 112, entries at 100, 104 and 108 count; a fourth would end at 116,
  // so the count is 3.
  for (size_t lowest = size; m_names + (size_t)(m_nameCount + 1) * 4 <= lowest; ++m_nameCount) {
    size_t at = m_names + (size_t)m_nameCount * 4;
    if (!string(at))
      break;
    lowest = std::min(lowest, Target(at));
  }

  // Strictly ascending, so duplicates fail too; FindKey's bisection depends on it.
  for (uint32_t i = 1; i < m_keyCount; ++i)
    if (Word(m_keys + i * 4) <= Word(m_keys + (i - 1) * 4))
      return fail("keys out of order");

  for (uint32_t t = 0; t < m_texCount; ++t)
    if (!m_idForm && !string(m_textures + t * 4))
      return fail("texture name");

  std::string previous;
  for (uint32_t b = 0; b < m_binaryCount; ++b) {
    size_t at = m_dict + b * 4;
    if (m_idForm) {
      if (b && Word(at) <= Word(at - 4))
        return fail("dictionary out of order");
    } else {
      if (!string(at))
        return fail("dictionary name");
      std::string name((const char*)m_bytes.data() + Target(at));
      // std::string orders chars as unsigned bytes, the same order strcmp uses in FindBinaryPath,
      // so a dictionary accepted here can be bisected there.
      if (b && !(previous < name))
        return fail("dictionary out of order");
      previous = std::move(name);
    }
  }

  for (uint32_t k = 0; k < m_keyCount; ++k) {
    size_t entry;
    if (!array(m_plain + k * 4, 1, PLAIN_ENTRY, &entry))
      return fail("plain effect past the end");
    // The layer count can be read only now that the whole entry is known to fit. All five lists
    // share it.
    uint32_t n = Word(entry + 4);
    size_t   lists[5];
    for (int l = 0; l < 5; ++l)
      if (!array(entry + 8 + l * 4, n, 4, &lists[l]))
        return fail("plain effect layers past the end");
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t kind = Word(lists[1] + i * 4), index = Word(lists[2] + i * 4);
      if (kind > AMET_TEX_NONE || (kind == AMET_TEX_COLOR && index >= m_colorCount) ||
          (kind == AMET_TEX_TABLE && index >= m_texCount))
        return fail("plain effect texture");
      // The word is signed: 0xFFFFFFFD (-3) passes and 0xFFFFFFFC (-4) fails.
      if ((int32_t)Word(lists[4] + i * 4) < -3)
        return fail("plain effect texture index word");
    }

    size_t list;
    // Each key has its own row with one entry per dictionary item, which lets Binary address an
    // entry by key index and dictionary index.
    if (!array(m_binLists + k * 4, m_binaryCount, BINARY_ENTRY, &list))
      return fail("binary effects past the end");
    for (uint32_t b = 0; b < m_binaryCount; ++b) {
      size_t e = list + b * BINARY_ENTRY;
      if (!m_idForm && !string(e))
        return fail("binary effect name");
      uint32_t m = Word(e + 4), q = Word(e + 16);
      size_t   kinds, indices, names, pkinds, values;
      if (!array(e + 8, m, 4, &kinds) || !array(e + 12, m, 4, &indices) || !array(e + 20, q, 4, &names) ||
          !array(e + 24, q, 4, &pkinds) || !array(e + 28, q, 4, &values))
        return fail("binary effect lists past the end");
      for (uint32_t i = 0; i < m; ++i) {
        uint32_t kind = Word(kinds + i * 4), index = Word(indices + i * 4);
        // An index is tested only for the table kind.
        if ((kind != AMET_TEX_TABLE && kind != AMET_TEX_OWN) || (kind == AMET_TEX_TABLE && index >= m_texCount))
          return fail("binary effect texture");
      }
      for (uint32_t i = 0; i < q; ++i) {
        uint32_t name = Word(names + i * 4), kind = Word(pkinds + i * 4), value = Word(values + i * 4);
        if (name >= m_nameCount)
          return fail("binary effect constant name");
        if (kind == AMET_PARAM_MODEL_CONSTANT) {
          // Widened before multiplying: a value of 0x10000000 times 16 would be 0 in 32 bits and
          // pass.
          if ((uint64_t)m_values + (uint64_t)value * 16 + 16 > size)
            return fail("binary effect constant value");
        } else if (kind != AMET_PARAM_ANIMATED) {
          return fail("binary effect parameter kind");
        }
      }
    }
  }
  return true;
}

uint32_t AmetTable::Key(uint32_t index) const { return Word(m_keys + (size_t)index * 4); }

// Searches the half-open range lo to hi, so an empty table returns -1 without reading a key.
int AmetTable::FindKey(uint32_t key) const {
  uint32_t lo = 0, hi = m_keyCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t k   = Key(mid);
    if (k == key)
      return (int)mid;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// Returns copies, so the result outlives the table. keyIndex must be below KeyCount(), as
// FindKey's non-negative results are.
AmetPlain AmetTable::Plain(uint32_t keyIndex) const {
  AmetPlain out;
  size_t    entry = Target(m_plain + (size_t)keyIndex * 4);
  out.flags       = Word(entry);
  uint32_t n      = Word(entry + 4);
  size_t   lists[5];
  for (int l = 0; l < 5; ++l)
    lists[l] = Target(entry + 8 + l * 4);
  out.layers.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    out.layers[i] = {Word(lists[0] + i * 4), Word(lists[1] + i * 4), Word(lists[2] + i * 4), Word(lists[3] + i * 4),
                     (int32_t)Word(lists[4] + i * 4)};
  return out;
}

// Offsets 8 and 20 are the first and fourth lists, the ones Plain returns as stageOp and
// stageFlags. Later Plain calls see the converted codes, and a second call would convert those
// again.
void AmetTable::ConvertPlainLayers(uint32_t (*stageOp)(uint32_t), uint32_t (*stageFlags)(uint32_t)) {
  for (uint32_t k = 0; k < m_keyCount; ++k) {
    size_t   entry = Target(m_plain + (size_t)k * 4);
    uint32_t n     = Word(entry + 4);
    size_t   ops = Target(entry + 8), flags = Target(entry + 20);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t op = stageOp(Word(ops + i * 4)), f = stageFlags(Word(flags + i * 4));
      memcpy(m_bytes.data() + ops + i * 4, &op, 4);
      memcpy(m_bytes.data() + flags + i * 4, &f, 4);
    }
  }
}

// In path form the dictionary words are offsets, not ids, so the search is refused.
int AmetTable::FindBinaryId(uint32_t fileId) const {
  if (!m_idForm)
    return -1;
  uint32_t lo = 0, hi = m_binaryCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t v   = Word(m_dict + (size_t)mid * 4);
    if (v == fileId)
      return (int)mid;
    if (v < fileId)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// The comparison is case-sensitive, so lowerPath must match the dictionary's spelling byte for
// byte.
int AmetTable::FindBinaryPath(const std::string& lowerPath) const {
  if (m_idForm)
    return -1;
  uint32_t lo = 0, hi = m_binaryCount;
  while (lo < hi) {
    uint32_t    mid = lo + (hi - lo) / 2;
    const char* v   = (const char*)m_bytes.data() + Target(m_dict + (size_t)mid * 4);
    int         c   = strcmp(v, lowerPath.c_str());
    if (!c)
      return (int)mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

AmetBinary AmetTable::Binary(uint32_t keyIndex, uint32_t dictIndex) const {
  AmetBinary out;
  // Steps along the key's row: dictIndex 3 lies 96 bytes past its start.
  size_t     e = Target(m_binLists + (size_t)keyIndex * 4) + (size_t)dictIndex * BINARY_ENTRY;
  if (m_idForm) {
    out.fileId  = Word(e);
    out.present = out.fileId != 0;
  } else {
    out.path    = (const char*)m_bytes.data() + Target(e);
    // An empty path means no replacement file, as id 0 does in id form.
    out.present = !out.path.empty();
  }
  uint32_t m = Word(e + 4), q = Word(e + 16);
  size_t   kinds = Target(e + 8), indices = Target(e + 12);
  for (uint32_t i = 0; i < m; ++i) {
    out.texKinds.push_back(Word(kinds + i * 4));
    out.texIndices.push_back(Word(indices + i * 4));
  }
  size_t names = Target(e + 20), pkinds = Target(e + 24), values = Target(e + 28);
  for (uint32_t i = 0; i < q; ++i)
    out.params.push_back({Word(names + i * 4), Word(pkinds + i * 4), Word(values + i * 4)});
  return out;
}

uint32_t AmetTable::TextureId(uint32_t index) const { return Word(m_textures + (size_t)index * 4); }

// For path form only: in id form these words are ids, which Check does not test as offsets.
std::string AmetTable::TexturePath(uint32_t index) const {
  return (const char*)m_bytes.data() + Target(m_textures + (size_t)index * 4);
}

uint32_t AmetTable::Color(uint32_t index) const { return Word(m_colors + (size_t)index * 4); }

std::string AmetTable::ConstantName(uint32_t nameIndex) const {
  return (const char*)m_bytes.data() + Target(m_names + (size_t)nameIndex * 4);
}

// Check bounds only the indices held by model constant parameters, so index should come from one
// of those.
void AmetTable::ConstantValue(uint32_t index, float out[4]) const {
  memcpy(out, m_bytes.data() + m_values + (size_t)index * 16, 16);
}

bool AmetLoad(const wchar_t* fileName, std::vector<uint8_t>* buffer, const uint8_t** data) {
  ASSERT(fileName && buffer && data);
  *data = nullptr;
  HFile file = FileOpenPath(fileName, FILE_OPEN_READ | FILE_OPEN_SHARED, nullptr);
  if (!file)
    return false;
  uint32_t    bytes = 0;
  const void* read  = FileReadAll(file, &bytes);
  if (read) {
    // Appending may move the buffer's storage, so the data pointer is taken only after this.
    buffer->insert(buffer->end(), (const uint8_t*)read, (const uint8_t*)read + bytes);
    FileFreeBuffer(file, read);
  }
  FileClose(file);
  const std::vector<uint8_t>& b = *buffer;
  // Assembles the word low byte first. The top byte is cast before shifting, since it would
  // otherwise shift into the sign bit of an int.
  auto word = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; };
  // The size test guards the word reads after it. A failure here leaves the appended bytes in the
  // buffer.
  if (b.size() < AMET_HEADER_BYTES || word(0) != AMET_MAGIC || word(4) != AMET_VERSION || word(8) >= b.size())
    return false;
  *data = b.data();
  return true;
}
