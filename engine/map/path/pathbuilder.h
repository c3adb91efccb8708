#pragma once
// The state of one path map's build: its trapezoidal decomposition with the
// point-location graph, the vertex table and the portal table. Shared by the
// builder (pathbuild.cpp) and the portal step (pathportal.cpp).

#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/map/path/pathbuildint.h"

namespace IPath {
namespace IBuild {

// A piece of a segment between two consecutive cuts; a is the upper end.
struct Piece {
  double  ax, ay, bx, by, vx, vy;
  int32_t portal;  // index into the portal table, -1 none
};

struct Node;

struct Trapezoid {
  uint32_t   id;
  Trapezoid* above[2];
  Trapezoid* below[2];
  uint16_t   portalLeft, portalRight;
  Piece*     left;   // none: unbounded
  Piece*     right;
  bool       portalCut[2];  // the side's portal trimmed away (0 left, 1 right)
  double     topLeftX, topRightX, topX, topY;
  double     bottomLeftX, bottomRightX, bottomX, bottomY;
  Node*      sink;
  bool       live;
  bool       reached;
  uint32_t   number;
};

enum : uint8_t { NODE_X = 0, NODE_Y = 1, NODE_SINK = 2 };
enum : uint8_t { MARK_REACHED = 0x01, MARK_DEAD = 0x02, MARK_VISITED = 0x04, MARK_NUMBERED = 0x08 };

struct Node {
  uint8_t    kind;
  uint8_t    marks;
  uint32_t   id;
  uint32_t   number;
  Trapezoid* trapezoid;  // sink
  double     x, y;       // Y node
  Piece*     piece;      // X node
  Node*      child[2];   // X: on or left, right; Y: above, below
};

enum { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

struct PortalEntry {
  uint16_t                targetMap;
  uint16_t                id;
  uint8_t                 flags;
  std::vector<Trapezoid*> list[2];  // head first
  uint32_t                count = 0, first = 0;
};

struct VertexKey {
  double x, y;
  bool operator==(const VertexKey& o) const { return x == o.x && y == o.y; }
};
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const;
};

struct Builder {
  uint32_t                    map = 0;
  bool                        error = false;
  std::vector<PathBuildSeed>  seeds;
  std::vector<PortalEntry>    portals;
  uint32_t                    nodeCounter = 0;
  std::vector<Trapezoid*>     references;
  Node*                       root = nullptr;
  std::deque<Piece>           pieces;  // stable addresses; grows past 2 x n when cuts need it
  std::deque<Trapezoid>       trapezoidStore;
  std::deque<Node>            nodeStore;
  std::vector<Trapezoid*>     list;  // live trapezoids, creation order (dead ones skipped)
  std::unordered_map<VertexKey, uint32_t, VertexKeyHash> vertexIndex;
  std::vector<VertexKey>      vertexKeys;
  std::vector<std::pair<double, double>> vertices;  // creation order
  PathPortalExtentTable*      extents = nullptr;
  uint32_t                    trapezoidIds = 0;
};

constexpr double kEqual = 0.01;

VertexKey  KeyOf(double x, double y);
void       AddVertex(Builder* b, double x, double y);
Node*      NewNode(Builder* b, uint8_t kind);
Trapezoid* NewTrapezoid(Builder* b);
void       FreeTrapezoid(Builder* b, Trapezoid* t);
double     PieceXAt(const Piece& p, double y);
// The x of a trapezoid's side at height y (infinite when unbounded).
double     SideX(const Piece* p, double y, bool left);
Trapezoid* Locate(Builder* b, double x, double y);
// Splits t at the point's height; the upper part is returned in *upper.
Trapezoid* SplitAtPoint(Builder* b, Trapezoid* t, double x, double y, Trapezoid** upper);
void       ReplaceLink(Trapezoid** links, Trapezoid* from, Trapezoid* to);
void       BuildPortals(Builder* b);

}  // namespace IBuild
}  // namespace IPath
