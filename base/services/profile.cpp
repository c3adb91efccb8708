#include "base/services/profile.h"

#include <cstring>

#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

constexpr wchar_t kBom = 0xFEFF;
// Highest value index a caller may set; files may hold any number of values.
constexpr unsigned kMaxSetIndex = 0xFFFF;

// Sections and keys are found through hash tables, so reading a text takes
// time in proportion to its length however many keys it holds. A table
// starts with 8 slots and doubles while its chains grow, up to this many.
constexpr uint32_t kMaxSlots = 1u << 16;

struct Key {
  CHashLink         link;    // hash of the name ignoring case; insertion order
  wchar_t*          name;
  CArray<wchar_t*>  values;  // null: never set
};
using KeyTable = HASH_DECLARE(Key, link);

struct Section {
  CHashLink         link;
  wchar_t*          name;
  KeyTable          keys{kMaxSlots};
};
using SectionTable = HASH_DECLARE(Section, link);

// The node of the table named like the range (ignoring case), or none.
template <class T, class Table>
T* FindNamed(const Table& table, const wchar_t* name, unsigned count) {
  for (T* node = table.FindFirst(StrHash(name, count)); node; node = table.FindNext(node))
    if (!StrCmpI(node->name, name, count) && !node->name[count])
      return node;
  return nullptr;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

wchar_t* DupRange(const wchar_t* text, unsigned count) {
  wchar_t* s = (wchar_t*)ALLOC(((size_t)count + 1) * sizeof(wchar_t));
  for (unsigned i = 0; i < count; ++i)
    s[i] = text[i];
  s[count] = 0;
  return s;
}

}  // namespace

class CProfile : public CHandleObject {
 public:
  SectionTable      sections{kMaxSlots};  // in insertion order
  CArray<HFile>     pending;   // files added and not yet read, in order

  ~CProfile() override {
    for (HFile f : pending)
      FileClose(f);
    while (Section* s = sections.Head()) {
      while (Key* k = s->keys.Head()) {
        s->keys.Remove(k);
        for (wchar_t* v : k->values)
          FREE(v);
        FREE(k->name);
        delete k;
      }
      sections.Remove(s);
      FREE(s->name);
      delete s;
    }
  }

  Section* FindSection(const wchar_t* name, unsigned count) const {
    return FindNamed<Section>(sections, name, count);
  }
  Section* GetSection(const wchar_t* name, unsigned count) {
    if (Section* s = FindSection(name, count))
      return s;
    Section* s = new Section();
    s->name = DupRange(name, count);
    sections.Add(s, StrHash(s->name));
    return s;
  }
  static Key* FindKey(const Section* section, const wchar_t* name, unsigned count) {
    return FindNamed<Key>(section->keys, name, count);
  }
  static Key* GetKey(Section* section, const wchar_t* name, unsigned count) {
    if (Key* k = FindKey(section, name, count))
      return k;
    Key* k = new Key();
    k->name = DupRange(name, count);
    section->keys.Add(k, StrHash(k->name));
    return k;
  }
  // Takes ownership of value (may be null).
  static void SetValue(Key* key, unsigned index, wchar_t* value) {
    if (index >= key->values.Count()) {
      uint32_t old = key->values.Count();
      key->values.SetCount(index + 1);
      for (uint32_t i = old; i <= index; ++i)
        key->values[i] = nullptr;
    }
    FREE(key->values[index]);
    key->values[index] = value;
  }
  const wchar_t* Value(const wchar_t* section, const wchar_t* key, unsigned index) const {
    ASSERTMSG(section, "sectionStr");
    ASSERTMSG(key, "keyStr");
    Section* s = FindSection(section, StrLen(section));
    if (!s)
      return nullptr;
    Key* k = FindKey(s, key, StrLen(key));
    if (!k || index >= k->values.Count())
      return nullptr;
    const wchar_t* v = k->values[index];
    return v && v[0] ? v : nullptr;
  }
};

class CProfEnum : public CHandleObject {
 public:
  CProfEnum(HProfile handle, Section* s, bool keys)
      : profile(HandleDuplicate(handle)), section(s), keys(keys) {}
  ~CProfEnum() override { HandleClose(profile); }

  HProfile  profile;  // keeps the profile alive
  Section*  section;  // of a key enumerator; null when the section is absent
  bool      keys;     // keys of a section, or else the sections
  // The key or section given last (none yet): the next one follows it in
  // insertion order, also when it was added after the enumerator ended.
  void*     last = nullptr;
};

namespace {

// One pass over the text: between entries, comment, section name, key name
// and value list.
class CParser {
 public:
  CParser(CProfile* profile, unsigned count, const wchar_t* text)
      : m_profile(profile), m_count(count), m_text(text) {}

  void Run() {
    m_section = m_profile->GetSection(L"", 0);
    enum { BETWEEN, COMMENT, SECTION, KEY, VALUES } state = BETWEEN;
    unsigned start = 0;  // first character of a section or key name
    for (unsigned pos = 1; pos < m_count; ++pos) {
      wchar_t c = m_text[pos];
      bool commentStart = c == L';' && (IsBlank(m_text[pos - 1]) || m_text[pos - 1] == kBom);
      switch (state) {
        case BETWEEN:
          if (IsBlank(c))
            break;
          if (commentStart) {
            state = COMMENT;
          } else if (c == L'[') {
            state = SECTION;
            start = pos + 1;
          } else if (c == L'=') {
            m_key = CProfile::GetKey(m_section, L"", 0);
            BeginValues();
            state = VALUES;
          } else {
            state = KEY;
            start = pos;
          }
          break;
        case COMMENT:
          if (IsLineEnd(c))
            state = BETWEEN;
          break;
        case SECTION:
          if (c == L']' || IsLineEnd(c)) {
            m_section = m_profile->GetSection(m_text + start, pos - start);
            state = BETWEEN;
          }
          break;
        case KEY:
          if (c == L'=' || IsLineEnd(c) || commentStart) {
            EndKey(start, pos);
            if (c == L'=') {
              BeginValues();
              state = VALUES;
            } else {
              state = commentStart ? COMMENT : BETWEEN;
            }
          }
          break;
        case VALUES:
          if (m_quoting) {
            if (c == L'"')
              m_quoting = false;
            else if (c != L'\r')
              Append(c, false);
          } else if (IsLineEnd(c) || commentStart) {
            EndLastValue();
            state = commentStart ? COMMENT : BETWEEN;
          } else if (c == L',') {
            StoreValue();
          } else if (c == L'"') {
            m_quoting = true;
            m_started = true;
          } else if (c == L' ' || c == L'\t') {
            if (m_started)
              Append(c, true);
          } else {
            Append(c, false);
          }
          break;
      }
    }
    if (state == SECTION)
      m_section = m_profile->GetSection(m_text + start, m_count - start);
    else if (state == KEY)
      EndKey(start, m_count);
    else if (state == VALUES)
      EndLastValue();
  }

 private:
  void EndKey(unsigned start, unsigned end) {
    while (end > start && IsBlank(m_text[end - 1]))
      --end;
    m_key = CProfile::GetKey(m_section, m_text + start, end - start);
  }
  void BeginValues() {
    m_index = 0;
    m_quoting = false;
    ResetValue();
  }
  void ResetValue() {
    m_value.SetCount(0);
    m_trailing = 0;
    m_started = false;
  }
  void Append(wchar_t c, bool blank) {
    m_value.Add(c);
    m_trailing = blank ? m_trailing + 1 : 0;
    m_started = true;
  }
  void StoreValue() {
    unsigned len = m_value.Count() - m_trailing;
    CProfile::SetValue(m_key, m_index++, DupRange(m_value.Ptr(), len));
    ResetValue();
  }
  void EndLastValue() {
    if (m_value.Count() > m_trailing)
      StoreValue();
    ResetValue();
    m_quoting = false;
  }

  CProfile*        m_profile;
  unsigned         m_count;
  const wchar_t*   m_text;
  Section*         m_section = nullptr;
  Key*             m_key = nullptr;
  CArray<wchar_t>  m_value;
  unsigned         m_index = 0;
  unsigned         m_trailing = 0;
  bool             m_quoting = false;
  bool             m_started = false;
};

// Text that begins with U+FEFF; count in code units.
bool AddText(CProfile* profile, unsigned count, const wchar_t* text) {
  ASSERT(text || !count);
  if (!count || text[0] != kBom) {
    LogMsg(2, "Profile: Invalid unicode file");
    return false;
  }
  // The text ends at a zero character.
  for (unsigned i = 1; i < count; ++i) {
    if (!text[i]) {
      count = i;
      break;
    }
  }
  CParser(profile, count, text).Run();
  return true;
}

// Reads the files added since the last use, in the order they were added.
void ReadPending(CProfile* profile) {
  for (HFile f : profile->pending) {
    uint32_t bytes = 0;
    const wchar_t* text = FileReadAllZ(f, &bytes);
    // The file layer hands back 16-bit units: host wide characters are wider.
    const uint8_t* p = (const uint8_t*)text;
    CArray<wchar_t> units;
    units.SetCount(bytes / 2);
    for (uint32_t i = 0; i < bytes / 2; ++i)
      units[i] = (wchar_t)(p[2 * i] | (p[2 * i + 1] << 8));
    FileFreeBuffer(f, text);
    FileClose(f);
    AddText(profile, units.Count(), units.Ptr());
  }
  profile->pending.SetCount(0);
}

CProfile* ProfileOf(HProfile handle) {
  ASSERTMSG(handle, "profile");
  CProfile* profile = HandleGet<CProfile>(handle, 0);
  if (profile->pending.Count())
    ReadPending(profile);
  return profile;
}

bool SectionNameOk(const wchar_t* name) {
  for (const wchar_t* p = name; *p; ++p)
    if (*p == L']' || IsLineEnd(*p))
      return false;
  return true;
}

bool KeyNameOk(const wchar_t* name) {
  if (!name[0])
    return true;
  if (IsBlank(name[0]) || name[0] == L'[' || name[0] == L';')
    return false;
  const wchar_t* p = name;
  for (; *p; ++p) {
    if (*p == L'=' || IsLineEnd(*p))
      return false;
    if (*p == L';' && (IsBlank(p[-1]) || p[-1] == kBom))
      return false;
  }
  return !IsBlank(p[-1]);
}

bool ValueOk(const wchar_t* value) {
  for (const wchar_t* p = value; *p; ++p)
    if (*p == L'"' || *p == L'\r')
      return false;
  return true;
}

bool ValueNeedsQuotes(const wchar_t* value) {
  if (!value[0])
    return false;
  if (IsBlank(value[0]))
    return true;
  const wchar_t* p = value;
  for (; *p; ++p)
    if (*p == L',' || *p == L';' || *p == L'\n')
      return true;
  return IsBlank(p[-1]);
}

void Put(CArray<uint8_t>* out, wchar_t c) {
  uint8_t b[2] = {(uint8_t)c, (uint8_t)((unsigned)c >> 8)};
  out->Add(2, b);
}
void Put(CArray<uint8_t>* out, const wchar_t* text) {
  for (; *text; ++text)
    Put(out, *text);
}

const wchar_t* TypedValue(HProfile profile, const wchar_t* section, const wchar_t* key,
                          unsigned index) {
  return ProfileOf(profile)->Value(section, key, index);
}

// Warns about what follows the number; false when nothing parsed.
bool CheckNumber(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                 const wchar_t* end, const wchar_t* typeWord) {
  const wchar_t* p = value;
  while (*p == L' ' || (*p >= 9 && *p <= 13))
    ++p;
  if (end == value || end == p) {
    LogMsgW(2, L"The profile string [%s]:%s:'%s' is not a valid %s.", section, key, value,
            typeWord);
    return false;
  }
  for (p = end; *p; ++p) {
    if (!(*p == L' ' || (*p >= 9 && *p <= 13))) {
      LogMsgW(1, L"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.",
              section, key, value);
      break;
    }
  }
  return true;
}

}  // namespace

HProfile ProfileCreate() {
  return HandleCreate(new CProfile(), "HProfile", 0);
}

bool ProfileAddFile(HProfile profile, const wchar_t* path) {
  ASSERTMSG(profile, "profile");
  ASSERTMSG(path, "path");
  CProfile* p = HandleGet<CProfile>(profile, 0);
  // Opening starts the read in the background; the text is taken when the
  // profile is next used.
  HFile f = FileOpenPath(path, FILE_OPEN_READ, nullptr);
  if (!f)
    return false;
  p->pending.Add(f);
  return true;
}

bool ProfileAddText(HProfile profile, unsigned count, const wchar_t* text) {
  return AddText(ProfileOf(profile), count, text);
}

bool ProfileAddBytes(HProfile profile, size_t bytes, const void* data) {
  ASSERTMSG(profile, "profile");
  ASSERT(data || !bytes);
  ASSERT(bytes < 0x7FFFFFFF);
  const uint8_t* p = (const uint8_t*)data;
  CArray<wchar_t> text;
  if (bytes >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
    bool bigEndian = p[0] == 0xFE;
    unsigned units = (unsigned)(bytes / 2);  // an odd last byte is dropped
    text.SetCount(units);
    for (unsigned i = 0; i < units; ++i) {
      uint8_t lo = p[2 * i + (bigEndian ? 1 : 0)], hi = p[2 * i + (bigEndian ? 0 : 1)];
      text[i] = (wchar_t)(lo | (hi << 8));
    }
  } else {
    text.SetCount((uint32_t)bytes + 1);
    text[0] = kBom;
    for (size_t i = 0; i < bytes; ++i)
      text[(uint32_t)i + 1] = (wchar_t)p[i];
  }
  return ProfileAddText(profile, text.Count(), text.Ptr());
}

const wchar_t* ProfileGetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                                const wchar_t* defaultValue, unsigned index) {
  const wchar_t* v = TypedValue(profile, section, key, index);
  return v ? v : defaultValue;
}

// A value read as a number: the default when absent or not wholly a number.
template <class T, class Parse>
static T TypedNumber(HProfile profile, const wchar_t* section, const wchar_t* key, T defaultValue, unsigned index,
              const wchar_t* kind, Parse parse) {
  const wchar_t* v = TypedValue(profile, section, key, index);
  if (!v)
    return defaultValue;
  const wchar_t* end;
  T n = parse(v, &end);
  return CheckNumber(section, key, v, end, kind) ? n : defaultValue;
}

uint32_t ProfileGetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                            uint32_t defaultValue, unsigned index) {
  return TypedNumber(profile, section, key, defaultValue, index, L"unsigned integer",
                     [](const wchar_t* v, const wchar_t** end) { return StrToUnsigned(v, end, 0); });
}

int32_t ProfileGetInt(HProfile profile, const wchar_t* section, const wchar_t* key,
                      int32_t defaultValue, unsigned index) {
  return TypedNumber(profile, section, key, defaultValue, index, L"integer",
                     [](const wchar_t* v, const wchar_t** end) { return (int32_t)StrToInt(v, end, 0); });
}

float ProfileGetFloat(HProfile profile, const wchar_t* section, const wchar_t* key,
                      float defaultValue, unsigned index) {
  return TypedNumber(profile, section, key, defaultValue, index, L"float",
                     [](const wchar_t* v, const wchar_t** end) { return StrToFloat(v, end); });
}

bool ProfileSetString(HProfile profile, const wchar_t* section, const wchar_t* key,
                      const wchar_t* value, unsigned index) {
  ASSERTMSG(section, "sectionStr");
  ASSERTMSG(key, "keyStr");
  ASSERTMSG(value, "valuestr");
  ASSERT(index <= kMaxSetIndex);
  if (!SectionNameOk(section) || !KeyNameOk(key) || !ValueOk(value)) {
    LogMsgW(2, L"Profile: [%s]:%s:'%s' cannot be stored in a profile file.", section, key, value);
    return false;
  }
  CProfile* p = ProfileOf(profile);
  Section* s = p->GetSection(section, StrLen(section));
  Key* k = CProfile::GetKey(s, key, StrLen(key));
  CProfile::SetValue(k, index, StrDup(value));
  return true;
}

bool ProfileSetUnsigned(HProfile profile, const wchar_t* section, const wchar_t* key,
                        uint32_t value, unsigned index) {
  wchar_t text[16];
  StrPrintf(text, 16, L"%u", value);
  return ProfileSetString(profile, section, key, text, index);
}

HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const wchar_t* section) {
  CProfile* p = ProfileOf(profile);
  ASSERTMSG(section, "sectionStr");
  CProfEnum* e = new CProfEnum(profile, p->FindSection(section, StrLen(section)), true);
  return HandleCreate(e, "HProfKeyEnum", 0);
}

const wchar_t* ProfileKeyEnumNext(HProfKeyEnum enumerator) {
  ASSERTMSG(enumerator, "enumerator");
  CProfEnum* e = HandleGet<CProfEnum>(enumerator, 0);
  ASSERT(e->keys);
  ProfileOf(e->profile);
  if (!e->section)
    return nullptr;
  Key* last = static_cast<Key*>(e->last);
  Key* k = last ? e->section->keys.Next(last) : e->section->keys.Head();
  if (!k)
    return nullptr;
  e->last = k;
  return k->name;
}

HProfSectionEnum ProfileSectionEnumCreate(HProfile profile) {
  ProfileOf(profile);
  return HandleCreate(new CProfEnum(profile, nullptr, false), "HProfSectionEnum", 0);
}

const wchar_t* ProfileSectionEnumNext(HProfSectionEnum enumerator) {
  ASSERTMSG(enumerator, "enumerator");
  CProfEnum* e = HandleGet<CProfEnum>(enumerator, 0);
  ASSERT(!e->keys);
  const SectionTable& sections = ProfileOf(e->profile)->sections;
  Section* last = static_cast<Section*>(e->last);
  Section* s = last ? sections.Next(last) : sections.Head();
  if (!s)
    return nullptr;
  e->last = s;
  return s->name;
}

void ProfileWrite(HProfile profile, CArray<uint8_t>* out) {
  CProfile* p = ProfileOf(profile);
  ASSERT(out);
  Put(out, kBom);
  for (const Section* s = p->sections.Head(); s; s = p->sections.Next(s)) {
    Put(out, L'[');
    Put(out, s->name);
    Put(out, L"]\r\n");
    for (const Key* k = s->keys.Head(); k; k = s->keys.Next(k)) {
      // Only a text read after "]" on a header line names a key that cannot
      // start a line of its own (";x").
      if (!KeyNameOk(k->name)) {
        LogMsgW(2, L"Profile: Key [%s]:%s cannot be written.", s->name, k->name);
        continue;
      }
      Put(out, k->name);
      Put(out, L'=');
      // Trailing empty values read back as no values.
      uint32_t count = k->values.Count();
      while (count && (!k->values[count - 1] || !k->values[count - 1][0]))
        --count;
      for (uint32_t i = 0; i < count; ++i) {
        if (i)
          Put(out, L',');
        const wchar_t* v = k->values[i];
        if (!v)
          continue;
        bool quote = ValueNeedsQuotes(v);
        if (quote)
          Put(out, L'"');
        Put(out, v);
        if (quote)
          Put(out, L'"');
      }
      Put(out, L"\r\n");
    }
    Put(out, L"\r\n");
  }
}

namespace {

// The whole file's bytes; false when it does not open (error set) or when
// it is too large to read.
bool ReadWhole(const wchar_t* path, CArray<uint8_t>* out, unsigned* error) {
  *error = 0;
  HFile f = FileOpenPath(path, FILE_OPEN_READ, error);
  if (!f)
    return false;
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  out->SetCount(0);
  out->Add(bytes, (const uint8_t*)data);
  FileFreeBuffer(f, data);
  FileClose(f);
  return true;
}

bool Holds(const wchar_t* path, const CArray<uint8_t>& bytes) {
  CArray<uint8_t> check;
  unsigned error;
  return ReadWhole(path, &check, &error) && check.Count() == bytes.Count() &&
         (!bytes.Count() || !memcmp(check.Ptr(), bytes.Ptr(), bytes.Count()));
}

// Writes the bytes as the whole file and reads them back: true only when the
// file then holds exactly these bytes. Closing does not wait for the file to
// be cut to its new size, so a longer old file may show for a moment: the
// check is repeated for a while before the write counts as failed.
bool WriteWhole(const wchar_t* path, const CArray<uint8_t>& bytes) {
  unsigned error = 0;
  HFile f = FileOpenPath(path, FILE_OPEN_WRITE, &error);
  if (!f)
    return false;
  bool ok = FileWriteAll(f, bytes.Ptr(), bytes.Count());
  FileClose(f);
  if (!ok)
    return false;
  for (unsigned attempt = 0; attempt < 200; ++attempt) {
    if (Holds(path, bytes))
      return true;
    ExeSleep(10);
  }
  return false;
}

}  // namespace

bool ProfileSave(HProfile profile, const wchar_t* path) {
  CArray<uint8_t> bytes;
  ProfileWrite(profile, &bytes);
  ASSERTMSG(path, "path");
  if (bytes.Count() >= ARCHIVE_MAX_PIECE_BYTES) {
    LogMsgW(2, L"Profile: %s would be too large to read back; not saved.", path);
    return false;
  }
  // The file is replaced in place, so keep what it held: a write that fails
  // puts the old contents back rather than leave a half-written file.
  CArray<uint8_t> previous;
  unsigned error = 0;
  bool hadFile = ReadWhole(path, &previous, &error);
  if (!hadFile && error != FILE_ERROR_ABSENT) {
    LogMsgW(2, L"Profile: %s cannot be saved (error %u).", path, error);
    return false;
  }
  if (WriteWhole(path, bytes))
    return true;
  LogMsgW(2, L"Profile: Writing %s failed.", path);
  // An archive file is deleted by id with all its streams: leave it be.
  if (!hadFile && !ExtractArchiveFileId(path))
    FileDeletePath(path, &error);
  else if (hadFile && !WriteWhole(path, previous))
    LogMsgW(2, L"Profile: The previous contents of %s could not be restored.", path);
  return false;
}
