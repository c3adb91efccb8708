// Coded text from string files in the data archive reaches a text control:
// the platform's workers read the files, a live event context ticks the
// string cache and the frame system, and the control's text is drawn.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"

#include "engine/text/testdata/text_vectors.inc"

namespace {

// The fixture files of language 0 go into the archive under these ids.
constexpr uint32_t kFirstFileId = 5000;
// Ticks at 60 per second: the files are read long before this.
constexpr uint32_t kMaxTicks = 600;

struct Shown {
  const wchar_t* expected;
  FrameId        frameId;
  std::wstring   decoded;  // when first drawn
  std::wstring   drawn;
  uint32_t       tick;     // of the first drawing; 0 none
};

// The script's text of an id of language 0.
const wchar_t* FixtureText(uint32_t id) {
  static std::wstring texts[64];
  for (const auto& t : kFixtureTexts)
    if (t.language == TEXT_LANG_ENGLISH && t.id == id && t.text && texts[id].empty())
      for (const char16_t* p = t.text; *p; ++p)
        texts[id].push_back((wchar_t)*p);
  return texts[id].c_str();
}

struct Run {
  // Text 17 is "You got %str1%." with text 1 ("Hello") nested; text 6 is packed.
  Shown                 shown[2] = {{L"You got Hello.", 0, {}, {}, 0}, {FixtureText(6), 0, {}, {}, 0}};
  std::vector<uint32_t> downloads;
  uint32_t              ticks = 0;
  DWORD                 gameThread = 0;
} s_run;

void Download(uint32_t fileId) { s_run.downloads.push_back(fileId); }

int PlainProc(const FrameMsgHdr*, void*, void*) { return 0; }

std::wstring Decoded(FrameId frameId) {
  CArray<wchar_t> out;
  CtlTextGetDecodedText(frameId, &out);
  return out.Ptr();
}

// The texts the frame system laid out into the control's text layer.
std::wstring Drawn(FrameId frameId) {
  std::wstring text;
  for (HGrModel m : FrameGetRecord(frameId)->content.layers[CTLTEXT_LAYER])
    text += GrDouble::Model(m).text;
  return text;
}

void OnQuit(const EventHdr*, const void*) {
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  EventSetMaxFps(0);
}

// After the frame system has drawn: one string cache step per frame.
void OnFrame(const EventHdr* hdr, const void* data) {
  uint32_t ms = 0;
  if (hdr->bytes == sizeof(ms))
    memcpy(&ms, data, sizeof(ms));
  ++s_run.ticks;
  TextUpdate(ms);
  TextFreeScratch();
  bool all = true;
  for (Shown& s : s_run.shown) {
    if (!s.tick && !Drawn(s.frameId).empty()) {
      s.tick = s_run.ticks;
      s.drawn = Drawn(s.frameId);
      s.decoded = Decoded(s.frameId);
    }
    all = all && s.tick;
  }
  if (all || s_run.ticks >= kMaxTicks)
    EventQuit();
}

void OnStart(const EventHdr*, const void*) {
  s_run.gameThread = GetCurrentThreadId();
  EventSetMaxFps(60);
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1024, 768);
  TextSetDownloadFunc(Download, kFixtureStringsPerFile);
  wchar_t names[2][3];
  const wchar_t* pointers[2] = {names[0], names[1]};
  for (uint32_t i = 0; i < 2; ++i)
    FileIdToName(kFirstFileId + i, names[i]);
  TextSetLanguageFiles(TEXT_LANG_ENGLISH, 2, pointers);
  TextSetLanguage(TEXT_LANG_ENGLISH);
  FrameId parent = FrameCreate(0, 0, 0, PlainProc, 0, nullptr);
  FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{1000, 200});
  // A nested piece waits for the first file after the second; a packed
  // text in the first file.
  const wchar_t* coded[2] = {TextEncodeF(17, 10, TextEncode(1), 0), TextEncode(6)};
  for (uint32_t i = 0; i < 2; ++i) {
    FrameId text = FrameCreate(parent, 0, 0, CtlTextProc, (uintptr_t)coded[i], nullptr);
    FrameSetRectOrigin(text, FramePoint{0, 20.0f * i}, FramePoint{900, 20});
    s_run.shown[i].frameId = text;
  }
  TextFreeScratch();
  EventSetHandler(EVENT_FRAME, OnFrame, -100);
  EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

std::wstring Folder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, path);
  return std::wstring(path, n) + L"\\";
}

TEST(CtlWin32, ArchiveStringFilesReachATextControl) {
  const std::wstring archivePath = Folder() + L"strings.dat";
  unsigned error = 0;
  HArchive archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
  ASSERT_TRUE(archive) << error;
  uint32_t written = 0;
  for (const auto& f : kFixtureFiles) {
    if (f.language != TEXT_LANG_ENGLISH)
      continue;
    HFile file = FileOpenIdStream(archive, kFirstFileId + written++, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(FileWriteAll(file, f.bytes, f.size));
    FileClose(file);
  }
  ASSERT_EQ(written, 2u);
  // Opened again for reading: the streams come from the disk.
  FileClose(archive);
  archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, &error, nullptr);
  ASSERT_TRUE(archive) << error;
  FileSetDefaultArchive(archive);

  ASSERT_EQ(0u, EvtSchedulerContextCount());
  EvtSetEnv(nullptr);
  EvtSchedulerReset();
  EventContextCreate(OnStart, 0, nullptr, nullptr);
  ExeRun();  // returns once the context has quit
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EvtSchedulerReset();
  FileSetDefaultArchive(nullptr);
  FileClose(archive);

  EXPECT_NE(GetCurrentThreadId(), s_run.gameThread);
  EXPECT_LT(s_run.ticks, kMaxTicks);
  for (const Shown& s : s_run.shown) {
    EXPECT_EQ(s.drawn, s.expected);
    EXPECT_EQ(s.decoded, s.expected);
    EXPECT_GT(s.tick, 0u);
  }
  // Each file was offered to the download hook once.
  std::sort(s_run.downloads.begin(), s_run.downloads.end());
  EXPECT_EQ(s_run.downloads, (std::vector<uint32_t>{kFirstFileId, kFirstFileId + 1}));
}

}  // namespace
