/*
 * Holds the area as a GEOS geometry and cuts lines and polygons by intersecting them with it.
 * Shapes go to GEOS without Z; what comes back is sorted into paths or polygons, and ZFromSource
 * then gives the vertices their Z from the record's own. Each area owns one GEOS context, used by
 * its const methods too, which also keeps the text of the last failure. The tests for boxes and
 * points answer from the bounds where they can and turn to the prepared geometry otherwise.
 */
#include "convert/clip/ClipArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

#include "convert/ConversionError.h"
#include "convert/clip/RingArea.h"

namespace dravik {

// The order of the members matters: they are destroyed from the last to the first, so the prepared
// form goes before the area it was made from, and both before their context. The struct lives on
// the heap because the geometries and GEOS keep the context's address, which must stay put when a
// ClipArea is moved.
struct ClipArea::Geos {
  GeosContext context;
  GeosGeometry area;
  std::unique_ptr<GeosPrepared> prepared;
  bool rectangle = false;
};

namespace {

// The path is left empty, since nothing here knows the file; RecordCut::Cut looks for that and
// puts in its own.
[[noreturn]] void ThrowGeosFailure(const GeosContext& context, const char* what) {
  throw EConversionError(
      std::string("図形を切り取れません（") + what + "）: " + context.LastError(), std::string());
}

// Takes ownership at once, so that a later exception releases the geometry. GEOS answers null on
// failure and has by then handed its message to the context.
GeosGeometry Checked(const GeosContext& context, GEOSGeometry* geometry, const char* what) {
  if (geometry == nullptr) ThrowGeosFailure(context, what);
  return GeosGeometry(context, geometry);
}

// The sequence is returned bare because the GEOS constructor it is passed to takes it over.
GEOSCoordSequence* Sequence(const GeosContext& context, const ClipPath& path, bool withZ) {
  std::vector<double> numbers;
  // The numbers lie vertex after vertex: two vertices take 4 numbers flat, 6 with Z.
  numbers.reserve(path.size() * (withZ ? 3 : 2));
  for (const ClipVertex& v : path) {
    numbers.push_back(v.x);
    numbers.push_back(v.y);
    if (withZ) numbers.push_back(v.z);
  }
  GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(
      context.Get(), numbers.data(), static_cast<unsigned>(path.size()), withZ ? 1 : 0, 0);
  if (sequence == nullptr) ThrowGeosFailure(context, "座標列");
  return sequence;
}

ClipPath PathOf(const GeosContext& context, const GEOSGeometry* geometry) {
  // Still owned by the geometry, so it is not destroyed here.
  const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context.Get(), geometry);
  unsigned size = 0;
  if (sequence == nullptr || GEOSCoordSeq_getSize_r(context.Get(), sequence, &size) == 0) {
    ThrowGeosFailure(context, "座標列");
  }
  // Three numbers a vertex, as the copy below asks for Z: vertex 2 has its X at 6 and its Y at 7.
  // The third is passed over and Z set to 0, for ZFromSource to fill in.
  std::vector<double> numbers(std::size_t{size} * 3);
  if (size > 0 && GEOSCoordSeq_copyToBuffer_r(context.Get(), sequence, numbers.data(), 1, 0) == 0) {
    ThrowGeosFailure(context, "座標列");
  }
  ClipPath path(size);
  for (unsigned i = 0; i < size; ++i) path[i] = {numbers[3 * i], numbers[3 * i + 1], 0.0};
  return path;
}

GeosGeometry Ring(const GeosContext& context, const ClipPath& ring, bool withZ) {
  return Checked(context,
                 GEOSGeom_createLinearRing_r(context.Get(), Sequence(context, ring, withZ)), "環");
}

// A ring too short to enclose anything, or all on one line, is no ring at
// all. One that crosses itself may enclose something whatever its signed
// area (a bow tie's halves cancel): GEOS makes it valid.
bool EnclosesSomething(const ClipPath& ring) {
  // The smallest closed ring is a triangle: three corners and the first again.
  if (ring.size() < 4) return false;
  const ClipVertex& a = ring.front();
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    const ClipVertex& b = ring[i];
    const ClipVertex& c = ring[i + 1];
    // The cross product of a-b and a-c, written as a comparison: it is zero when the three are on
    // one line. From (0, 0), the points (1, 1) and (2, 2) give 2 and 2, so the search goes on; (1,
    // 1) and (2, 3) give 3 and 2, so there is room.
    if ((b.x - a.x) * (c.y - a.y) != (b.y - a.y) * (c.x - a.x)) return true;
  }
  return false;
}

// A ring as GEOS takes it: its last vertex repeats its first.
ClipPath Closed(ClipPath ring) {
  // Only X and Y are compared: a ring whose ends differ in Z alone counts as closed. An empty ring
  // stays empty and is dropped by EnclosesSomething.
  if (!ring.empty() && !(ring.front().x == ring.back().x && ring.front().y == ring.back().y)) {
    ring.push_back(ring.front());
  }
  return ring;
}

// The rings of a record as GEOS polygons: each hole goes into the smallest
// outer ring that covers it; a hole that none covers counts as an outer ring
// (writers that ignore the orientation make them). The result is made valid,
// since a record's rings may touch or cross where GEOS's overlay would fail.
GeosGeometry PolygonsOf(const GeosContext& context, const std::vector<ClipPath>& givenRings,
                        bool withZ) {
  // Sorted by the sign of the area: negative is clockwise, an outer ring. A bow tie whose halves
  // cancel to 0 lands among the holes and becomes an outer ring if none covers it.
  std::vector<ClipPath> outers;
  std::vector<ClipPath> holes;
  for (const ClipPath& given : givenRings) {
    ClipPath ring = Closed(given);
    if (!EnclosesSomething(ring)) continue;
    (SignedArea2(ring) < 0 ? outers : holes).push_back(std::move(ring));
  }
  // Outer rings without their holes, for the covering test alone; the final polygons are built
  // further down, once each hole has its place. `outers`, `shells` and `holesOf` share their
  // indices and must grow together.
  std::vector<GeosGeometry> shells;
  for (const ClipPath& outer : outers) {
    shells.push_back(Checked(
        context,
        GEOSGeom_createPolygon_r(context.Get(), Ring(context, outer, withZ).Release(), nullptr, 0),
        "多角形"));
  }
  std::vector<std::vector<GeosGeometry>> holesOf(outers.size());
  for (ClipPath& hole : holes) {
    const GeosGeometry holeArea = Checked(
        context,
        GEOSGeom_createPolygon_r(context.Get(), Ring(context, hole, withZ).Release(), nullptr, 0),
        "多角形");
    // Stays at the size of `outers` when no ring covers the hole.
    std::size_t best = outers.size();
    double bestArea = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outers.size(); ++i) {
      // Twice the area, which is enough to compare by. A hole inside shells of 100 and 25 sees 200
      // and 50 and goes into the second, so a lake on an island is cut from the island.
      const double area = -SignedArea2(outers[i]);
      // The area is compared first to spare GEOS calls. GEOS answers 2 when the test itself fails,
      // which counts as not covering.
      if (area < bestArea && GEOSCovers_r(context.Get(), shells[i].Get(), holeArea.Get()) == 1) {
        best = i;
        bestArea = area;
      }
    }
    if (best == outers.size()) {
      // Turned clockwise like the other outer rings, so that the negated area above comes out
      // positive for it too. Holes later in the list may be placed in it; those already placed
      // stay where they are.
      std::reverse(hole.begin(), hole.end());
      outers.push_back(std::move(hole));
      holesOf.emplace_back();
      shells.push_back(
          Checked(context,
                  GEOSGeom_createPolygon_r(
                      context.Get(), Ring(context, outers.back(), withZ).Release(), nullptr, 0),
                  "多角形"));
    } else {
      holesOf[best].push_back(Ring(context, hole, withZ));
    }
  }
  std::vector<GEOSGeometry*> polygons;
  for (std::size_t i = 0; i < outers.size(); ++i) {
    std::vector<GEOSGeometry*> holeRings;
    // GEOS takes the hole rings over with the polygon, so their handles must let go of them first.
    for (GeosGeometry& ring : holesOf[i]) holeRings.push_back(ring.Release());
    polygons.push_back(
        GEOSGeom_createPolygon_r(context.Get(), Ring(context, outers[i], withZ).Release(),
                                 holeRings.data(), static_cast<unsigned>(holeRings.size())));
    if (polygons.back() == nullptr) {
      // The polygons made so far belong to no handle yet. The failed one is the null at the end.
      for (GEOSGeometry* made : polygons) {
        if (made != nullptr) GEOSGeom_destroy_r(context.Get(), made);
      }
      ThrowGeosFailure(context, "多角形");
    }
  }
  // From here the collection owns the polygons. Without any ring it is an empty multipolygon,
  // which is valid.
  const GeosGeometry collection =
      Checked(context,
              GEOSGeom_createCollection_r(context.Get(), GEOS_MULTIPOLYGON, polygons.data(),
                                          static_cast<unsigned>(polygons.size())),
              "多角形");
  if (GEOSisValid_r(context.Get(), collection.Get()) == 1) {
    return Checked(context, GEOSGeom_clone_r(context.Get(), collection.Get()), "多角形");
  }
  // The repair may yield a collection with lines in it as well as polygons; CollectPolygons passes
  // over those.
  return Checked(context, GEOSMakeValid_r(context.Get(), collection.Get()), "多角形");
}

// Gives each vertex of `piece` its Z from `source`, the path it was cut
// from: a vertex of the source keeps the source's Z; one made on the
// boundary takes it along the source segment it lies on. `closed`: the
// source is a ring.
class ZFromSource {
 public:
  // `ends`: where each path of `source` ends, the last at its size: no
  // segment joins one path to the next.
  ZFromSource(const ClipPath& source, const std::vector<std::size_t>& ends)
      : source_(source), segment_(source.empty() ? 0 : source.size() - 1, true) {
    // The first vertex at a place wins, as emplace leaves an existing entry alone: a closed ring's
    // place of closure stands for its first vertex.
    for (std::size_t i = 0; i < source.size(); ++i) {
      index_.emplace(Key(source[i].x, source[i].y), i);
    }
    for (const std::size_t end : ends) {
      // Segment s joins vertices s and s + 1. Rings of 4 and 5 vertices end at 4 and 9: segment 3,
      // from the first ring to the second, is switched off, and 9 has no segment to switch off.
      if (end > 0 && end - 1 < segment_.size()) segment_[end - 1] = false;
    }
  }

  // Works in two passes, because placing a new vertex looks at the neighbours on both sides, which
  // must have been looked up by then. A source vertex is known by exactly equal X and Y.
  void Apply(ClipPath& piece) const {
    std::vector<std::size_t> at(piece.size(), kNone);
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const auto found = index_.find(Key(piece[i].x, piece[i].y));
      if (found != index_.end()) {
        at[i] = found->second;
        piece[i].z = source_[found->second].z;
      }
    }
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (at[i] != kNone) continue;
      std::size_t segment = kNone;
      // A new vertex next to source vertex k most likely lies on the segment leaving k, or on the
      // one arriving when k comes after it. Both are only guesses, as GEOS may turn a ring round,
      // so the distance is tested before either is taken.
      if (i > 0 && at[i - 1] != kNone && IsSegment(at[i - 1]) && OnSegment(piece[i], at[i - 1])) {
        segment = at[i - 1];
      } else if (i + 1 < piece.size() && at[i + 1] != kNone && at[i + 1] > 0 &&
                 IsSegment(at[i + 1] - 1) && OnSegment(piece[i], at[i + 1] - 1)) {
        segment = at[i + 1] - 1;
      } else {
        // Goes through the whole source, hence the last resort.
        segment = Nearest(piece[i]);
      }
      // Without any segment in the source the Z stays 0.
      if (segment != kNone) piece[i].z = Interpolated(piece[i], segment);
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct KeyHash {
    std::size_t operator()(const std::pair<double, double>& key) const {
      // The factor keeps (x, y) and (y, x) from sharing a hash as a rule.
      return std::hash<double>()(key.first) * 31 + std::hash<double>()(key.second);
    }
  };
  static std::pair<double, double> Key(double x, double y) {
    // -0 and 0 are one place.
    return {x == 0 ? 0.0 : x, y == 0 ? 0.0 : y};
  }

  // Also false for kNone and for the source's last vertex, which are both out of range.
  bool IsSegment(std::size_t s) const { return s < segment_.size() && segment_[s]; }

  // The square of the distance from `v` to segment `s` and where along it.
  std::pair<double, double> DistanceAlong(const ClipVertex& v, std::size_t s) const {
    const ClipVertex& a = source_[s];
    const ClipVertex& b = source_[s + 1];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // From (0, 0) to (10, 0), the point (4, 3) gives t = 40 / 100 = 0.4 and a squared distance of
    // 9. A segment of no length would divide by zero, so it counts as its first vertex.
    double t = length2 > 0 ? ((v.x - a.x) * dx + (v.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - v.x;
    const double ey = a.y + t * dy - v.y;
    return {ex * ex + ey * ey, t};
  }
  bool OnSegment(const ClipVertex& v, std::size_t s) const {
    const ClipVertex& a = source_[s];
    const ClipVertex& b = source_[s + 1];
    // A computed crossing is rounded and seldom lies exactly on its segment. The slack grows with
    // the coordinates, as rounding does: at 500000 it is 0.0005. It is squared below because
    // DistanceAlong gives a square.
    const double scale = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y),
                                   std::abs(b.x - a.x) + std::abs(b.y - a.y)});
    const double tolerance = scale * 1e-9;
    return DistanceAlong(v, s).first <= tolerance * tolerance;
  }
  std::size_t Nearest(const ClipVertex& v) const {
    std::size_t best = kNone;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s < segment_.size(); ++s) {
      if (!segment_[s]) continue;
      const double d = DistanceAlong(v, s).first;
      if (d < bestDistance) {
        bestDistance = d;
        best = s;
      }
    }
    return best;
  }
  double Interpolated(const ClipVertex& v, std::size_t s) const {
    const double t = DistanceAlong(v, s).second;
    // From Z 10 to Z 20, t = 0.4 gives 14.
    return source_[s].z + t * (source_[s + 1].z - source_[s].z);
  }

  // A reference: the path must outlive this object, as it does in CutLine and CutPolygon.
  const ClipPath& source_;
  std::vector<bool> segment_;  // whether vertex s and s + 1 make a segment
  std::unordered_map<std::pair<double, double>, std::size_t, KeyHash> index_;
};

void CollectLines(const GeosContext& context, const GEOSGeometry* geometry,
                  std::vector<ClipPath>& pieces) {
  // Collections are walked to their depth. Points, left where a line just touches the area, match
  // no branch and drop out.
  const int type = GEOSGeomTypeId_r(context.Get(), geometry);
  if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    ClipPath path = PathOf(context, geometry);
    if (path.size() >= 2) pieces.push_back(std::move(path));
  } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
    const int count = GEOSGetNumGeometries_r(context.Get(), geometry);
    for (int i = 0; i < count; ++i) {
      CollectLines(context, GEOSGetGeometryN_r(context.Get(), geometry, i), pieces);
    }
  }
}

void CollectPolygons(const GeosContext& context, const GEOSGeometry* geometry,
                     std::vector<ClipPolygon>& polygons) {
  // Lines and points, left where a polygon only touches the area, are passed over.
  const int type = GEOSGeomTypeId_r(context.Get(), geometry);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(context.Get(), geometry) == 1) return;
    ClipPolygon polygon;
    // The outer ring must come first: RecordCut::CutPolygons tells it from the holes by its
    // position.
    polygon.rings.push_back(PathOf(context, GEOSGetExteriorRing_r(context.Get(), geometry)));
    const int holes = GEOSGetNumInteriorRings_r(context.Get(), geometry);
    for (int i = 0; i < holes; ++i) {
      polygon.rings.push_back(PathOf(context, GEOSGetInteriorRingN_r(context.Get(), geometry, i)));
    }
    polygons.push_back(std::move(polygon));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int count = GEOSGetNumGeometries_r(context.Get(), geometry);
    for (int i = 0; i < count; ++i) {
      CollectPolygons(context, GEOSGetGeometryN_r(context.Get(), geometry, i), polygons);
    }
  }
}

Box BoundsOf(const GeosContext& context, const GEOSGeometry* geometry) {
  Box box{};
  // GEOS answers 0 for an empty geometry too, so UnionOf rules that out before it calls this.
  if (GEOSGeom_getXMin_r(context.Get(), geometry, &box.minX) == 0 ||
      GEOSGeom_getYMin_r(context.Get(), geometry, &box.minY) == 0 ||
      GEOSGeom_getXMax_r(context.Get(), geometry, &box.maxX) == 0 ||
      GEOSGeom_getYMax_r(context.Get(), geometry, &box.maxY) == 0) {
    ThrowGeosFailure(context, "範囲");
  }
  return box;
}

}  // namespace

ClipArea::ClipArea(std::unique_ptr<Geos> geos, const Box& bounds)
    : geos_(std::move(geos)), bounds_(bounds) {
  // Made through the member, since the parameter has been moved from by now.
  geos_->prepared = std::make_unique<GeosPrepared>(geos_->context, geos_->area);
}
// Defined here because destroying a Geos needs its full definition, which the header does not
// have.
ClipArea::ClipArea(ClipArea&&) noexcept = default;
ClipArea& ClipArea::operator=(ClipArea&&) noexcept = default;
ClipArea::~ClipArea() = default;

ClipArea ClipArea::Rectangle(const Box& box, const std::string& source) {
  if (!(std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
        std::isfinite(box.maxY) && box.minX < box.maxX && box.minY < box.maxY)) {
    throw EConversionError("切り取る範囲は XMIN < XMAX、YMIN < YMAX の有限の数でなければなりません",
                           source);
  }
  auto geos = std::make_unique<Geos>();
  geos->area = Checked(
      geos->context,
      GEOSGeom_createRectangle_r(geos->context.Get(), box.minX, box.minY, box.maxX, box.maxY),
      "範囲");
  // Lets Covers and Holds answer from the bounds, which here are the area itself.
  geos->rectangle = true;
  return ClipArea(std::move(geos), box);
}

ClipArea ClipArea::UnionOf(const std::vector<std::vector<ClipPath>>& polygons,
                           const std::string& source) {
  auto geos = std::make_unique<Geos>();
  const GeosContext& context = geos->context;
  // Bare pointers, as GEOS wants an array of them. Until the collection takes them over, a failure
  // in a later record has to destroy the earlier ones by hand.
  std::vector<GEOSGeometry*> parts;
  try {
    for (const std::vector<ClipPath>& rings : polygons) {
      parts.push_back(PolygonsOf(context, rings, false).Release());
    }
  } catch (...) {
    for (GEOSGeometry* part : parts) GEOSGeom_destroy_r(context.Get(), part);
    throw;
  }
  const GeosGeometry all =
      Checked(context,
              GEOSGeom_createCollection_r(context.Get(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                          static_cast<unsigned>(parts.size())),
              "範囲");
  // Overlapping polygons melt into one, so the result holds no place twice.
  geos->area = Checked(context, GEOSUnaryUnion_r(context.Get(), all.Get()), "範囲");
  double area = 0;
  if (GEOSisEmpty_r(context.Get(), geos->area.Get()) == 1 ||
      GEOSArea_r(context.Get(), geos->area.Get(), &area) == 0 || !(area > 0)) {
    throw EConversionError("切り取る範囲に面積のある多角形がありません", source);
  }
  // Taken in a statement of its own: as an argument beside the move it might be read after `geos`
  // has gone null.
  const Box bounds = BoundsOf(context, geos->area.Get());
  return ClipArea(std::move(geos), bounds);
}

bool ClipArea::Covers(const Box& box) const {
  const bool withinBounds = box.minX >= bounds_.minX && box.maxX <= bounds_.maxX &&
                            box.minY >= bounds_.minY && box.maxY <= bounds_.maxY;
  if (!withinBounds || geos_->rectangle) return withinBounds;
  // A box without room is no rectangle to GEOS; its record is cut instead.
  if (!(box.minX < box.maxX && box.minY < box.maxY)) return false;
  const GeosContext& context = geos_->context;
  const GeosGeometry rectangle = Checked(
      context, GEOSGeom_createRectangle_r(context.Get(), box.minX, box.minY, box.maxX, box.maxY),
      "範囲");
  // A failed test gives 2 and reads as not covered; the record is then cut, which gives the exact
  // answer.
  return GEOSPreparedCovers_r(context.Get(), geos_->prepared->Get(), rectangle.Get()) == 1;
}

bool ClipArea::Holds(double x, double y) const {
  if (x < bounds_.minX || x > bounds_.maxX || y < bounds_.minY || y > bounds_.maxY) return false;
  if (geos_->rectangle) return true;
  const GeosContext& context = geos_->context;
  const GeosGeometry point =
      Checked(context, GEOSGeom_createPointFromXY_r(context.Get(), x, y), "点");
  // Intersects rather than contains, because a point on the boundary has to count.
  return GEOSPreparedIntersects_r(context.Get(), geos_->prepared->Get(), point.Get()) == 1;
}

std::vector<ClipPath> ClipArea::CutLine(const ClipPath& vertices, bool withZ) const {
  std::vector<ClipPath> pieces;
  if (vertices.size() < 2) return pieces;
  const GeosContext& context = geos_->context;
  const GeosGeometry line =
      Checked(context,
              GEOSGeom_createLineString_r(context.Get(), Sequence(context, vertices, false)), "線");
  // True when the line stays clear of the boundary as well, so it can be returned as it is,
  // without an intersection. In other cases, a failed test included, the intersection decides.
  if (GEOSPreparedContainsProperly_r(context.Get(), geos_->prepared->Get(), line.Get()) == 1) {
    pieces.push_back(vertices);
    if (!withZ) {
      for (ClipVertex& v : pieces.back()) v.z = 0;
    }
    return pieces;
  }
  const GeosGeometry inside =
      Checked(context, GEOSIntersection_r(context.Get(), geos_->area.Get(), line.Get()), "線");
  CollectLines(context, inside.Get(), pieces);
  if (withZ) {
    // One path, so its single end switches no segment off.
    const ZFromSource z(vertices, {vertices.size()});
    for (ClipPath& piece : pieces) z.Apply(piece);
  }
  return pieces;
}

std::vector<ClipPolygon> ClipArea::CutPolygon(const std::vector<ClipPath>& rings,
                                              bool withZ) const {
  std::vector<ClipPolygon> polygons;
  const GeosContext& context = geos_->context;
  // Built flat; the Z is put back below from the rings as they were given.
  const GeosGeometry shape = PolygonsOf(context, rings, false);
  const GeosGeometry inside =
      Checked(context, GEOSIntersection_r(context.Get(), geos_->area.Get(), shape.Get()), "多角形");
  CollectPolygons(context, inside.Get(), polygons);
  if (withZ) {
    // Each ring made takes its Z from the record's rings, all of them: a cut
    // ring may join stretches of several.
    ClipPath all;
    std::vector<std::size_t> ends;
    for (const ClipPath& ring : rings) {
      all.insert(all.end(), ring.begin(), ring.end());
      ends.push_back(all.size());
    }
    const ZFromSource z(all, ends);
    for (ClipPolygon& polygon : polygons) {
      for (ClipPath& ring : polygon.rings) z.Apply(ring);
    }
  }
  return polygons;
}

}  // namespace dravik
