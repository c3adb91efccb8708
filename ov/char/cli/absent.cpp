// The character client's modules that are not built yet.
#include <cstdarg>
#include <cstdio>

#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charabsent.h"
#include "ov/char/cli/charrequest.h"

namespace {
// Stands in for character client operations that do nothing yet: the first call of an operation is
// logged, and those that return a value give a zero, false, null or all-zero answer. Traced
// operations build a CharCliAbsentCall on the stack, append their arguments in parameter order,
// and its destructor hands the finished line to the s_trace hook. A few queries call NotBuilt
// directly and so are logged but not traced. The state kept between calls is the hook and one
// s_logged flag per function, which NotBuilt sets before it logs. Tracing needs the hook installed
// before the call of interest.
void NotBuilt(bool* logged, const char* what) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "CharCli: %s not built", what);
  }
}

// Static storage starts this at null, so until CharCliAbsentSetTrace runs, Add formats nothing and
// the destructor calls nothing.
void (*s_trace)(const char* call);

// One call of an operation not built: logged once; with a trace hook its
// arguments as text.
class CharCliAbsentCall {
 public:
  // The flag behind logged has to outlive this object, which is why callers pass a static: with an
  // ordinary local the message would be logged on every call.
  CharCliAbsentCall(bool* logged, const char* name) {
    // Add returns early when no hook is set, so this terminator is what guarantees that m_text is
    // a valid string from the start.
    m_text[0] = 0;
    // Logging does not depend on the hook, so the one message per operation appears with or
    // without a trace.
    NotBuilt(logged, name);
    Add("%s", name);
  }
  // Runs when the caller's scope ends, after the last argument was appended. That makes the order
  // inside a caller matter: the object comes first, then the arguments.
  ~CharCliAbsentCall() {
    if (s_trace)
      s_trace(m_text);
  }
  // Like the other adders it returns the object, so calls can be chained; the leading space in
  // each format separates the arguments.
  CharCliAbsentCall& U(uint32_t v) { return Add(" %u", v); }
  // %g keeps six significant digits, so 0.1f prints as 0.1 but 1234567 as 1.23457e+06; traces are
  // not exact enough to recover every float.
  CharCliAbsentCall& F(float v) { return Add(" %g", (double)v); }
  // A null pointer and an empty string both come out as "", so a trace cannot tell them apart.
  // Units from 0x80 up turn into a question mark, which keeps the trace plain ASCII whatever the
  // text holds.
  CharCliAbsentCall& T(const wchar_t* text) {
    Add(" \"");
    for (; text && *text; ++text)
      Add("%c", *text < 0x80 ? (char)*text : '?');
    return Add("\"");
  }
  // Prints the point as a single group: x 10, y 20.5, map 3 and trapezoid 7 give (10,20.5,3,7).
  CharCliAbsentCall& Pos(const PathPoint& p) { return Add(" (%g,%g,%u,%u)", (double)p.x, (double)p.y, p.map, p.trapezoid); }
  // The words 7 and 9 print as [7,9], and a count of 0 prints [] without touching the pointer. The
  // loop reads each element even when no hook is set or the text is full, so words must hold count
  // valid entries in either case.
  CharCliAbsentCall& Words(const uint32_t* words, uint32_t count) {
    Add(" [");
    // Only the first element goes without a comma, so the list has no trailing separator to
    // remove.
    for (uint32_t i = 0; i < count; ++i)
      Add(i ? ",%u" : "%u", words[i]);
    return Add("]");
  }
  // Same layout as Words, but signed: -5 prints as -5 rather than as 4294967291.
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
  // Appends at m_length and keeps the text terminated. Once 8191 characters are in, further pieces
  // are dropped silently, so a long call ends in a cut-off line instead of an overrun.
  CharCliAbsentCall& Add(const char* format, ...) {
    if (!s_trace || m_length >= sizeof(m_text) - 1)
      return *this;
    va_list args;
    va_start(args, format);
    // vsnprintf gets only the space that is left, and it returns the length the piece would have
    // needed, not what was written.
    const int n = vsnprintf(m_text + m_length, sizeof(m_text) - m_length, format, args);
    va_end(args);
    // Hence the clamp: with m_length 8190 and a piece of 5, the sum 8195 exceeds the buffer and
    // m_length becomes 8191, where the terminator sits. A negative result, which signals a
    // formatting error, leaves m_length as it was.
    if (n > 0)
      m_length = m_length + (uint32_t)n < sizeof(m_text) ? m_length + (uint32_t)n : sizeof(m_text) - 1;
    return *this;
  }
  // Holds 8191 characters and the terminator, and lives on the caller's stack for the length of
  // the call. The hook receives a pointer into it, so a hook that wants to keep the text must copy
  // it before returning.
  char     m_text[8192];
  // Characters written so far without the terminator, never above 8191. The initializer runs
  // before the constructor body, which already appends the name.
  uint32_t m_length     = 0;
};
}  // namespace

// Replaces the previous hook, so one is active at a time; null turns tracing off. The pointer is
// stored without locking.
void CharCliAbsentSetTrace(void (*trace)(const char* call)) { s_trace = trace; }

// The pattern used by the traced functions below: own flag, call object, arguments in order. The
// texts "a" and null with the values 3 and 4 give the line CharCliOnNotice60 "a" "" 3 4.
void CharCliOnNotice60(const wchar_t* text1, const wchar_t* text2, uint32_t v3, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice60");
  c.T(text1);
  c.T(text2);
  c.U(v3);
  c.U(v4);
}
void CharCliOnAgentDropped(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAgentDropped");
  c.U(v1);
}
void CharCliOnNotice68(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice68");
  c.U(v1);
  c.U(v2);
}
void CharCliOnNotice69(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice69");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnNotice70(float a, float b, const PathPoint& position) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice70");
  c.F(a);
  c.F(b);
  c.Pos(position);
}
// The position takes one place in the trace, as a bracketed group between v1 and v4.
void CharCliOnQuestUpdate(uint32_t v1, const PathPoint& position, uint32_t v4, uint32_t v5, const wchar_t* text6, const wchar_t* text7, const wchar_t* text8, uint32_t v9) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestUpdate");
  c.U(v1);
  c.Pos(position);
  c.U(v4);
  c.U(v5);
  c.T(text6);
  c.T(text7);
  c.T(text8);
  c.U(v9);
}
void CharCliOnQuestFinished(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestFinished");
  c.U(v1);
}
void CharCliOnFinishedQuests(uint32_t bytes, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnFinishedQuests");
  c.U(bytes);
  // The size arrives in bytes and is traced that way, while the list needs words: 12 bytes give 3
  // words. The division rounds down, so with 10 bytes only 2 words are read and the odd 2 bytes
  // are left alone.
  c.Words(words, bytes / 4);
}
void CharCliOnQuestTexts(uint32_t v1, const wchar_t* text2, const wchar_t* text3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestTexts");
  c.U(v1);
  c.T(text2);
  c.T(text3);
}
void CharCliOnQuestMarkerMoved(uint32_t v1, const PathPoint& position, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestMarkerMoved");
  c.U(v1);
  c.Pos(position);
  c.U(v4);
}
void CharCliOnQuestNotice(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestNotice");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnQuestAdd(uint32_t v1, uint32_t v2, const wchar_t* text3, const wchar_t* text4, const wchar_t* text5, uint32_t v6) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestAdd");
  c.U(v1);
  c.U(v2);
  c.T(text3);
  c.T(text4);
  c.T(text5);
  c.U(v6);
}
void CharCliOnQuestMarker(uint32_t v1, const PathPoint& position, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestMarker");
  c.U(v1);
  c.Pos(position);
  c.U(v4);
}
void CharCliOnQuestRemove(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestRemove");
  c.U(v1);
}
void CharCliOnQuestActivate(uint32_t v1, const PathPoint& position, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestActivate");
  c.U(v1);
  c.Pos(position);
  c.U(v4);
}
void CharCliOnQuestText2(uint32_t v1, const wchar_t* text2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnQuestText2");
  c.U(v1);
  c.T(text2);
}
void CharCliOnControlledNotice(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnControlledNotice");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnRating(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnRating");
  c.U(v1);
  c.U(v2);
}
void CharCliOnNotice107(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice107");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnValue111(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnValue111");
  c.U(v1);
}
void CharCliOnHenchman(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnHenchman");
  c.U(v1);
}
void CharCliOnRecordList(uint32_t v1, uint32_t count, const uint32_t* records) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnRecordList");
  c.U(v1);
  c.U(count);
  // A record is 30 words laid end to end, so a count of 2 reads 60 words. With ten-digit values a
  // record takes about 330 characters, and the trace text is full after some 24 of them.
  c.Words(records, 30 * count);
}
void CharCliOnValue123(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnValue123");
  c.U(v1);
}
void CharCliOnValue124(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnValue124");
  c.U(v1);
}
void CharCliOnAccumValues(uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumValues");
  c.U(count);
  // Here count is already a number of words, unlike the byte sizes in CharCliOnFinishedQuests, so
  // it must not be divided.
  c.Words(words, count);
}
void CharCliOnAccumDone(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumDone");
  c.U(v1);
}
void CharCliOnAccumPairsDone(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumPairsDone");
  c.U(v1);
}
void CharCliOnMapBitsData(uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMapBitsData");
  c.U(count);
  c.Words(words, count);
}
void CharCliOnMapBitsStart(const uint32_t* pair, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMapBitsStart");
  // The length is fixed by the operation and no count comes with it; the caller has to supply two
  // readable words.
  c.Words(pair, 2);
  c.U(v3);
}
void CharCliOnMapExplore(const uint32_t* pair) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMapExplore");
  c.Words(pair, 2);
}
void CharCliOnMarkerSet(uint32_t v1, const PathPoint& position, uint32_t v4, uint32_t v5, uint32_t v6, const wchar_t* text7) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMarkerSet");
  c.U(v1);
  c.Pos(position);
  c.U(v4);
  c.U(v5);
  c.U(v6);
  c.T(text7);
}
void CharCliOnMarkerRemove(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMarkerRemove");
  c.U(v1);
}
void CharCliOnMarkerKind(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMarkerKind");
  c.U(v1);
  c.U(v2);
}
void CharCliOnMarkerValue2(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMarkerValue2");
  c.U(v1);
  c.U(v2);
}
void CharCliOnMinimapDraw(uint32_t v1, uint32_t v2, uint32_t count, const int32_t* knots) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMinimapDraw");
  c.U(v1);
  c.U(v2);
  c.U(count);
  // A knot is two signed values, so 3 knots read 6 integers. The trace shows the knot count first,
  // then the flat list.
  c.Ints(knots, 2 * count);
}
void CharCliOnMinimapPoint(const int32_t* point, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMinimapPoint");
  c.Ints(point, 2);
  c.U(v2);
}
void CharCliOnAgentPair(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAgentPair");
  c.U(v1);
  c.U(v2);
}
// Five independent lists, each a byte size followed by its words. An empty list still prints as 0
// [], so the five pairs keep their places in the trace and can be told apart by position.
void CharCliOnMissionBits(uint32_t bytes1, const uint32_t* words1, uint32_t bytes2, const uint32_t* words2, uint32_t bytes3, const uint32_t* words3, uint32_t bytes4, const uint32_t* words4, uint32_t bytes5, const uint32_t* words5) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionBits");
  c.U(bytes1);
  c.Words(words1, bytes1 / 4);
  c.U(bytes2);
  c.Words(words2, bytes2 / 4);
  c.U(bytes3);
  c.Words(words3, bytes3 / 4);
  c.U(bytes4);
  c.Words(words4, bytes4 / 4);
  c.U(bytes5);
  c.Words(words5, bytes5 / 4);
}
void CharCliOnMissionBit(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionBit");
  c.U(v1);
  c.U(v2);
}
void CharCliOnNotice149(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice149");
  c.U(v1);
  c.U(v2);
  c.U(v3);
  c.U(v4);
  c.U(v5);
}
void CharCliOnItemAccumDone(uint32_t v1, const wchar_t* text2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnItemAccumDone");
  c.U(v1);
  c.T(text2);
}
void CharCliOnItemAccum(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnItemAccum");
  c.U(v1);
  c.U(v2);
  c.U(v3);
  c.U(v4);
}
void CharCliOnMissionUnlocked(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionUnlocked");
  c.U(v1);
  c.U(v2);
}
void CharCliOnMorale(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMorale");
  c.U(v1);
  c.U(v2);
}
void CharCliOnNpcMember(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNpcMember");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnMissionEntriesClear() {
  static bool s_logged;
  // With no arguments the trace is the bare name. The object is still needed, since its
  // constructor logs and its destructor calls the hook.
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionEntriesClear");
}
void CharCliOnObserveAgent(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnObserveAgent");
  c.U(v1);
  c.U(v2);
}
void CharCliOnObserveMarker(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnObserveMarker");
  c.U(v1);
  c.U(v2);
}
void CharCliOnMessageNotice() {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMessageNotice");
}
void CharCliOnMessageAdd(const wchar_t* text1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMessageAdd");
  // The text comes before the number here, following the parameter list; whatever reads a trace
  // depends on that order.
  c.T(text1);
  c.U(v2);
}
void CharCliOnMessagesClear() {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMessagesClear");
}
void CharCliOnMissionEntry(uint32_t v1, uint32_t v2, const wchar_t* text3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionEntry");
  c.U(v1);
  c.U(v2);
  c.T(text3);
}
void CharCliOnMissionEntryDone(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionEntryDone");
  c.U(v1);
}
void CharCliOnMissionEntryText(uint32_t v1, const wchar_t* text2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnMissionEntryText");
  c.U(v1);
  c.T(text2);
}
void CharCliOnScoreWords(uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnScoreWords");
  c.U(count);
  c.Words(words, count);
}
// The numbers in the parameter names do not run in order. The trace follows the signature: v1,
// text4, v2, text5, v3.
void CharCliOnScoreNotice(uint32_t v1, const wchar_t* text4, uint32_t v2, const wchar_t* text5, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnScoreNotice");
  c.U(v1);
  c.T(text4);
  c.U(v2);
  c.T(text5);
  c.U(v3);
}
void CharCliOnScoresDone(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnScoresDone");
  c.U(v1);
  c.U(v2);
}
void CharCliOnScoresUpdate(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnScoresUpdate");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTransactValue(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactValue");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTransactPartner(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactPartner");
  c.U(v1);
}
void CharCliOnTransactText(uint32_t v1, const wchar_t* text2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactText");
  c.U(v1);
  c.T(text2);
}
void CharCliOnTransactNotice(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactNotice");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTransactItems(uint32_t v1, uint32_t v2, uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactItems");
  c.U(v1);
  c.U(v2);
  c.U(count);
  // count covers just the words in the list; v1 and v2 are separate and not part of it.
  c.Words(words, count);
}
void CharCliOnTransactPair(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactPair");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnTransactByte(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactByte");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTransactRate(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactRate");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTransactSkillList(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactSkillList");
  c.U(v1);
}
void CharCliOnTransactState(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactState");
  c.U(v1);
}
void CharCliOnTradeQuote(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTradeQuote");
  c.U(v1);
  c.U(v2);
  c.U(v3);
  c.U(v4);
}
void CharCliOnTransactDone(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTransactDone");
  c.U(v1);
  c.U(v2);
}
void CharCliOnAccumSwap() {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumSwap");
}
void CharCliOnSkillsNotice() {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnSkillsNotice");
}
void CharCliOnAccumValues2(uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumValues2");
  c.U(count);
  c.Words(words, count);
}
void CharCliOnPrefsReset(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnPrefsReset");
  c.U(v1);
  c.U(v2);
}
void CharCliOnAccumValuesTo(bool both, uint32_t count, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumValuesTo");
  // The bool converts to 1 or 0, so it reads like any other number in the trace.
  c.U(both);
  c.U(count);
  c.Words(words, count);
}
void CharCliOnAccumBothDone(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnAccumBothDone");
  c.U(v1);
}
void CharCliOnStats(const uint32_t* stats) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnStats");
  // Always reads 15 words, since no count is passed; a shorter array would be read past its end.
  c.Words(stats, 15);
}
void CharCliOnFactionValue(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnFactionValue");
  c.U(v1);
}
void CharCliOnStatDelta(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnStatDelta");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTeamToken(uint32_t v1) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTeamToken");
  c.U(v1);
}
void CharCliOnTitleTier(uint32_t v1, const uint32_t* pair, const wchar_t* text4) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTitleTier");
  c.U(v1);
  c.Words(pair, 2);
  c.T(text4);
}
void CharCliOnTitleValue(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTitleValue");
  c.U(v1);
  c.U(v2);
}
void CharCliOnTitle(uint32_t v1, const uint32_t* record, const wchar_t* text10, const wchar_t* text11) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnTitle");
  c.U(v1);
  // The record is a fixed block of 8 words, traced as one list ahead of the two texts.
  c.Words(record, 8);
  c.T(text10);
  c.T(text11);
}
void CharCliOnNotice246(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice246");
  c.U(v1);
  c.U(v2);
}
void CharCliOnLocationBits(uint32_t bytes, const uint32_t* words) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnLocationBits");
  c.U(bytes);
  // Another size in bytes, turned into words as in CharCliOnFinishedQuests: 8 bytes read 2 words.
  c.Words(words, bytes / 4);
}
void CharCliOnLocationBit(uint32_t v1, uint32_t v2, uint32_t v3) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnLocationBit");
  c.U(v1);
  c.U(v2);
  c.U(v3);
}
void CharCliOnValues251(uint32_t v1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnValues251");
  c.U(v1);
  c.U(v2);
}
void CharCliOnNotice252(const wchar_t* text1, uint32_t v2) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliOnNotice252");
  c.T(text1);
  c.U(v2);
}

// Logs through NotBuilt alone, so a trace hook sees no line for this query. The result is 0
// whichever agent is asked about.
uint32_t CharCliGetAgentRelation(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "relations");
  return 0;
}
void CharCliDropAgent(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "agent drop");
}

// Class records by id and class values: no model or skin file, no shift,
// the scale left (0 reads as 100 percent).
const CharCliClassRecord* CharCliGetClassRecordById(uint32_t) {
  static bool                     s_logged;
  // One zeroed record serves every id. Being static it stays valid after the return, so callers
  // get a usable pointer and never null, but a pointer says nothing about whether the id exists.
  static const CharCliClassRecord s_none = {};
  NotBuilt(&s_logged, "class records");
  return &s_none;
}
// Shares the log flag and the zeroed record of the lookup by id; the argument has no effect on the
// result because that lookup ignores it.
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) { return CharCliGetClassRecordById(agent); }
// Has a flag of its own, so its message appears separately from the one for the class records.
uint32_t CharCliGetAgentClassValue(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "class values");
  return 0;
}

// The controlled character's recent turn and camera-inside flag, and the
// map markers: no turn, nothing kept, no marker.
bool CharCliRecentlyTurned() {
  // Logged only, with no trace line, unlike the two functions that follow.
  static bool s_logged;
  NotBuilt(&s_logged, "recent turn");
  return false;
}
void CharCliSetCameraInside(bool inside) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliSetCameraInside");
  c.U(inside);
}
// The point is never written, so a caller must test the result before reading it; with false
// returned, the point holds whatever the caller put there.
bool CharCliGetMarker(uint32_t marker, GrPoint2*) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliGetMarker");
  c.U(marker);
  return false;
}

const uint32_t* CharCliGetMissionsCompleted(uint32_t* wordCount) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliGetMissionsCompleted");
  *wordCount = 0;
  // Null goes together with the count of 0 stored above, so a caller that loops by the count never
  // touches the pointer. The store is unconditional: wordCount must not be null.
  return nullptr;
}
const uint32_t* CharCliGetMissionsCompletedAlt(uint32_t* wordCount) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliGetMissionsCompletedAlt");
  *wordCount = 0;
  // The same empty answer as CharCliGetMissionsCompleted, under its own name in the log and trace.
  return nullptr;
}
bool CharCliTestMission(uint32_t mask, uint32_t mission) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliTestMission");
  // Mask 1 and mission 20 trace as CharCliTestMission 1 20. The hook runs as c is destroyed on
  // return, before the caller acts on the result.
  c.U(mask).U(mission);
  return false;
}
bool CharCliTestUnlock(uint32_t bit) {
  static bool s_logged;
  CharCliAbsentCall c(&s_logged, "CharCliTestUnlock");
  c.U(bit);
  // Every bit reads as not unlocked, so callers take their locked path.
  return false;
}
