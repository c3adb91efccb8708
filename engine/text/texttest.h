/*
 * Gives each test a property context and log queue of its own, and turns coded or literal text
 * into values that compare easily. SetUp makes the context current before the test body runs; the
 * body then pulls log lines out with Logged or LoggedStartsWith, which both empty the queue. The
 * free functions use none of that state.
 */
#pragma once
// Shared set-up of the text module's tests: a property context of its own
// (with its text context) and the log lines written meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/text/textint.h"

class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    m_log = LogQueueCreate(0);
  }
  // Undoes SetUp backwards: the context stops being current before it is destroyed.
  void TearDown() override {
    LogQueueDestroy(m_log);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // The log lines since the last call.
  std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* text = LogQueueRead(m_log, &severity)) {
      std::string line;
      for (; *text; ++text)
        line.push_back(*text < 128 ? (char)*text : '?');
      lines.push_back(line);
    }
    return lines;
  }
  // Lines that don't match are lost too, so a second call sees only later ones.
  bool LoggedStartsWith(const std::string& prefix) {
    for (const std::string& line : Logged())
      if (line.compare(0, prefix.size(), prefix) == 0)
        return true;
    return false;
  }

  PropContext* m_prop = nullptr;
  LogQueue*    m_log = nullptr;
};

inline std::vector<uint16_t> Words(const wchar_t* coded) {
  std::vector<uint16_t> words;
  unsigned n = TextCodedLength(coded);
  for (unsigned i = 0; i < n; ++i)
    words.push_back((uint16_t)coded[i]);
  return words;
}

inline std::wstring Wide(const char16_t* text) {
  std::wstring wide;
  for (; *text; ++text)
    wide.push_back((wchar_t)*text);
  return wide;
}

inline std::wstring FromWords(std::initializer_list<uint32_t> words) {
  std::wstring s;
  for (uint32_t w : words)
    s.push_back((wchar_t)w);
  return s;
}
