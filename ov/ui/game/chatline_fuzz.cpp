// Chat lines are other players' text: any decoded line (byte 0 the comm
// type, the rest UTF-16 units, with the system's part and "<quote>" put in
// front on odd first bytes) goes through quoting, link scanning and a
// censor that drops and lengthens words without a crash, and the result
// parses: after the system's part only "<quote=N>" with N characters, the
// three link tags of a template and a final "<quote>" rest follow, and
// every quote length matches its text.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/testing/chat_censor_double.h"

namespace {
bool Eat(const std::wstring& s, size_t* p, const wchar_t* lit) {
  const size_t n = std::wcslen(lit);
  if (s.compare(*p, n, lit) != 0)
    return false;
  *p += n;
  return true;
}
bool Number(const std::wstring& s, size_t* p, uint64_t* v) {
  size_t start = *p;
  *v = 0;
  while (*p < s.size() && s[*p] >= L'0' && s[*p] <= L'9' && *p - start < 10)
    *v = *v * 10 + (s[(*p)++] - L'0');
  return *p > start;
}
// "<quote=N>" and N characters.
bool Quoted(const std::wstring& s, size_t* p) {
  uint64_t n;
  if (!Eat(s, p, L"<quote=") || !Number(s, p, &n) || !Eat(s, p, L">") || n > s.size() - *p)
    return false;
  *p += n;
  return true;
}
bool Link(const std::wstring& s, size_t* p, uint64_t id) {
  uint64_t v;
  if (!Eat(s, p, L"<a=") || !Number(s, p, &v) || v != id || !Eat(s, p, L" color=@Quest>["))
    return false;
  if (!Eat(s, p, L"Skill template: ") && !Eat(s, p, L"Equipment template: "))
    return false;
  if (!Eat(s, p, L"</a><a=") || !Number(s, p, &v) || v != id || !Eat(s, p, L" color=") || !Number(s, p, &v) ||
      !Eat(s, p, L">") || !Quoted(s, p) || !Eat(s, p, L"</a><a=") || !Number(s, p, &v) || v != id ||
      !Eat(s, p, L" color=@Quest>]</a>"))
    return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint32_t commType = data[0] % 16;
  std::wstring   input;
  if (data[0] & 0x80)
    input = L"<a=1>Sender</a>: <quote>";
  for (size_t i = 1; i + 1 < size && input.size() < 4096; i += 2) {
    wchar_t c = (wchar_t)(data[i] | (data[i + 1] << 8));
    // A few bytes stand for the characters that matter here.
    switch (c & 0xFF) {
      case 0: c = c >> 8 ? L'[' : L' '; break;
      case 1: c = L';'; break;
      case 2: c = L']'; break;
      case 3: c = L'<'; break;
      default: break;
    }
    if (!c)
      c = L' ';
    input.push_back(c);
  }
  CArray<wchar_t> text;
  std::memcpy(text.New((uint32_t)input.size() + 1), input.c_str(), (input.size() + 1) * sizeof(wchar_t));
  CArray<GmChatLink> links;
  GmChatLineEditText(commType, &text, ChatCensorDouble::Env(), &links);
  ASSERT(text.Count() && !*text.Top());
  const std::wstring out(text.Ptr());
  const size_t       q = input.find(L"<quote>");
  if (q == std::wstring::npos) {
    ASSERT(out == input && !links.Count());
    return 0;
  }
  if (out.empty()) {
    ASSERT(!links.Count());  // suppressed
    return 0;
  }
  ASSERT(out.compare(0, q, input, 0, q) == 0);
  size_t   p  = q;
  uint32_t id = 2;
  while (p < out.size()) {
    if (out.compare(p, 7, L"<quote=") == 0) {
      ASSERT(Quoted(out, &p));
    } else {
      ASSERT(Link(out, &p, id));
      ++id;
    }
  }
  ASSERT(p == out.size());
  ASSERT(links.Count() == id - 2);
  for (uint32_t i = 0; i < links.Count(); ++i)
    ASSERT(links[i].id == i + 2 && links[i].templateType <= 1);
  return 0;
}
