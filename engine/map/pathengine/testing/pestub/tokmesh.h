#pragma once
// The stand-in path library's mesh ("tok"), a text of this project's own:
//   tok 1
//   v X Y H        a vertex: whole-unit X, Y (|X|, |Y| < 2^21), height H
//   c N I1 .. IN   a cell: a convex polygon of N (3..64) vertex indices,
//                  counter-clockwise
// one item a line; blank lines and lines starting with '#' are skipped. Two
// cells are neighbours across an edge one lists as (a, b) and the other as
// (b, a); an edge no other cell lists is a wall.
//
// Queries: the first cell holding a point (edges included); the height on
// the plane of a cell's first three vertices; the first wall a straight
// move from inside leaves the mesh through (the smallest crossing
// parameter, the first wall in cell and edge order on a tie); the shortest
// way between two points over the cells' shared edges' midpoints.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TokPoint {
  int32_t x, y, cell;
};

class TokMesh {
 public:
  // False, with the reason, for a text that is not a whole valid mesh.
  bool Parse(const char* text, uint32_t bytes, std::string* error);

  int32_t CellAt(int32_t x, int32_t y) const;  // -1: on no cell
  double  Height(int32_t cell, int32_t x, int32_t y) const;
  // True with the wall (x0, y0, x1, y1; the mesh on its left) that the move
  // from (x, y) to (tx, ty) first leaves through.
  bool FirstWall(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t wall[4]) const;
  // The way's points, start and goal included; empty when there is none.
  std::vector<TokPoint> ShortestWay(const TokPoint& start, const TokPoint& goal) const;

  size_t Cells() const { return cells_.size(); }

 private:
  struct Vertex {
    int32_t x, y;
    double  h;
  };
  struct Portal {
    int32_t x, y;
    int32_t cells[2];
  };
  std::vector<Vertex>                vertices_;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<std::array<uint32_t, 2>> walls_;     // vertex pairs, in cell and edge order
  std::vector<Portal>                  portals_;   // shared edges, first listing's order
  std::vector<std::vector<uint32_t>>   cellPortals_;
};
