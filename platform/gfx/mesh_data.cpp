// Vertex format decoding, format conversion, adjacency, normals and the subset sort of CPU meshes.
#include "platform/gfx/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/gfx/math.h"

namespace platform::gfx {

// Decodes a vertex format code into byte offsets, and uses that layout to read, convert, check,
// smooth and sort indexed triangle meshes held in plain vectors. No state is kept between calls:
// each function works on the mesh it is given, and the offsets are decoded again whenever an
// element is looked up. Corners are first merged by position, and both the neighbour search and
// the closed-surface test then compare these merged points instead of vertex indices. The
// neighbour list feeds the normal smoothing and can be carried through the subset sort. Apart from
// the validity check, the code indexes its arrays without range tests, so a mesh from outside
// should pass IsValidMesh first.
VertexLayout DescribeFvf(std::uint32_t fvf) {
  VertexLayout l;
  int offset = 0;
  const std::uint32_t position = fvf & FvfPositionMask;
  if (position == FvfXyz) {
    l.positionFloats = 3;
  } else if (position == FvfXyzRhw) {
    l.positionFloats = 4;
  } else if (position >= FvfXyzB1 && position <= FvfXyzB5 && (position & 1) == 0) {
    l.positionFloats = 3;
    // Each step of 2 in the code adds one weight: 0x006 gives (6 - 4) / 2 = 1 and 0x00E gives 5.
    l.blendWeights = int((position - FvfXyzRhw) / 2);
  } else {
    // The stride is still 0 here, which is how callers recognise a format they must refuse.
    return l;  // no position, or a kind we do not draw
  }
  l.position = 0;
  offset = 4 * (l.positionFloats + l.blendWeights);
  // Elements sit in this fixed order, so each offset is the sum of the sizes before it. For 0x112
  // the position takes bytes 0 to 11, the normal starts at 12, the one texture set at 24, and the
  // stride is 32.
  if (fvf & FvfNormal) l.normal = offset, offset += 12;
  if (fvf & FvfPSize) l.pointSize = offset, offset += 4;
  if (fvf & FvfDiffuse) l.diffuse = offset, offset += 4;
  if (fvf & FvfSpecular) l.specular = offset, offset += 4;
  l.texCount = int((fvf & FvfTexCountMask) >> FvfTexCountShift);
  // The count field has four bits and can say 15, but the layout has room for eight sets. A fresh
  // layout is returned so that no half-filled offsets get out.
  if (l.texCount > 8) return VertexLayout{};
  for (int i = 0; i < l.texCount; ++i) {
    static constexpr int SizeCode[4] = {2, 3, 4, 1};
    // Each set has a two-bit size code from bit 16 up. The codes are not in numeric order: 0 means
    // two floats and 3 means one, so a format without size bits gets plain u, v pairs.
    l.texFloats[i] = SizeCode[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = offset;
    offset += 4 * l.texFloats[i];
  }
  // Bits we do not know make the format unusable rather than silently misread.
  const std::uint32_t known = FvfPositionMask | FvfNormal | FvfPSize | FvfDiffuse | FvfSpecular |
                              FvfTexCountMask | (l.texCount ? (0xFFFFu >> (16 - 2 * l.texCount)) << 16 : 0);
  // Size bits count as known only for sets that exist: with two sets the mask allows 0xF0000, and
  // a code for a third set makes the format unusable.
  if (fvf & ~known) return VertexLayout{};
  l.stride = std::uint32_t(offset);
  return l;
}

namespace {

// Copies bytes because a vertex element in a byte array cannot be read through a Vec3 pointer
// without breaking alignment and aliasing rules. Relies on Vec3 being three packed floats.
Vec3 ReadVec3(const std::uint8_t* p) {
  Vec3 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void WriteVec3(std::uint8_t* p, const Vec3& v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

// Needs no format lookup, since the position is at offset 0 in every format DescribeFvf accepts.
// The fourth float of a pre-transformed position is not returned.
Vec3 MeshData::Position(std::uint32_t vertex) const {
  return ReadVec3(&vertices[std::size_t(vertex) * stride]);
}

void MeshData::SetPosition(std::uint32_t vertex, const Vec3& p) {
  WriteVec3(&vertices[std::size_t(vertex) * stride], p);
}

Vec3 MeshData::Normal(std::uint32_t vertex) const {
  const VertexLayout l = DescribeFvf(fvf);
  if (l.normal < 0) return {};
  return ReadVec3(&vertices[std::size_t(vertex) * stride + l.normal]);
}

void MeshData::SetNormal(std::uint32_t vertex, const Vec3& n) {
  const VertexLayout l = DescribeFvf(fvf);
  if (l.normal >= 0) WriteVec3(&vertices[std::size_t(vertex) * stride + l.normal], n);
}

// Reads at most the first two floats of a set; with a one-float set only x is filled in.
Vec2 MeshData::TexCoord(std::uint32_t vertex, int set) const {
  const VertexLayout l = DescribeFvf(fvf);
  Vec2 uv;
  if (set < 0 || set >= l.texCount) return uv;
  const std::uint8_t* p = &vertices[std::size_t(vertex) * stride + l.tex[set]];
  std::memcpy(&uv.x, p, 4);
  if (l.texFloats[set] > 1) std::memcpy(&uv.y, p + 4, 4);
  return uv;
}

// Floats of the set beyond the second keep their old values.
void MeshData::SetTexCoord(std::uint32_t vertex, const Vec2& uv, int set) {
  const VertexLayout l = DescribeFvf(fvf);
  if (set < 0 || set >= l.texCount) return;
  std::uint8_t* p = &vertices[std::size_t(vertex) * stride + l.tex[set]];
  std::memcpy(p, &uv.x, 4);
  if (l.texFloats[set] > 1) std::memcpy(p + 4, &uv.y, 4);
}

// The stride must already be set. Shrinking drops the last vertices but leaves the indices alone,
// so the caller must keep them in range.
void MeshData::ResizeVertices(std::uint32_t count) {
  vertices.resize(std::size_t(count) * stride, 0);
}

bool MeshData::Reset(std::uint32_t newFvf) {
  const VertexLayout l = DescribeFvf(newFvf);
  // Tested before anything is cleared, so a refused format leaves the mesh as it was.
  if (l.stride == 0) return false;
  *this = MeshData{};
  fvf = newFvf;
  stride = l.stride;
  return true;
}

bool IsValidMesh(const MeshData& mesh, std::string* why) {
  auto fail = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  const VertexLayout l = DescribeFvf(mesh.fvf);
  // Must come first: it rules out a stride of 0, by which the next check divides.
  if (l.stride == 0 || l.stride != mesh.stride) return fail("unknown vertex format");
  if (mesh.vertices.size() % mesh.stride != 0) return fail("vertex bytes do not fit the format");
  if (mesh.indices.size() % 3 != 0) return fail("index count is not a multiple of three");
  if (mesh.attributes.size() != mesh.FaceCount()) return fail("attribute count differs from face count");
  const std::uint32_t vertexCount = mesh.VertexCount();
  for (std::uint32_t index : mesh.indices) {
    if (index >= vertexCount) return fail("index out of range");
  }
  // 0x10000 vertices still fit, because the highest index is then 0xFFFF.
  if (!mesh.use32BitIndices && vertexCount > 0x10000) return fail("too many vertices for 16-bit indices");
  for (const AttributeRange& r : mesh.attributeTable) {
    // Added in 64 bits so that a huge start cannot wrap: 0xFFFFFFFF + 2 would be 1 in 32 bits and
    // pass.
    if (std::uint64_t(r.faceStart) + r.faceCount > mesh.FaceCount()) return fail("attribute range too long");
  }
  return true;
}

// Builds the result aside and moves it to `out` last, so `out` is untouched on failure and may be
// the source mesh itself.
bool CloneMeshData(const MeshData& source, std::uint32_t fvf, MeshData& out) {
  const VertexLayout from = DescribeFvf(source.fvf);
  const VertexLayout to = DescribeFvf(fvf);
  if (from.stride == 0 || to.stride == 0 || from.stride != source.stride) return false;
  MeshData result;
  result.fvf = fvf;
  result.stride = to.stride;
  result.indices = source.indices;
  result.attributes = source.attributes;
  result.attributeTable = source.attributeTable;
  result.use32BitIndices = source.use32BitIndices;
  const std::uint32_t count = source.VertexCount();
  result.ResizeVertices(count);
  // Going from four floats to three drops the last one; going from three to four leaves the fourth
  // at zero.
  const int positionBytes = 4 * std::min(from.positionFloats, to.positionFloats);
  const int weightBytes = 4 * std::min(from.blendWeights, to.blendWeights);
  constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;
  for (std::uint32_t v = 0; v < count; ++v) {
    const std::uint8_t* s = &source.vertices[std::size_t(v) * from.stride];
    std::uint8_t* d = &result.vertices[std::size_t(v) * to.stride];
    std::memcpy(d, s, positionBytes);
    // Weights follow the position, so they start at byte 12 or 16 depending on the format and need
    // their own offset on each side.
    if (weightBytes) std::memcpy(d + 4 * to.positionFloats, s + 4 * from.positionFloats, weightBytes);
    auto copy = [&](int dst, int src, int bytes) {
      // An offset of -1 on either side skips the copy and leaves the zeroes from ResizeVertices.
      if (dst >= 0 && src >= 0) std::memcpy(d + dst, s + src, bytes);
    };
    copy(to.normal, from.normal, 12);
    copy(to.pointSize, from.pointSize, 4);
    copy(to.specular, from.specular, 4);
    if (to.diffuse >= 0) {
      if (from.diffuse >= 0) {
        std::memcpy(d + to.diffuse, s + from.diffuse, 4);
      } else {
        // The zeroed bytes would otherwise read as fully transparent black.
        std::memcpy(d + to.diffuse, &OpaqueWhite, 4);
      }
    }
    for (int t = 0; t < to.texCount && t < from.texCount; ++t) {
      // Sets of different width share their leading floats: from two to three floats 8 bytes are
      // copied and the third float stays zero.
      copy(to.tex[t], from.tex[t], 4 * std::min(to.texFloats[t], from.texFloats[t]));
    }
  }
  out = std::move(result);
  return true;
}

namespace {

// Gives each vertex the smallest-numbered vertex lying within epsilon of it (its "point"), using a grid of
// epsilon-sized cells so that only neighbouring cells are compared.
std::vector<std::uint32_t> WeldPoints(const MeshData& mesh, float epsilon) {
  const std::uint32_t count = mesh.VertexCount();
  std::vector<std::uint32_t> point(count);
  std::iota(point.begin(), point.end(), 0u);
  // Also catches NaN, which passes the first comparison but is not finite.
  if (epsilon <= 0 || !std::isfinite(epsilon)) {
    // Exact matches only.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    for (std::uint32_t v = 0; v < count; ++v) {
      const Vec3 p = mesh.Position(v);
      std::uint64_t key = 1469598103934665603ull;
      for (float f : {p.x, p.y, p.z}) {
        std::uint32_t bits;
        if (f == 0) f = 0;  // -0 and +0 are the same point
        std::memcpy(&bits, &f, 4);
        key = (key ^ bits) * 1099511628211ull;
      }
      auto& list = buckets[key];
      for (std::uint32_t other : list) {
        // Different positions can hash to the same key, so the bucket only proposes candidates and
        // this comparison decides.
        if (mesh.Position(other) == p) {
          point[v] = point[other];
          break;
        }
      }
      list.push_back(v);
    }
    return point;
  }
  // Cells are clamped far inside the int64 range, so that huge coordinates over a tiny epsilon neither
  // overflow the conversion nor the neighbour offsets; points beyond share the outermost cells, and the
  // distance test below still decides.
  constexpr double kOutermostCell = 4.0e15;
  auto cellOf = [&](float f) {
    // Values within epsilon of each other fall in the same or adjoining cells: at epsilon 0.5, 1.3
    // lands in cell 2 and 1.7 in cell 3. That is why one cell each way is enough to search.
    return std::int64_t(std::clamp(std::floor(double(f) / double(epsilon)), -kOutermostCell, kOutermostCell));
  };
  auto keyOf = [](std::int64_t x, std::int64_t y, std::int64_t z) {
    // The casts make negative cells wrap in a defined way. Distinct cells may share a key, which
    // costs extra distance tests but cannot weld distant points.
    return (std::uint64_t(x) * 73856093u) ^ (std::uint64_t(y) * 19349663u) ^ (std::uint64_t(z) * 83492791u);
  };
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
  for (std::uint32_t v = 0; v < count; ++v) {
    const Vec3 p = mesh.Position(v);
    // Such a vertex stays its own point and never enters the grid; a NaN could not be converted to
    // a cell number.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
    bool found = false;
    for (std::int64_t dx = -1; dx <= 1 && !found; ++dx) {
      for (std::int64_t dy = -1; dy <= 1 && !found; ++dy) {
        for (std::int64_t dz = -1; dz <= 1 && !found; ++dz) {
          auto it = cells.find(keyOf(cx + dx, cy + dy, cz + dz));
          if (it == cells.end()) continue;
          for (std::uint32_t other : it->second) {
            const Vec3 q = mesh.Position(other);
            if (std::fabs(p.x - q.x) <= epsilon && std::fabs(p.y - q.y) <= epsilon &&
                std::fabs(p.z - q.z) <= epsilon) {
              // Takes the other vertex's point, not its number, so welds can chain: at epsilon 1,
              // vertices at x = 0, 0.8 and 1.6 all end up on vertex 0, though the outer two are
              // 1.6 apart.
              point[v] = point[other];
              found = true;
              break;
            }
          }
        }
      }
    }
    // Entered after the search, so a vertex never finds itself and is compared only with
    // lower-numbered ones.
    cells[keyOf(cx, cy, cz)].push_back(v);
  }
  return point;
}

}  // namespace

std::vector<std::uint32_t> GenerateAdjacency(const MeshData& mesh, float epsilon) {
  const std::uint32_t faces = mesh.FaceCount();
  std::vector<std::uint32_t> adjacency(std::size_t(faces) * 3, NoNeighbour);
  const std::vector<std::uint32_t> point = WeldPoints(mesh, epsilon);
  // Each directed edge (from point a to point b) waits for the face running the other way.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> open;  // key (a,b) -> face*3+edge
  auto key = [](std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; };
  for (std::uint32_t f = 0; f < faces; ++f) {
    for (std::uint32_t e = 0; e < 3; ++e) {
      // Edges are keyed by points, so faces with separate vertices at the same place can still
      // meet.
      const std::uint32_t a = point[mesh.indices[f * 3 + e]];
      const std::uint32_t b = point[mesh.indices[f * 3 + (e + 1) % 3]];
      if (a == b) continue;  // degenerate edge
      auto it = open.find(key(b, a));
      // Neighbours turned the same way run their shared edge in opposite directions, so the match
      // is looked up with the ends swapped. Two faces running it in the same direction are not
      // paired.
      if (it != open.end() && !it->second.empty()) {
        // The longest-waiting edge is taken and removed, so each edge is paired at most once. If
        // faces 0 and 2 run a to b and face 1 runs b to a, faces 0 and 1 pair up and face 2 gets
        // no neighbour there.
        const std::uint32_t other = it->second.front();
        it->second.erase(it->second.begin());
        if (other / 3 != f) {
          adjacency[std::size_t(f) * 3 + e] = other / 3;
          // The stored value, face * 3 + edge, is also the other face's slot in the adjacency
          // list.
          adjacency[other] = f;
          continue;
        }
        // A face with corners at a, b, a meets its own edge here. It may not be its own neighbour,
        // so the entry goes back to the front and keeps its turn.
        it->second.insert(it->second.begin(), other);
      }
      open[key(a, b)].push_back(f * 3 + e);
    }
  }
  return adjacency;
}

namespace {

// Follows parents to the vertex that is its own parent. On the way it points entries at their
// grandparents, which shortens later lookups, so the list changes even though this only looks like
// a query.
std::uint32_t FindRoot(std::vector<std::uint32_t>& parent, std::uint32_t v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

// Applies its tests in order and gives up at the first that fails: weld the corners, match every
// directed edge with its reverse while joining points into pieces, then take the sign of each
// piece's volume.
ClosedWinding FindClosedWinding(const MeshData& mesh) {
  Vec3 lo, hi;
  if (mesh.FaceCount() == 0 ||
      !ComputeBoundingBox(mesh.vertices.data(), mesh.VertexCount(), mesh.stride, lo, hi))
    return ClosedWinding::NotClosed;
  // Corners a millionth of the model's size apart are one point: a ring that closes where it started
  // ends a rounding step away from its first corner.
  const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  if (!std::isfinite(size)) return ClosedWinding::NotClosed;
  // A mesh with all its vertices at one point has size 0 and gets exact matching; no face with
  // area is left then, and the answer is NotClosed.
  const std::vector<std::uint32_t> point = WeldPoints(mesh, size * 1e-6f);

  // The faces with area, by their corners' points.
  std::vector<std::array<std::uint32_t, 3>> corners;
  for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    const std::array<std::uint32_t, 3> c = {point[mesh.indices[f * 3]], point[mesh.indices[f * 3 + 1]],
                                            point[mesh.indices[f * 3 + 2]]};
    if (c[0] != c[1] && c[1] != c[2] && c[2] != c[0]) corners.push_back(c);
  }
  if (corners.empty()) return ClosedWinding::NotClosed;

  // Every directed edge once, and its reverse present: a surface without holes, borders or folds,
  // turned the same way all over each piece.
  auto key = [](std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; };
  std::unordered_map<std::uint64_t, bool> edges;  // directed edge -> its reverse was seen
  std::vector<std::uint32_t> piece(point.size());
  std::iota(piece.begin(), piece.end(), 0u);
  for (const auto& c : corners) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = c[e], b = c[(e + 1) % 3];
      // A repeated directed edge means that more than two faces meet there or that two neighbours
      // are turned against each other.
      if (edges.count(key(a, b))) return ClosedWinding::NotClosed;
      const auto reverse = edges.find(key(b, a));
      edges[key(a, b)] = reverse != edges.end();
      if (reverse != edges.end()) reverse->second = true;
      // Pieces are joined through points, so two shells that touch at a single corner are measured
      // as one.
      piece[FindRoot(piece, a)] = FindRoot(piece, b);
    }
  }
  for (const auto& [edge, met] : edges)
    if (!met) return ClosedWinding::NotClosed;

  // The signed volume of each piece: positive where the faces' corners run clockwise seen from outside
  // (the normal (b - a) x (c - a) points out). The volume does not depend on where the piece lies; the
  // centre of the mesh's box keeps the sums small.
  const double mid[3] = {(double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2, (double(lo.z) + hi.z) / 2};
  std::unordered_map<std::uint32_t, double> volume;
  for (const auto& c : corners) {
    double q[3][3];
    for (int i = 0; i < 3; ++i) {
      const Vec3 p = mesh.Position(c[i]);
      q[i][0] = p.x - mid[0];
      q[i][1] = p.y - mid[1];
      q[i][2] = p.z - mid[2];
    }
    const double cross[3] = {q[1][1] * q[2][2] - q[1][2] * q[2][1], q[1][2] * q[2][0] - q[1][0] * q[2][2],
                             q[1][0] * q[2][1] - q[1][1] * q[2][0]};
    // This triple product is six times the volume of the tetrahedron from the centre to the face.
    // The factor is left in because only the sign and a rough size matter: a unit cube with
    // outward normals sums to 6, against a limit of 0.000001.
    volume[FindRoot(piece, c[0])] += q[0][0] * cross[0] + q[0][1] * cross[1] + q[0][2] * cross[2];
  }
  // A sheet drawn from both sides pairs its edges up too, and encloses nothing but rounding.
  const double flat = double(size) * size * size * 1e-6;
  int outward = 0, inward = 0;
  for (const auto& [root, v] : volume) {
    // Written as a negated comparison so that a NaN volume is refused too.
    if (!(std::fabs(v) > flat)) return ClosedWinding::NotClosed;
    (v > 0 ? outward : inward)++;
  }
  // One winding must hold for the whole mesh. A hollow ball whose inner surface faces the cavity
  // gives one positive and one negative piece, and so counts as NotClosed.
  if (outward && inward) return ClosedWinding::NotClosed;
  return outward ? ClosedWinding::Clockwise : ClosedWinding::CounterClockwise;
}

// Joins vertices into smoothing groups, adds each face's weighted normal to the groups of its
// corners, then gives every vertex in a group the same normalised sum. The adjacency, when given,
// must hold three entries per face.
void ComputeNormals(MeshData& mesh, const std::uint32_t* adjacency, NormalWeighting weighting) {
  if (DescribeFvf(mesh.fvf).normal < 0) return;
  const std::uint32_t count = mesh.VertexCount();
  const std::uint32_t faces = mesh.FaceCount();
  // Vertices smoothed together: joined across each shared edge the adjacency names.
  std::vector<std::uint32_t> group(count);
  std::iota(group.begin(), group.end(), 0u);
  if (adjacency) {
    for (std::uint32_t f = 0; f < faces; ++f) {
      for (std::uint32_t e = 0; e < 3; ++e) {
        const std::uint32_t g = adjacency[f * 3 + e];
        if (g == NoNeighbour || g >= faces) continue;
        for (std::uint32_t k = 0; k < 3; ++k) {
          // The neighbour must name this face in return, since that tells which of its edges is
          // the shared one; without it nothing is joined.
          if (adjacency[g * 3 + k] != f) continue;
          // Edge e of f runs a->b; edge k of g runs c->d with c at b and d at a.
          const std::uint32_t a = mesh.indices[f * 3 + e], b = mesh.indices[f * 3 + (e + 1) % 3];
          const std::uint32_t c = mesh.indices[g * 3 + k], d = mesh.indices[g * 3 + (k + 1) % 3];
          // The edges run in opposite directions, so start meets end: if 1 to 2 in one face meets
          // 3 to 4 in the other, 1 joins 4 and 2 joins 3.
          const std::uint32_t ra = FindRoot(group, a), rd = FindRoot(group, d);
          // The lower number becomes the root, so parents never have a higher number than their
          // children and no cycle can form.
          if (ra != rd) group[std::max(ra, rd)] = std::min(ra, rd);
          const std::uint32_t rb = FindRoot(group, b), rc = FindRoot(group, c);
          if (rb != rc) group[std::max(rb, rc)] = std::min(rb, rc);
          break;
        }
      }
    }
  }
  std::vector<Vec3> sum(count);
  for (std::uint32_t f = 0; f < faces; ++f) {
    const std::uint32_t idx[3] = {mesh.indices[f * 3], mesh.indices[f * 3 + 1], mesh.indices[f * 3 + 2]};
    const Vec3 p[3] = {mesh.Position(idx[0]), mesh.Position(idx[1]), mesh.Position(idx[2])};
    const Vec3 cross = Vec3Cross(p[1] - p[0], p[2] - p[0]);
    const Vec3 normal = Vec3Normalize(cross);
    for (int c = 0; c < 3; ++c) {
      float weight;
      if (weighting == NormalWeighting::Area) {
        // The cross product's length is the area of the parallelogram, twice that of the triangle.
        weight = Vec3Length(cross) * 0.5f;
      } else {
        const Vec3 e1 = Vec3Normalize(p[(c + 1) % 3] - p[c]);
        const Vec3 e2 = Vec3Normalize(p[(c + 2) % 3] - p[c]);
        // Weighting by the corner's angle keeps the way a flat side is split from tilting the
        // normal: two triangles with 45 degrees each count as much as one with 90. The clamp is
        // needed because rounding can push the dot product just past 1, where acos gives NaN.
        weight = std::acos(std::clamp(Vec3Dot(e1, e2), -1.0f, 1.0f));
      }
      sum[FindRoot(group, idx[c])] += normal * weight;
    }
  }
  for (std::uint32_t v = 0; v < count; ++v) mesh.SetNormal(v, Vec3Normalize(sum[FindRoot(group, v)]));
}

void BuildAttributeTable(MeshData& mesh) {
  mesh.attributeTable.clear();
  const std::uint32_t faces = mesh.FaceCount();
  // The inner loop advances f, and it runs at least once because the first face matches its own
  // id. A subset in separate runs gets several entries: ids 0, 0, 1, 0 give runs starting at faces
  // 0, 2 and 3.
  for (std::uint32_t f = 0; f < faces;) {
    AttributeRange range;
    range.attribId = mesh.attributes[f];
    range.faceStart = f;
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    while (f < faces && mesh.attributes[f] == range.attribId) {
      for (int c = 0; c < 3; ++c) {
        lo = std::min(lo, mesh.indices[f * 3 + c]);
        hi = std::max(hi, mesh.indices[f * 3 + c]);
      }
      ++f;
    }
    range.faceCount = f - range.faceStart;
    range.vertexStart = lo;
    // Covers the span from the lowest to the highest index, including vertices in between that the
    // run does not use: indices 4 and 9 as the extremes give a count of 6.
    range.vertexCount = hi - lo + 1;
    mesh.attributeTable.push_back(range);
  }
}

void SortFacesByAttribute(MeshData& mesh, std::vector<std::uint32_t>* faceRemap,
                          std::vector<std::uint32_t>* vertexRemap, std::vector<std::uint32_t>* adjacency) {
  const std::uint32_t faces = mesh.FaceCount();
  // Holds the old face number for each new place. Ids 2, 0, 1 give the order 1, 2, 0.
  std::vector<std::uint32_t> order(faces);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
  // The inverse of the order, needed to renumber neighbours: for the order 1, 2, 0 it is 2, 0, 1.
  std::vector<std::uint32_t> newFaceOf(faces);
  for (std::uint32_t i = 0; i < faces; ++i) newFaceOf[order[i]] = i;

  // Vertices in order of first use by the sorted faces; unused ones keep their relative order at the end.
  const std::uint32_t count = mesh.VertexCount();
  // NoNeighbour serves here as the mark for a vertex that has no new number yet.
  std::vector<std::uint32_t> newVertexOf(count, NoNeighbour), oldVertexOf;
  oldVertexOf.reserve(count);
  for (std::uint32_t f : order) {
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t v = mesh.indices[f * 3 + c];
      if (newVertexOf[v] == NoNeighbour)
        newVertexOf[v] = std::uint32_t(oldVertexOf.size()), oldVertexOf.push_back(v);
    }
  }
  // Unused vertices are kept, so the vertex count, and with it the size of the device buffer, does
  // not change.
  for (std::uint32_t v = 0; v < count; ++v) {
    if (newVertexOf[v] == NoNeighbour)
      newVertexOf[v] = std::uint32_t(oldVertexOf.size()), oldVertexOf.push_back(v);
  }

  // The new arrays are filled beside the old ones, which are still being read through the old
  // numbers.
  std::vector<std::uint8_t> vertices(mesh.vertices.size());
  for (std::uint32_t v = 0; v < count; ++v) {
    std::memcpy(&vertices[std::size_t(v) * mesh.stride],
                &mesh.vertices[std::size_t(oldVertexOf[v]) * mesh.stride], mesh.stride);
  }
  std::vector<std::uint32_t> indices(mesh.indices.size()), attributes(faces);
  std::vector<std::uint32_t> newAdjacency;
  if (adjacency) newAdjacency.assign(adjacency->size(), NoNeighbour);
  for (std::uint32_t i = 0; i < faces; ++i) {
    const std::uint32_t f = order[i];
    for (int c = 0; c < 3; ++c) {
      indices[i * 3 + c] = newVertexOf[mesh.indices[f * 3 + c]];
      if (adjacency && f * 3 + c < adjacency->size()) {
        const std::uint32_t n = (*adjacency)[f * 3 + c];
        // Entries are face numbers, so besides moving with their face they must be translated.
        // Corners keep their order within a face, so each entry still belongs to the same edge.
        newAdjacency[i * 3 + c] = n < faces ? newFaceOf[n] : NoNeighbour;
      }
    }
    attributes[i] = mesh.attributes[f];
  }
  mesh.vertices = std::move(vertices);
  mesh.indices = std::move(indices);
  mesh.attributes = std::move(attributes);
  // Must follow the three moves above, because the table is built from the sorted ids and the
  // renumbered indices.
  BuildAttributeTable(mesh);
  // The remaps are handed over last because moving them empties the lists the steps above depend
  // on.
  if (faceRemap) *faceRemap = std::move(order);
  if (vertexRemap) *vertexRemap = std::move(oldVertexOf);
  if (adjacency) *adjacency = std::move(newAdjacency);
}

}  // namespace platform::gfx
