// Forms: design-time layouts read from form files or defined by code. A
// form's control specs place the children bound to them, scaled from the
// design size to the parent's actual size.
#include <cmath>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

// Loads form layouts from profile text or code and uses them to size and place child frames. Forms
// sit in an array sorted by name hash, and each refers to a run of consecutive entries in one
// shared array of control specs. Applying a form stores the form's hash in the parent and a spec
// index in each child it finds. The sizing and placing functions later read the spec through that
// index and compare the form's design size with the actual size. A form therefore has to be loaded
// or defined before it is applied.
struct FormSpec {
  uint32_t hash;
  uint16_t designW, designH;
  uint32_t first, count;  // 32-bit: more than 65,535 specs must still name the right controls
};

struct CtlSpec {
  // The hash of the key name for a form from a file, or the child code when FRAME_FORM_CODE is
  // set.
  uint32_t key;
  // A hash and not a pointer, because inserting a form moves the entries behind it.
  uint32_t formHash;
  uint32_t flags;
  int16_t  x, y;
  uint16_t width, height;
  uint16_t minWidth, minHeight;
};

// Zero-initialised: usable before any constructor runs.
CArray<CtlSpec>  s_ctlSpecs;
// Sorted by ascending hash; LowerBound depends on it.
CArray<FormSpec> s_forms;
// Unknown forms already reported, so that a form applied every frame logs once.
CArray<uint32_t> s_unknownLogged;

// A control line as the file held it, for the log: "key = v1, v2, ...".
std::wstring LineText(HProfile profile, const wchar_t* section, const wchar_t* key) {
  std::wstring line = key;
  line += L" =";
  for (unsigned i = 0; i < 7; ++i) {
    const wchar_t* v = ProfileGetString(profile, section, key, nullptr, i);
    line += i ? L", " : L" ";
    line += v ? v : L"";
  }
  // Missing values leave bare separators at the end: "ok = 10, 20, , , , , " becomes "ok = 10,
  // 20".
  while (line.size() > 2 && (line.back() == L' ' || line.back() == L','))
    line.pop_back();
  if (line.size() > 120)
    line.resize(120);
  return line;
}

// Index of the form with the hash, or where it would be inserted.
uint32_t LowerBound(uint32_t hash) {
  // For hashes 10, 20 and 30, looking for 20 gives 1, 25 gives 2 and 40 gives 3. The last is the
  // count, so callers must check the bound before reading.
  uint32_t lo = 0, hi = s_forms.Count();
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (s_forms[mid].hash < hash)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The result points into s_forms and holds only until the next insertion.
FormSpec* FindForm(uint32_t hash) {
  uint32_t i = LowerBound(hash);
  return i < s_forms.Count() && s_forms[i].hash == hash ? &s_forms[i] : nullptr;
}

// The run starts at the present end of s_ctlSpecs with a count of 0. The caller must append the
// form's controls before another form is inserted, then set the count; it must also have checked
// that the hash is new.
FormSpec* InsertForm(uint32_t hash, uint16_t w, uint16_t h) {
  uint32_t i = LowerBound(hash);
  return s_forms.Insert(i, FormSpec{hash, w, h, s_ctlSpecs.Count(), 0});
}

uint16_t ClampU16(int64_t value, const wchar_t* form, const wchar_t* key, const wchar_t* what) {
  if (value >= 0 && value <= 0xFFFF)
    return (uint16_t)value;
  // 70000 becomes 65535 and -5 becomes 0.
  uint16_t clamped = value < 0 ? 0 : 0xFFFF;
  LogMsgW(2, L"Frame: %s of '%s' in form '%s' out of range (%lld), clamped to %u", what, key, form,
          (long long)value, (unsigned)clamped);
  return clamped;
}

int16_t ClampS16(int64_t value, const wchar_t* form, const wchar_t* key, const wchar_t* what) {
  if (value >= INT16_MIN && value <= INT16_MAX)
    return (int16_t)value;
  int16_t clamped = value < 0 ? INT16_MIN : INT16_MAX;
  LogMsgW(2, L"Frame: %s of '%s' in form '%s' out of range (%lld), clamped to %d", what, key, form,
          (long long)value, (int)clamped);
  return clamped;
}

// Letters may come in any order and case, unknown ones are skipped, and null gives 0. No letter
// stands for FRAME_FORM_CODE, so Apply finds the controls of file forms by name.
uint32_t ParseFlags(const wchar_t* text) {
  uint32_t flags = 0;
  for (; text && *text; ++text) {
    switch (*text) {
      case L'B': case L'b': flags |= FRAME_FORM_BOTTOM; break;
      case L'L': case L'l': flags |= FRAME_FORM_LEFT; break;
      case L'R': case L'r': flags |= FRAME_FORM_RIGHT; break;
      case L'T': case L't': flags |= FRAME_FORM_TOP; break;
      case L'S': case L's': flags |= FRAME_FORM_SCREEN; break;
      default: break;
    }
  }
  return flags;
}

// Open-addressed set of the key hashes of one section: a duplicate is found
// in constant time however many keys a section holds.
class HashSet {
 public:
  ~HashSet() { MemFree(m_slots); }
  // False when the hash was present already.
  bool Add(uint32_t hash) {
    // Growing before the table is more than half full leaves a free slot, without which the probe
    // loop below might not end. The first Add allocates 16 slots, and the ninth distinct hash
    // doubles them.
    if ((m_count + 1) * 2 > m_size)
      Grow();
    // The mask works as a modulo because the size is a power of two.
    uint32_t mask = m_size - 1;
    for (uint32_t i = Mix(hash) & mask;; i = (i + 1) & mask) {
      Slot& s = m_slots[i];
      // A separate flag marks occupied slots, so a hash of 0 can be stored like any other.
      if (!s.used) {
        s.used = true;
        s.hash = hash;
        ++m_count;
        return true;
      }
      if (s.hash == hash)
        return false;
    }
  }

 private:
  struct Slot {
    uint32_t hash;
    bool     used;
  };
  // Folds the high bits into the low ones, since the mask keeps only the low bits when a slot is
  // chosen.
  static uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
  }
  void Grow() {
    Slot*    old     = m_slots;
    uint32_t oldSize = m_size;
    m_size           = m_size ? m_size * 2 : 16;
    m_slots          = (Slot*)MemAlloc((size_t)m_size * sizeof(Slot), 0, __FILE__, __LINE__);
    MemZero(m_slots, (size_t)m_size * sizeof(Slot));
    // Add counts the moved entries again. It cannot grow the table from here, as the old entries
    // fill at most a quarter of the new one.
    m_count = 0;
    for (uint32_t i = 0; i < oldSize; ++i)
      if (old[i].used)
        Add(old[i].hash);
    MemFree(old);
  }
  Slot*    m_slots = nullptr;
  uint32_t m_size  = 0;
  uint32_t m_count = 0;
};

void LoadSection(HProfile profile, const wchar_t* section, const wchar_t* fileName) {
  uint32_t h = StrHash(section);
  // The first form with a hash wins, across files too; the later section is skipped as a whole.
  if (FindForm(h)) {
    LogMsgW(2, L"Frame: Form '%s' hashes to same value as an existing form.", section);
    return;
  }
  uint16_t dw = ClampU16(ProfileGetUnsigned(profile, section, L"DefSize", 0, 0), section, L"DefSize", L"Design width");
  uint16_t dh = ClampU16(ProfileGetUnsigned(profile, section, L"DefSize", 0, 1), section, L"DefSize", L"Design height");
  uint32_t first = s_ctlSpecs.Count();
  InsertForm(h, dw, dh);
  HashSet       seen;
  HProfKeyEnum  keys = ProfileKeyEnumCreate(profile, section);
  while (const wchar_t* key = ProfileKeyEnumNext(keys)) {
    if (!StrCmpI(key, L"DefSize"))
      continue;
    uint32_t k = StrHash(key);
    // The first key wins here as well, so each key hash has one spec within the form.
    if (!seen.Add(k)) {
      LogMsgW(2, L"Frame: Control key '%s' in form '%s' hashes to the same value as another key in the same section.",
              key, section);
      continue;
    }
    // A line cut short (a damaged or truncated file) places its control at
    // zeros: reported with the line, the control stays.
    unsigned given = 0;
    while (given < 4 && ProfileGetString(profile, section, key, nullptr, given))
      ++given;
    if (given < 4)
      LogMsgW(2, L"Frame: Form file %s, form '%s': control line '%s' has %u of its 4 place values; the rest read 0",
              fileName, section, LineText(profile, section, key).c_str(), given);
    // Values are read 64 bits wide so that out-of-range ones clamp instead of wrapping.
    CtlSpec s;
    s.key       = k;
    s.formHash  = h;
    s.x         = ClampS16(ProfileGetInt(profile, section, key, 0, 0), section, key, L"x");
    s.y         = ClampS16(ProfileGetInt(profile, section, key, 0, 1), section, key, L"y");
    s.width     = ClampU16(ProfileGetUnsigned(profile, section, key, 0, 2), section, key, L"Width");
    s.height    = ClampU16(ProfileGetUnsigned(profile, section, key, 0, 3), section, key, L"Height");
    s.flags     = ParseFlags(ProfileGetString(profile, section, key, L"", 4));
    s.minWidth  = ClampU16(ProfileGetUnsigned(profile, section, key, 0, 5), section, key, L"Minimum width");
    s.minHeight = ClampU16(ProfileGetUnsigned(profile, section, key, 0, 6), section, key, L"Minimum height");
    s_ctlSpecs.Add(s);
    if (!(s.flags & FRAME_FORM_SCREEN)) {
      // A control anchored to the left alone is placed and sized without the design width; the
      // other cases subtract it. This is only a warning, the spec is already stored. The height
      // check works the same way for the top.
      if ((s.flags & 0x06) != FRAME_FORM_LEFT && !dw)
        LogMsgW(2, L"Control '%s' in form '%s' requires a non-zero 'DefSize' width value", key, section);
      if ((s.flags & 0x09) != FRAME_FORM_TOP && !dh)
        LogMsgW(2, L"Control '%s' in form '%s' requires a non-zero 'DefSize' height value", key, section);
    }
  }
  HandleClose(keys);
  // Looked up again instead of keeping a pointer. Counting from the array leaves out the skipped
  // keys.
  FindForm(h)->count = s_ctlSpecs.Count() - first;
}

void LoadProfile(HProfile profile, const wchar_t* fileName) {
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  while (const wchar_t* section = ProfileSectionEnumNext(sections))
    LoadSection(profile, section, fileName);
  HandleClose(sections);
}

// A file whose last line has no line end was cut off: its last line (and
// any form after it) is missing or short. Reports the line's number and text.
void CheckEnd(const uint8_t* p, uint32_t bytes, const wchar_t* fileName) {
  bool wide = bytes >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
  bool big  = wide && p[0] == 0xFE;
  // The division drops an odd last byte of wide text: 7 bytes less the 2-byte mark give 2 units.
  uint32_t step = wide ? 2 : 1, start = wide ? 2 : 0, units = (bytes - start) / step;
  auto unit = [&](uint32_t i) -> wchar_t {
    const uint8_t* q = p + start + i * step;
    return wide ? (wchar_t)(big ? (q[0] << 8 | q[1]) : (q[1] << 8 | q[0])) : (wchar_t)q[0];
  };
  if (!units || unit(units - 1) == L'\n' || unit(units - 1) == L'\r')
    return;
  uint32_t line = 1, lineStart = 0;
  for (uint32_t i = 0; i < units; ++i)
    if (unit(i) == L'\n') {
      ++line;
      lineStart = i + 1;
    }
  std::wstring text;
  for (uint32_t i = lineStart; i < units && text.size() < 120; ++i)
    text += unit(i) < 0x20 ? L'?' : unit(i);
  LogMsgW(2, L"Frame: Form file %s is cut off inside line %u: '%s'", fileName, line, text.c_str());
}

// Binds the children that exist at the time of the call; a child created later gets its place only
// when the form is applied again.
void Apply(FrameId frameId, uint32_t hash, const wchar_t* name) {
  const FormSpec* form = FindForm(hash);
  if (!form) {
    bool logged = false;
    for (uint32_t i = 0; i < s_unknownLogged.Count() && !logged; ++i)
      logged = s_unknownLogged[i] == hash;
    // The list stops at 256 hashes, which bounds both the scan above and the log; further unknown
    // names go unreported.
    if (!logged && s_unknownLogged.Count() < 256) {
      s_unknownLogged.Add(hash);
      LogMsgW(2, L"Frame: Form '%s' is not loaded; its controls keep no place", name);
    }
    return;
  }
  Frame* frame            = Resolve(frameId);
  frame->form.hasForm     = true;
  frame->form.m_dlgSpec   = hash;
  FrameId id              = frame->msg.frameId;
  for (uint32_t i = form->first; i < form->first + form->count; ++i) {
    const CtlSpec& s = s_ctlSpecs[i];
    FrameId child = (s.flags & FRAME_FORM_CODE) ? FrameGetChild(id, (int32_t)s.key) : FrameFindNamedChild(id, s.key);
    if (!child)
      continue;
    Frame* c       = Get(child);
    // The index stays valid because specs are only ever appended until FormShutdown clears them.
    c->form.m_ctlSpec = (int32_t)i;
    RectQueue(c, true);
  }
}

const CtlSpec* SpecOf(const Frame* frame) {
  if (frame->form.m_ctlSpec < 0)
    return nullptr;
  // Catches a frame that still carries an index after FormShutdown has emptied the array.
  ASSERTMSG((uint32_t)frame->form.m_ctlSpec < s_ctlSpecs.Count(), "m_ctlSpec < s_ctlSpecs.Count()");
  return &s_ctlSpecs[(uint32_t)frame->form.m_ctlSpec];
}

}  // namespace

// Returns false when the file cannot be opened, holds no more than 2 bytes or is refused by the
// profile. Sections or keys skipped during loading do not change the result.
bool FrameLoadForms(const wchar_t* fileName) {
  ASSERTMSG(fileName, "filename");
  wchar_t  display[16];
  uint32_t id = ExtractArchiveFileId(fileName);
  // A name that carries an archive file id is logged as that id in hex, so 0x1234 shows as
  // 0x001234.
  if (id)
    StrPrintf(display, 16, L"%#08x", id);
  const wchar_t* shown = id ? display : fileName;
  HFile file = FileOpenPath(fileName, FILE_OPEN_READ, nullptr);
  if (!file) {
    LogMsgW(2, L"Frame: Failed to load form file %s", shown);
    return false;
  }
  uint32_t    bytes = 0;
  // UTF-16 with its byte-order mark, ANSI text converted.
  const void* data  = FileReadAllZ(file, &bytes);
  // Two bytes are no more than a byte-order mark, so they count as empty.
  bool        read  = data && bytes > 2;
  if (!read) {
    // An empty stream: the archive found it corrupt (and says so), or it was stored empty.
    LogMsgW(2, L"Frame: Failed to load form file %s: it is empty or unreadable", shown);
  } else {
    // Only reports a cut-off end; the forms that can be read are still loaded.
    CheckEnd((const uint8_t*)data, bytes, shown);
    HProfile profile = ProfileCreate();
    if (ProfileAddBytes(profile, bytes, data))
      LoadProfile(profile, shown);
    else
      read = false;
    HandleClose(profile);
  }
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  return read;
}

// The profile stays open and remains the caller's to close.
void FrameLoadFormsFromProfile(HProfile profile) { LoadProfile(profile, L"(text)"); }

bool FrameFormExists(const wchar_t* formName) { return FindForm(StrHash(formName)) != nullptr; }

void FrameApplyForm(FrameId frameId, const wchar_t* formName) {
  ASSERTMSG(formName, "formName");
  Apply(frameId, StrHash(formName), formName);
}

// The layout is stored on the first call for a name. Later calls ignore the size and controls
// passed and just apply the stored form, so calling this for each new frame is cheap.
void FrameDefineForm(FrameId frameId, const wchar_t* formName, const uint32_t designSize[2], uint32_t controlCount,
                     const FrameFormControl* controls) {
  ASSERTMSG(formName, "formName");
  ASSERTMSG(controlCount, "formControlCount");
  ASSERTMSG(controls, "formControls");
  uint32_t h = StrHash(formName);
  if (!FindForm(h)) {
    // The casts here and below keep the low 16 bits, so sizes must lie in 0 to 65535 and positions
    // in -32768 to 32767.
    InsertForm(h, (uint16_t)designSize[0], (uint16_t)designSize[1]);
    for (uint32_t i = 0; i < controlCount; ++i) {
      const FrameFormControl& c = controls[i];
      CtlSpec s;
      s.key       = c.childCode;
      s.formHash  = h;
      // Makes Apply look the child up by its code instead of by a name hash.
      s.flags     = c.flags | FRAME_FORM_CODE;
      s.x         = (int16_t)c.x;
      s.y         = (int16_t)c.y;
      s.width     = (uint16_t)c.width;
      s.height    = (uint16_t)c.height;
      s.minWidth  = (uint16_t)c.minWidth;
      s.minHeight = (uint16_t)c.minHeight;
      s_ctlSpecs.Add(s);
    }
    FindForm(h)->count = controlCount;
  }
  Apply(frameId, h, formName);
}

namespace IFrame {

void FormDesignSize(const Frame* frame, int32_t out[2]) {
  out[0] = out[1] = 0;
  if (!frame->form.hasForm)
    return;
  const FormSpec* form = FindForm(frame->form.m_dlgSpec);
  // A frame with a form needs that form to stay loaded, so this must not be called for it after
  // FormShutdown.
  ASSERTMSG(form, "dlgSpec");
  out[0] = form->designW;
  out[1] = form->designH;
}

void FormMinSize(const Frame* frame, int32_t out[2]) {
  const CtlSpec* s = SpecOf(frame);
  out[0]           = s ? s->minWidth : 0;
  out[1]           = s ? s->minHeight : 0;
}

static void DesignOfSpec(const CtlSpec& s, int64_t* dw, int64_t* dh) {
  const FormSpec* form = FindForm(s.formHash);
  *dw = form ? form->designW : 0;
  *dh = form ? form->designH : 0;
}

// Picks the size that the design size is compared with: the whole screen, rounded to whole units,
// for FRAME_FORM_SCREEN, otherwise the parent's size.
static void Reference(const CtlSpec& s, int64_t pw, int64_t ph, int64_t* rw, int64_t* rh) {
  if (s.flags & FRAME_FORM_SCREEN) {
    *rw = (int64_t)lroundf(s_screenDims.x);
    *rh = (int64_t)lroundf(s_screenDims.y);
  } else {
    *rw = pw;
    *rh = ph;
  }
}

void FormControlSize(const Frame* frame, int32_t pw, int32_t ph, int32_t out[2]) {
  out[0] = out[1] = 0;
  const CtlSpec* s = SpecOf(frame);
  if (!s)
    return;
  int64_t dw, dh, rw, rh;
  DesignOfSpec(*s, &dw, &dh);
  Reference(*s, pw, ph, &rw, &rh);
  int64_t w = s->width, h = s->height;
  // Anchored on both sides, the control takes up the whole difference: width 100 in a 400 design
  // becomes 200 in a parent of 500. In a parent of 250 it would be -50 and is held at 1. A width
  // of 0 is not stretched and is returned as 0.
  if (w && (s->flags & (FRAME_FORM_LEFT | FRAME_FORM_RIGHT)) == (FRAME_FORM_LEFT | FRAME_FORM_RIGHT)) {
    w += rw - dw;
    if (w < 1)
      w = 1;
  }
  if (h && (s->flags & (FRAME_FORM_TOP | FRAME_FORM_BOTTOM)) == (FRAME_FORM_TOP | FRAME_FORM_BOTTOM)) {
    h += rh - dh;
    if (h < 1)
      h = 1;
  }
  // Only the upper bound needs a check, since w and h start unsigned and a stretched value is at
  // least 1.
  out[0] = (int32_t)(w > INT32_MAX ? INT32_MAX : w);
  out[1] = (int32_t)(h > INT32_MAX ? INT32_MAX : h);
}

// Halves round down (toward minus infinity), in signed arithmetic.
static int64_t Half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Takes the control's actual size in w and h, which may differ from the spec's. Returns false with
// a zero position when the frame has no spec.
bool FormControlPos(const Frame* frame, int32_t originX, int32_t originY, int32_t pw, int32_t ph, int32_t w,
                    int32_t h, int32_t out[2]) {
  out[0] = out[1] = 0;
  const CtlSpec* s = SpecOf(frame);
  if (!s)
    return false;
  int64_t dw, dh, rw, rh;
  DesignOfSpec(*s, &dw, &dh);
  Reference(*s, pw, ph, &rw, &rh);
  int64_t x, y;
  // Left wins if both sides are set. For x 290 and width 100 in a 400 design, a right anchor keeps
  // the gap of 10: in a parent of 500, w 100 gives 390 and w 120 gives 370. With neither, the
  // offset from the centre is kept: x 150 and w 100 give 50 + 250 + 150 - 200 - 50 = 200.
  if (s->flags & FRAME_FORM_LEFT)
    x = s->x;
  else if (s->flags & FRAME_FORM_RIGHT)
    x = (int64_t)s->x + s->width + rw - dw - w;
  else
    x = Half(s->width) + Half(rw) + s->x - Half(dw) - Half(w);
  if (s->flags & FRAME_FORM_TOP)
    y = s->y;
  else if (s->flags & FRAME_FORM_BOTTOM)
    y = (int64_t)s->y + s->height + rh - dh - h;
  else
    y = Half(rh) + Half(s->height) + s->y - Half(dh) - Half(h);
  // The position was worked out against the screen, so the origin is taken off to make it
  // relative: x 30 with an origin of 200 gives -170.
  if (s->flags & FRAME_FORM_SCREEN) {
    x -= originX;
    y -= originY;
  }
  out[0] = (int32_t)x;
  out[1] = (int32_t)y;
  return true;
}

// Also forgets which unknown forms were reported, so they are logged afresh afterwards.
void FormShutdown() {
  s_ctlSpecs.Clear();
  s_forms.Clear();
  s_unknownLogged.Clear();
}

}  // namespace IFrame
