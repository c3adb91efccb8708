// Box tables, trees and fields against the numpy reference
// (testdata/gen_trntables.py), and level of detail on the hills terrain.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/map/terrain/trnbox.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trngeom.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnreftest.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

// Compares the generated box, triangle node and vertex id tables with files of reference values,
// takes the box tree through splits, leaf collection and a copy, and checks errors, peaks and
// normals computed from a height grid. The table tests and the Tree fixture run TrnBoxTablesInit
// before they look anything up. Each tree test starts from a single leaf, box 0. Float comparisons
// are exact, so a change in rounding or evaluation order shows up as a failure.
TEST(TrnBoxTables, BoxesAgainstReference) {
  TrnBoxTablesInit();
  const std::vector<uint16_t> ref = TrnRefValues<uint16_t>("boxes.bin");
  ASSERT_EQ(ref.size(), 5u * TRN_BOXES);
  for (uint32_t b = 0; b < TRN_BOXES; ++b) {
    const TrnBoxInfo& i = TrnBoxGet(b);
    const uint16_t*   r = &ref[5 * b];
    ASSERT_EQ((uint32_t)i.size, r[0]) << b;
    ASSERT_EQ((uint32_t)i.ox, r[1]) << b;
    ASSERT_EQ((uint32_t)i.oy, r[2]) << b;
    ASSERT_EQ((uint32_t)i.sideMask, r[3]) << b;
    ASSERT_EQ((uint32_t)i.m_bitOffset, r[4]) << b;
    ASSERT_EQ(TrnBoxAt(i.size, i.ox, i.oy), b);
  }
  // Neighbours across sides, mirrored across the chunk border.
  EXPECT_EQ(TrnBoxGet(1).adjacent[DIR_RIGHT], 2);
  // Leaving the chunk on the left enters the next chunk at its top-right box, so box 1 has box 2
  // on both sides; going up enters at the bottom-left box, 3.
  EXPECT_EQ(TrnBoxGet(1).adjacent[DIR_LEFT], 2);
  EXPECT_EQ(TrnBoxGet(1).adjacent[DIR_TOP], 3);
}

TEST(TrnBoxTables, NodesAndVertexIdsAgainstReference) {
  TrnBoxTablesInit();
  const TrnBoxTables&        t     = TrnBoxTables_();
  const std::vector<uint8_t> nodes = TrnRefFile("nodes.bin");
  ASSERT_EQ(nodes.size(), 6u * TRN_NODES);
  for (uint32_t n = 0; n < TRN_NODES; ++n)
    for (uint32_t k = 0; k < 3; ++k)
      for (uint32_t j = 0; j < 2; ++j)
        ASSERT_EQ(t.node[n].v[k][j], nodes[6 * n + 2 * k + j]) << n;
  // Nodes 2..5 as written, and the nodes across their hypotenuses.
  const uint8_t two[4][6] = {{16, 16, 0, 32, 0, 0}, {16, 16, 0, 0, 32, 0}, {16, 16, 32, 0, 32, 32},
                             {16, 16, 32, 32, 0, 32}};
  for (uint32_t n = 2; n < 6; ++n)
    EXPECT_EQ(0, std::memcmp(t.node[n].v, two[n - 2], 6)) << n;
  // The relation is its own inverse: 0 pairs with 1, 2 with 4 and 3 with 5. Node 2 has its
  // hypotenuse on x = 0 and node 4 on x = 32, so crossing the left border lands in the neighbour's
  // right-hand node.
  const uint16_t across[6] = {1, 0, 4, 5, 2, 3};
  for (uint32_t n = 0; n < 6; ++n)
    EXPECT_EQ(t.node[n].across, across[n]) << n;

  const std::vector<uint8_t> ids = TrnRefFile("ids.bin");
  ASSERT_EQ(ids.size(), 2u * TRN_GRID_POINTS);
  for (uint32_t i = 0; i < TRN_GRID_POINTS; ++i) {
    ASSERT_EQ(t.idToXy[i][0], ids[2 * i]) << i;
    ASSERT_EQ(t.idToXy[i][1], ids[2 * i + 1]) << i;
    ASSERT_EQ(t.xyToId[ids[2 * i + 1] * 33 + ids[2 * i]], i);
  }
  const uint8_t first[5][2] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}, {16, 16}};
  EXPECT_EQ(0, std::memcmp(t.idToXy, first, sizeof(first)));
  EXPECT_EQ(t.texCoord[0], 1.0f / 2048.0f);
  EXPECT_EQ(t.texCoord[32], 2047.0f / 2048.0f);
}

// The chain outlives the tree that is set up on it: it is initialised first and released last.
struct Tree {
  TrnChain    chain;
  TrnChunkBox tree;
  Tree() {
    TrnBoxTablesInit();
    TrnChainInit(&chain);
    TrnBoxTreeInit(&tree, &chain);
  }
  ~Tree() {
    TrnBoxTreeFree(&tree);
    TrnChainRelease(&chain);
  }
  // Collects the list anew on each call, so the result reflects splits made since the last one;
  // the reader is advanced exactly leaves.count times.
  std::vector<uint32_t> Leaves() {
    TrnBoxTreeCollectLeaves(&tree);
    std::vector<uint32_t> out;
    TrnLeafReader         r = TrnLeafRead(&tree.leaves);
    for (uint32_t i = 0; i < tree.leaves.count; ++i)
      out.push_back(TrnLeafNext(&r));
    return out;
  }
};

TEST(TrnBoxTree, SignaturesAndLeafCounts) {
  Tree t;
  EXPECT_EQ(t.tree.leafCount, 1u);
  EXPECT_EQ(t.tree.signature, 0u);
  EXPECT_EQ(t.Leaves(), std::vector<uint32_t>{0});
  TrnBoxSplit(&t.tree, 0);
  EXPECT_EQ(t.tree.leafCount, 4u);
  EXPECT_EQ(t.tree.signature, 4u);
  TrnBoxSplit(&t.tree, 1);
  // Each split trades one leaf for four, so the count grows by 3: 1, 4, 7. The signature grows by
  // a term of the split box, 4 for box 0 and 65542 for box 1.
  EXPECT_EQ(t.tree.leafCount, 7u);
  EXPECT_EQ(t.tree.signature, 4u + 65542u);
  // Level 1 in curve order: top-left, top-right, bottom-right, bottom-left;
  // box 1's children start with (0, 8).
  EXPECT_EQ(t.Leaves(), (std::vector<uint32_t>{TrnBoxAt(8, 0, 8), TrnBoxAt(8, 0, 0), TrnBoxAt(8, 8, 0),
                                               TrnBoxAt(8, 8, 8), 2, 4, 3}));
  // Cell (3, 3) lies in the size 8 leaf covering 0 to 7 on both axes. The box at (20, 30) is past
  // 16 on both, inside box 4, which is still whole.
  EXPECT_EQ(TrnBoxFindLeaf(&t.tree, TrnBoxAt(1, 3, 3)), TrnBoxAt(8, 0, 0));
  EXPECT_EQ(TrnBoxFindLeaf(&t.tree, TrnBoxAt(2, 20, 30)), 4u);
}

TEST(TrnBoxTree, FullTreeFollowsTheClosedCurve) {
  Tree t;
  for (uint32_t b = 0; b < TRN_SPLIT_BOXES; ++b)
    TrnBoxSplit(&t.tree, b);
  // Each split adds three leaves, so 341 splits give 1 + 3 * 341 = 1024, one for each cell.
  EXPECT_EQ(t.tree.leafCount, 1024u);
  const std::vector<uint32_t> leaves = t.Leaves();
  const std::vector<uint8_t>  curve  = TrnRefFile("curve.bin");
  ASSERT_EQ(leaves.size(), 1024u);
  ASSERT_EQ(curve.size(), 2048u);
  for (uint32_t i = 0; i < 1024; ++i) {
    const TrnBoxInfo& b = TrnBoxGet(leaves[i]);
    ASSERT_EQ(b.size, 1);
    ASSERT_EQ(b.ox, curve[2 * i]) << i;
    ASSERT_EQ(b.oy, curve[2 * i + 1]) << i;
    // The modulo pairs the last leaf with the first, which is what tests that the curve closes.
    const TrnBoxInfo& n = TrnBoxGet(leaves[(i + 1) % 1024]);
    ASSERT_EQ(std::abs(b.ox - n.ox) + std::abs(b.oy - n.oy), 1) << "cells " << i << " and the next touch";
  }
  // Copy and move: the list goes with the copy.
  Tree other;
  TrnChunkBox copy;
  TrnBoxTreeInit(&copy, &t.chain);
  TrnBoxTreeCopy(&copy, &t.tree);
  EXPECT_EQ(copy.leaves.count, 1024u);
  EXPECT_EQ(t.tree.leaves.count, 0u);
  EXPECT_EQ(copy.signature, t.tree.signature);
  TrnBoxTreeFree(&copy);
}

// The hills terrain of the generator.
TEST(TrnFields, ErrorsPeaksAndNormalsOfHills) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const std::vector<uint8_t> ref = TrnRefFile("fields.bin");
  // One chunk's record: 341 error bytes, 341 two-byte peaks and two floats, the maximum before the
  // minimum.
  const size_t               per = 341 + 682 + 8;
  ASSERT_EQ(ref.size(), 64 * per);
  float h[33 * 33];
  uint32_t mismatches = 0;
  for (uint32_t cy = 0; cy < 8; ++cy)
    for (uint32_t cx = 0; cx < 8; ++cx) {
      // Row and column 32 are shared with the next chunk; for the last chunk, 32 * 7 + 32 = 256
      // reads the border samples.
      for (uint32_t r = 0; r <= 32; ++r)
        for (uint32_t i = 0; i <= 32; ++i)
          h[r * 33 + i] = t->mapMgr.heights.At(32 * cx + i, 32 * cy + r);
      uint8_t  errors[341];
      uint16_t peaks[341];
      float    mx, mn;
      TrnComputeErrors(h, errors);
      TrnComputePeaks(h, peaks, &mx, &mn);
      const uint8_t* r = &ref[(cy * 8 + cx) * per];
      mismatches += std::memcmp(errors, r, 341) != 0;
      EXPECT_EQ(0, std::memcmp(peaks, r + 341, 682)) << cx << "," << cy;
      float want[2];
      // The floats start at the odd offset 1023, so they are copied out rather than read through a
      // cast pointer.
      std::memcpy(want, r + 1023, 8);
      EXPECT_EQ(mx, want[0]);
      EXPECT_EQ(mn, want[1]);
    }
  EXPECT_EQ(mismatches, 0u);
  // A flat box: error 0 and its top-left sample as the peak.
  for (float& v : h)
    v = -250;
  uint8_t  errors[341];
  uint16_t peaks[341];
  float    mx, mn;
  TrnComputeErrors(h, errors);
  TrnComputePeaks(h, peaks, &mx, &mn);
  EXPECT_EQ(errors[0], 0);
  // Peaks hold vertex ids, not grid indices: sample (0, 0) has id 1.
  EXPECT_EQ(peaks[0], TrnBoxTables_().xyToId[0]);
  EXPECT_EQ(peaks[100], TrnBoxTables_().xyToId[TrnBoxGet(100).oy * 33 + TrnBoxGet(100).ox]);

  const std::vector<float> normals = TrnRefValues<float>("normals.bin");
  ASSERT_EQ(normals.size(), 33u * 33 * 3);
  for (uint32_t r = 0; r <= 32; ++r)
    for (uint32_t i = 0; i <= 32; ++i) {
      float n[3];
      TrnSampleNormal(t.get(), 96 + i, 64 + r, n);
      for (uint32_t k = 0; k < 3; ++k)
        ASSERT_EQ(n[k], normals[(r * 33 + i) * 3 + k]) << r << "," << i;
    }
}

}  // namespace
