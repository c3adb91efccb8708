/*
 * Tests handles through their public functions: tag values, reference counting, record reuse and
 * the fatal checks. A small object that counts its deletions shows when the last reference went.
 * The record pool is shared by the whole process, so the exact record and chunk counts hold only
 * if each test closes every handle it made.
 */
#include "base/rtl/handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_deleted;

struct CThing : CHandleObject {
  int value = 7;
  ~CThing() override { ++g_deleted; }
};

DECLARE_HANDLE_TYPE(HThing);
constexpr uint32_t kFile = HandleKey("file");

}  // namespace

TEST(Handle, Keys) {
  EXPECT_EQ(HandleKey("file"), 0x66696C65u);
  // Three characters leave the top byte zero.
  EXPECT_EQ(HandleKey("cmd"), 0x00636D64u);
  // The trailing space is part of the tag and gives the low byte 0x20.
  EXPECT_EQ(HandleKey("mdl "), 0x6D646C20u);
}

TEST(Handle, TagsAndReferences) {
  g_deleted = 0;
  CThing* thing = new CThing;
  HThing tagged = HandleCreate(thing, "HFile", kFile);
  HThing untagged = HandleCreate(thing, "HProfile", 0);
  EXPECT_EQ(thing->m_refCount, 2);
  EXPECT_EQ(HandleGet<CThing>(tagged, kFile)->value, 7);
  // An untagged handle yields its object for any expected key.
  EXPECT_EQ(HandleGetObject(untagged, HandleKey("grtx")), thing);
  EXPECT_EQ(HandleGetObject(untagged, 0), thing);
  EXPECT_EQ(HandleGetObject(nullptr, kFile), nullptr);
  HThing copy = HandleDuplicate(tagged);
  EXPECT_EQ(copy->accessKey, kFile);
  EXPECT_STREQ(copy->typeName, "HFile");
  EXPECT_EQ(thing->m_refCount, 3);
  // Closing one of several handles keeps the object; the last deletes it.
  HandleClose(tagged);
  HandleRelease(untagged);
  EXPECT_EQ(g_deleted, 0);
  HandleRelease(nullptr);
  HandleClose(copy);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(HandleGetAllocCount(), 0u);
}

TEST(Handle, ChunksGrowAndAreFreedWithTheLastHandle) {
  g_deleted = 0;
  // One object stands behind all the handles, so g_deleted must reach exactly 1 at the end.
  CThing* thing = new CThing;
  std::vector<HThing> handles;
  for (int i = 0; i < HANDLE_CHUNK_RECORDS; ++i)
    handles.push_back(HandleCreate(thing, "HThing", kFile));
  EXPECT_EQ(HandleGetChunkCount(), 1u);
  handles.push_back(HandleCreate(thing, "HThing", kFile));  // the 257th
  EXPECT_EQ(HandleGetChunkCount(), 2u);
  EXPECT_EQ(HandleGetAllocCount(), 257u);
  // Closed records are reused only after the other list runs dry.
  HThing closed = handles[3];
  HandleClose(closed);
  handles.erase(handles.begin() + 3);
  // The 257th handle took record 0 of the second chunk, leaving 255 free there. These creations
  // use them up while the closed record waits on the other list.
  for (int i = 0; i < 255; ++i) {
    HThing h = HandleCreate(thing, "HThing", kFile);
    EXPECT_NE(h, closed);
    handles.push_back(h);
  }
  EXPECT_EQ(HandleGetChunkCount(), 2u);
  // The source list is now empty, so the lists swap roles and the closed record comes back instead
  // of a third chunk.
  HThing reused = HandleCreate(thing, "HThing", kFile);
  EXPECT_EQ(reused, closed);
  handles.push_back(reused);
  for (HThing h : handles)
    HandleClose(h);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(HandleGetChunkCount(), 0u);
  EXPECT_EQ(HandleGetAllocCount(), 0u);
  // The next handle allocates a fresh chunk.
  HThing fresh = HandleCreate(new CThing, "HThing", 0);
  EXPECT_EQ(HandleGetChunkCount(), 1u);
  HandleClose(fresh);
  EXPECT_EQ(HandleGetChunkCount(), 0u);
}

TEST(HandleDeathTest, MisuseIsFatal) {
  CThing* thing = new CThing;
  // A second live handle keeps the chunk, so the closed record stays readable.
  HThing keep = HandleCreate(thing, "HThing", kFile);
  HThing h = HandleCreate(thing, "HThing", kFile);
  // Each death statement runs in a child process, so the handles here stay intact for the next
  // check. The message gives the caller's key first, then the record's.
  EXPECT_DEATH(HandleGetObject(h, HandleKey("grtx")),
               "Assertion: accessKey \\(0x67727478\\) != rec->accessKey \\(0x66696c65\\),  recObject \\(0x");
  // Key 0 is no wildcard when the caller passes it; only an untagged record accepts any key.
  EXPECT_DEATH(HandleGetObject(h, 0), "accessKey \\(0x0\\) != rec->accessKey \\(0x66696c65\\)");
  EXPECT_DEATH(HandleCreate(nullptr, "HThing", 0), "Assertion: object");
  EXPECT_DEATH(HandleClose(nullptr), "Assertion: handle");
  HandleClose(h);
  EXPECT_DEATH(HandleGetObject(h, kFile), "Assertion: rec->object");  // use after close
  EXPECT_DEATH(HandleClose(h), "Assertion: rec->object");             // double close
  EXPECT_DEATH(HandleDuplicate(h), "Assertion: rec->object");
  HandleClose(keep);
  // An object deleted while referenced.
  CThing* held = new CThing;
  HThing live = HandleCreate(held, "HThing", 0);
  // The handle still holds a reference, so the base destructor finds a count of 1.
  EXPECT_DEATH(delete held, "Assertion: !m_refCount");
  HandleClose(live);
}
