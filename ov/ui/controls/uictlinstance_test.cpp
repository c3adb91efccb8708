// The panel handler on the real frame system: each covered message reaches
// its operation with the right argument before the lower class procedures,
// the class's own messages stop in the class, and handlers that destroy or
// subclass their frame from inside an operation leave nothing dangling.
#include "engine/controls/ctltest.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// The tests send messages to frames whose handlers write what they receive into one shared log,
// then compare that log with the expected lines. Recorder overrides the operations, and LowerProc
// stands beneath it as the last procedure, so the order of lines shows who ran first.
// Constructions and destructions are counted in a static, because the handler is gone by the time
// a test checks them. Smaller handlers then destroy or subclass their own frame from inside an
// operation.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Tokens whose addresses stand for a message's data and result, large
// enough for any record.
alignas(16) unsigned char s_data[128], s_result[128];

// Compares addresses only and never reads the memory, so it also accepts a data word of 1, which
// prints as "?".
std::string Arg(const void* p) {
  if (p == s_data)
    return "D";
  if (p == s_result)
    return "R";
  return p ? "?" : "0";
}

// Returns 7, unlike the 0 and 1 returned by the class procedures, so a test can tell that the
// result came from here. Calls without a frame are left out of the log.
int LowerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->frameId)
    Log().push_back("lower " + std::to_string(hdr->msgId) + " " + Arg(data) + Arg(result));
  return 7;
}

struct Counts {
  int  constructed = 0, destroyed = 0;
  bool frameValidInOnDestroy = false;
  FrameId frameInOnCreate = 0;
  uintptr_t createParam = 0;
};
Counts s_counts;

class Recorder : public CUiCtlInstance {
 public:
  Recorder() { ++s_counts.constructed; }
  ~Recorder() override { ++s_counts.destroyed; }
  // The overloads keep the two kinds of argument apart: a null pointer logs as "0", the word 1 as
  // "=1".
  void Note(const char* slot, const void* arg) { Log().push_back(std::string(slot) + " " + Arg(arg)); }
  void Note(const char* slot, uint32_t word) { Log().push_back(std::string(slot) + " =" + std::to_string(word)); }

  void OnFrameTick(FrameTickRecord* a) override { Note("OnFrameTick", a); }
  void OnTimeElapsed(FrameElapsedRecord* a) override { Note("OnTimeElapsed", a); }
  void OnBuildContent(FrameAddRectRecord* a) override { Note("OnBuildContent", a); }
  void OnChar(FrameCharRecord* a) override { Note("OnChar", a); }
  void OnQueryClose(uint32_t* a) override { Note("OnQueryClose", a); }
  void OnContent(FrameBuildRecord* a) override { Note("OnContent", a); }
  // Copies what it sees into the counts instead of the log, which proves that m_frame was set
  // before this call.
  void OnCreate(FrameCreateRecord* a) override {
    s_counts.frameInOnCreate = m_frame;
    s_counts.createParam = a->createParam;
  }
  // Asks the frame system during the call, because afterwards neither the frame nor the handler is
  // left to ask.
  void OnDestroy() override { s_counts.frameValidInOnDestroy = m_frame && FrameIsValid(m_frame); }
  void OnEnableChanged(uint32_t a) override { Note("OnEnableChanged", a); }
  void OnGetInsets(MathRect* a) override { Note("OnGetInsets", a); }
  void OnKey(FrameKeyRecord* a) override { Note("OnKey", a); }
  void OnKeyRemapChanged() override { Note("OnKeyRemapChanged", nullptr); }
  void OnScaleChanged(FrameScaleChangedRecord* a) override { Note("OnScaleChanged", a); }
  void OnMouseDown(FrameMouseMsg* a) override { Note("OnMouseDown", a); }
  void OnMouseHover(uint32_t a) override { Note("OnMouseHover", a); }
  void OnMouseMove(FrameMouseMsg* a) override { Note("OnMouseMove", a); }
  void OnMouseUp(FrameMouseMsg* a) override { Note("OnMouseUp", a); }
  void OnAppRecord(FrameAppRecord* a) override { Note("OnAppRecord", a); }
  void OnChildNotify(FrameNotifyRecord* a) override { Note("OnChildNotify", a); }
  void OnOwnNotify(FrameNotifyRecord* a, uint32_t* r) override {
    Log().push_back("OnOwnNotify " + Arg(a) + Arg(r));
  }
  void OnPlaced(FrameMovedRecord* a) override { Note("OnPlaced", a); }
  void OnRender(FrameRenderRecord* a) override { Note("OnRender", a); }
  void OnCustomDraw(void* a) override { Note("OnCustomDraw", a); }
  void OnShowChanged(uint32_t a) override { Note("OnShowChanged", a); }
  void OnArrange(FrameArrangeRecord* a) override { Note("OnArrange", a); }
  void OnMeasure(FrameMeasureRecord* a) override { Note("OnMeasure", a); }
  void OnText(FrameDecodedText* a) override { Note("OnText", a); }
  void OnTimer(FrameTimerMsg* a) override { Note("OnTimer", a); }

  char m_bulk[700] = {};  // deleted through the base: the whole object must go
};

enum { MSG_OWN = FRAME_MSG_EX + 3 };

int RecorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Answered only for the class itself. With a frame, the same message falls through to the panel
  // procedure and is logged like any other in the sweep.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE && !hdr->frameId) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = LowerProc;
    return 1;
  }
  switch (hdr->msgId) {
    // Returning here keeps the message from both the handler and LowerProc, so "own" is its only
    // log line.
    case MSG_OWN:
      Log().push_back("own");
      return 1;
    default:
      return UiCtlPanelProc<Recorder>(hdr, data, result);
  }
}

// The covered messages, their operation and the argument it is given: D the
// data, R the result, =1 the data word itself, 0 nothing.
struct Covered {
  // Plain numbers instead of the named constants, so the sweep also fails if a constant changes
  // its value.
  uint32_t    msg;
  const char* line;
};
const Covered kCovered[] = {
    {1, "OnBuildContent D"}, {3, "OnChar D"},         {7, "OnQueryClose R"},      {8, "OnContent D"},
    {12, "OnEnableChanged =1"}, {19, "OnGetInsets R"}, {30, "OnKey D"},           {34, "OnMouseDown D"},
    {35, "OnMouseHover =1"},  {42, "OnMouseMove D"},   {44, "OnMouseUp D"},       {46, "OnChildNotify D"},
    {47, "OnOwnNotify DR"},   {48, "OnPlaced D"},      {49, "OnCustomDraw D"},    {50, "OnShowChanged =1"},
    {51, "OnArrange D"},      {52, "OnMeasure D"},     {54, "OnText D"},          {55, "OnTimer D"},
    {60, "OnFrameTick D"},    {61, "OnTimeElapsed D"}, {63, "OnKeyRemapChanged 0"}, {64, "OnScaleChanged D"},
    {66, "OnAppRecord D"},    {67, "OnRender D"},
};

class UiCtlInstanceTest : public CtlFixture {
 protected:
  // The log and the counts are static and outlive a test; clearing them after the base set-up also
  // drops anything logged by it.
  void SetUp() override {
    CtlFixture::SetUp();
    Log().clear();
    s_counts = Counts();
  }
};

TEST_F(UiCtlInstanceTest, EachCoveredMessageReachesItsOperationBeforeTheLowerProcedure) {
  FrameId frame = FrameCreate(Parent(), 0, 1, RecorderProc, 0x1234, nullptr);
  ASSERT_EQ(1, s_counts.constructed);
  EXPECT_EQ(frame, s_counts.frameInOnCreate);
  EXPECT_EQ(0x1234u, s_counts.createParam);
  for (uint32_t msg = 0; msg < FRAME_MSG_EX; ++msg) {
    // These two would make or free the handler in the middle of the sweep; other tests cover them.
    if (msg == FRAME_MSG_CREATE || msg == FRAME_MSG_DESTROY)
      continue;
    std::vector<std::string> expected;
    // A message missing from the table expects the lower line alone, which proves that no
    // operation runs for it.
    for (const Covered& c : kCovered)
      if (c.msg == msg)
        expected.push_back(c.line);
    // An '=' in the expected line marks a message that carries a number. For message 12, data is
    // the pointer value 1, and the log must read "OnEnableChanged =1", then "lower 12 ?R".
    bool word = !expected.empty() && expected[0].find('=') != std::string::npos;
    void* data = word ? reinterpret_cast<void*>(uintptr_t{1}) : s_data;
    Log().clear();
    // The 7 shows that the dispatcher returns the lower procedure's result whether or not an
    // operation ran.
    EXPECT_EQ(7, Send(frame, msg, data, s_result)) << msg;
    expected.push_back("lower " + std::to_string(msg) + " " + (word ? "?" : "D") + "R");
    EXPECT_EQ(expected, Log()) << "message " << msg;
  }
  // From 70 up: the class's own message stops in the class; another goes on.
  Log().clear();
  EXPECT_EQ(1, FrameSendMessage(frame, MSG_OWN, s_data, s_result));
  EXPECT_EQ(7, FrameSendMessage(frame, FRAME_MSG_EX + 9, s_data, s_result));
  FrameBroadcastMessage(0x10000083, s_data, s_result);  // not registered: nobody hears it
  // The same broadcast is sent before and after registering, so the single line "lower 268435587
  // DR" (0x10000083 in decimal) must come from the second.
  FrameRegisterMessage(frame, 0x10000083);
  FrameBroadcastMessage(0x10000083, s_data, s_result);
  EXPECT_EQ((std::vector<std::string>{"own", "lower 79 DR", "lower 268435587 DR"}), Log());
  EXPECT_EQ(1, s_counts.constructed);
  EXPECT_EQ(0, s_counts.destroyed);
}

TEST_F(UiCtlInstanceTest, DestroyRunsWithTheFrameStillNamedThenFreesTheHandler) {
  FrameId frame = FrameCreate(Parent(), 0, 1, RecorderProc, 0, nullptr);
  Log().clear();
  FrameDestroy(frame);
  // The frame was still valid inside OnDestroy although it is invalid after the call, so the
  // operation may still use it.
  EXPECT_TRUE(s_counts.frameValidInOnDestroy);
  EXPECT_EQ(1, s_counts.destroyed);
  EXPECT_FALSE(FrameIsValid(frame));
}

TEST_F(UiCtlInstanceTest, ClassLevelMessagesAreNeitherHandledNorPassedOn) {
  uintptr_t*  none = nullptr;
  // A header built by hand, with neither a frame nor a class word, as for a message to the class
  // itself.
  FrameMsgHdr hdr = {0, FRAME_MSG_CLASS_INIT, none, 0, 0, 0};
  // LowerProc logs nothing without a frame, so the returned 0 in place of its 7 is the evidence
  // here.
  EXPECT_EQ(0, RecorderProc(&hdr, s_data, s_result));
  hdr.msgId = FRAME_MSG_TICK;
  EXPECT_EQ(0, RecorderProc(&hdr, s_data, s_result));
  // A class entry without a handler (as after destruction) is left alone too.
  uintptr_t word = 0;
  // The frame number is nonzero this time, so a call reaching LowerProc would show up in the log
  // checked below.
  hdr = {5, FRAME_MSG_TICK, &word, 0, 0, 0};
  EXPECT_EQ(0, RecorderProc(&hdr, s_data, s_result));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(0, s_counts.constructed);
}

// A parent that destroys itself when a child reports, and a frame that
// subclasses itself while it is being created.
class SelfDestroying : public CUiCtlInstance {
 public:
  ~SelfDestroying() override { ++s_counts.destroyed; }
  void OnChildNotify(FrameNotifyRecord* notify) override {
    // The threshold leaves lower-numbered notifications alone. The handler is deleted inside this
    // call, so nothing of it may be used afterwards.
    if (notify->notifyId >= FRAME_NOTIFY_EX)
      FrameDestroy(m_frame);
  }
};

// Logs before passing the message on, so its lines come ahead of those from the procedures beneath
// it.
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->frameId && hdr->msgId == FRAME_MSG_TICK)
    Log().push_back("plain");
  return FrameCallNextProc(hdr, data, result);
}

class Subclassing : public CUiCtlInstance {
 public:
  ~Subclassing() override { ++s_counts.destroyed; }
  void OnCreate(FrameCreateRecord*) override {
    // Adds class entries while UiCtlInstanceProc is still inside the create message and will use
    // its header again; reading m_frame afterwards shows the handler is still reachable.
    for (int i = 0; i < 12; ++i)
      FrameSubclass(m_frame, PlainProc, 0);
    s_counts.frameInOnCreate = m_frame;
  }
  void OnFrameTick(FrameTickRecord*) override { Log().push_back("tick"); }
};

TEST_F(UiCtlInstanceTest, DestroyingTheFrameInsideAnOperationIsClean) {
  FrameId panel = FrameCreate(Parent(), 0, 1, UiCtlPanelProc<SelfDestroying>, 0, nullptr);
  FrameId child = FrameCreate(panel, 0, 2, PlainProc, 0, nullptr);
  // The child's notification reaches the panel's OnChildNotify, which destroys the panel and the
  // child with it while the notification is still being dispatched.
  FrameNotify(child, FRAME_NOTIFY_EX, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(panel));
  EXPECT_FALSE(FrameIsValid(child));
  // Exactly one: the nested destroy message frees the handler, and the outer dispatch must not
  // free it again.
  EXPECT_EQ(1, s_counts.destroyed);
}

TEST_F(UiCtlInstanceTest, SubclassingTheFrameWhileCreatingIsClean) {
  FrameId frame = FrameCreate(Parent(), 0, 1, UiCtlPanelProc<Subclassing>, 0, nullptr);
  EXPECT_EQ(frame, s_counts.frameInOnCreate);
  uint32_t tick = 0;
  Send(frame, FRAME_MSG_TICK, &tick);
  // The twelve procedures above the panel pass the tick down to it.
  ASSERT_EQ(13u, Log().size());
  // The panel is the lowest of the thirteen, so its line follows the twelve "plain" ones.
  EXPECT_EQ("tick", Log().back());
  FrameDestroy(frame);
  EXPECT_EQ(1, s_counts.destroyed);
}

TEST_F(UiCtlInstanceTest, AHandlerIsRequiredWhereOneIsExpected) {
  uintptr_t   word = 0;
  FrameMsgHdr hdr = {5, FRAME_MSG_CREATE, &word, 0, 0, 0};
  // Each death check runs its statement in a child process, so the failed assertion leaves this
  // header and the counts unchanged.
  EXPECT_DEATH(UiCtlInstanceGet(&hdr), "ptr");
  hdr.param = nullptr;
  EXPECT_DEATH(UiCtlInstanceGet(&hdr), "hdr.param");
  // Its address makes the class word nonzero at create, as if a handler were already bound. It
  // lives on the stack, so it must not be sent a destroy message, which would delete it.
  Recorder stored;
  word = reinterpret_cast<uintptr_t>(&stored);
  hdr.param = &word;
  FrameCreateRecord create = {0};
  // The assertion must fire before a second handler is made. The pattern is a regular expression,
  // hence the escaped star.
  EXPECT_DEATH(RecorderProc(&hdr, &create, nullptr), "!\\*hdr.param");
}

}  // namespace
