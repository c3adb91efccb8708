#pragma once
// Tests: collects the log's lines while it lives (one capture at a time).

#include <string>
#include <vector>

#include "base/rtl/log.h"

class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    LogSinkRegister(Sink);
  }
  ~LogCapture() { LogSinkUnregister(Sink); }
  LogCapture(const LogCapture&)            = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> s;
    return s;
  }
  static void Clear() { Lines().clear(); }
  // Line i in narrow characters ("" past the end), for failure messages.
  static std::string Line(size_t i) {
    return i < Lines().size() ? std::string(Lines()[i].begin(), Lines()[i].end()) : std::string();
  }
  int Count(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& l : Lines())
      n += l.find(part) != std::wstring::npos;
    return n;
  }
  int  Count(const std::string& part) const { return Count(std::wstring(part.begin(), part.end())); }
  bool Has(const std::wstring& part) const { return Count(part) > 0; }
  bool Has(const std::string& part) const { return Count(part) > 0; }

 private:
  static void Sink(int, const wchar_t* text) { Lines().push_back(text); }
};
