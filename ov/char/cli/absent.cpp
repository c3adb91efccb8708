// The character client's modules that are not built yet.
#include <cstdarg>
#include <cstdio>

#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charabsent.h"

namespace {
void NotBuilt(bool* logged, const char* what) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "CharCli: %s not built", what);
  }
}

void (*s_trace)(const char* call);

// One call of an operation not built: logged once; with a trace hook its
// arguments as text.
class CharCliAbsentCall {
 public:
  CharCliAbsentCall(bool* logged, const char* name) {
    m_text[0] = 0;
    NotBuilt(logged, name);
    Add("%s", name);
  }
  ~CharCliAbsentCall() {
    if (s_trace)
      s_trace(m_text);
  }
  CharCliAbsentCall& U(uint32_t v) { return Add(" %u", v); }
  CharCliAbsentCall& F(float v) { return Add(" %g", (double)v); }
  CharCliAbsentCall& T(const wchar_t* text) {
    Add(" \"");
    for (; text && *text; ++text)
      Add("%c", *text < 0x80 ? (char)*text : '?');
    return Add("\"");
  }
  CharCliAbsentCall& Pos(const PathPoint& p) { return Add(" (%g,%g,%u,%u)", (double)p.x, (double)p.y, p.map, p.trapezoid); }
  CharCliAbsentCall& Words(const uint32_t* words, uint32_t count) {
    Add(" [");
    for (uint32_t i = 0; i < count; ++i)
      Add(i ? ",%u" : "%u", words[i]);
    return Add("]");
  }
  CharCliAbsentCall& Ints(const int32_t* values, uint32_t count) {
    Add(" [");
    for (uint32_t i = 0; i < count; ++i)
      Add(i ? ",%d" : "%d", values[i]);
    return Add("]");
  }
  CharCliAbsentCall& Floats(const float* values, uint32_t count) {
    Add(" [");
    for (uint32_t i = 0; i < count; ++i)
      Add(i ? ",%g" : "%g", (double)values[i]);
    return Add("]");
  }
  CharCliAbsentCall& Bytes(const uint8_t* data, uint32_t count) {
    Add(" [");
    for (uint32_t i = 0; i < count; ++i)
      Add(i ? ",%u" : "%u", data[i]);
    return Add("]");
  }

 private:
  CharCliAbsentCall& Add(const char* format, ...) {
    if (!s_trace || m_length >= sizeof(m_text) - 1)
      return *this;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(m_text + m_length, sizeof(m_text) - m_length, format, args);
    va_end(args);
    if (n > 0)
      m_length = m_length + (uint32_t)n < sizeof(m_text) ? m_length + (uint32_t)n : sizeof(m_text) - 1;
    return *this;
  }
  char     m_text[8192];
  uint32_t m_length     = 0;
};
}  // namespace

void CharCliAbsentSetTrace(void (*trace)(const char* call)) { s_trace = trace; }

void CharCliOnSkillsNotice() {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnSkillsNotice");
}


// Class records by id and class values: no model or skin file, no shift,
// the scale left (0 reads as 100 percent).
const CharCliClassRecord* CharCliGetClassRecordById(uint32_t) {
  static bool                     s_logged;
  static const CharCliClassRecord s_none = {};
  NotBuilt(&s_logged, "class records");
  return &s_none;
}
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) { return CharCliGetClassRecordById(agent); }
uint32_t CharCliGetAgentClassValue(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "class values");
  return 0;
}
