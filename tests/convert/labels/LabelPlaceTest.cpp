// Label places: the interior point of polygons of every kind, checked
// against a brute-force search for the farthest point from the edges, and
// the place and angle of a line's label.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/labels/LabelPlace.h"

namespace dravik {
namespace {

struct Pt {
  double x;
  double y;
};
using Ring = std::vector<Pt>;

// A record's vertices and part starts, as the shapefile holds them.
struct Record {
  std::vector<double> x, y, z;
  std::vector<int> starts;
  explicit Record(const std::vector<Ring>& parts) {
    for (const Ring& part : parts) {
      starts.push_back(static_cast<int>(x.size()));
      for (const Pt& p : part) {
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(0);
      }
    }
  }
  ShapeRecord Shape() const {
    return {static_cast<std::int32_t>(x.size()),
            static_cast<std::int32_t>(starts.size()),
            starts.data(),
            x.data(),
            y.data(),
            z.data()};
  }
};

Ring Closed(Ring ring) {
  ring.push_back(ring.front());
  return ring;
}

// Independent of the code under test: every edge, every ring.
double SignedDistance(const std::vector<Ring>& rings, double px, double py) {
  double best = std::numeric_limits<double>::infinity();
  bool inside = false;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Pt a = ring[j], b = ring[i];
      if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
      const double dx = b.x - a.x, dy = b.y - a.y;
      double t = dx == 0 && dy == 0 ? 0 : ((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy);
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(px - a.x - t * dx, py - a.y - t * dy));
    }
  }
  return inside ? best : -best;
}

// The farthest inside point on a fine grid over the rings' box.
double BestDistance(const std::vector<Ring>& rings) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Ring& ring : rings) {
    for (const Pt& p : ring) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  double best = -1e300;
  // About twenty million distances at most.
  std::size_t edges = 0;
  for (const Ring& ring : rings) edges += ring.size();
  const int kSteps = std::min(400, static_cast<int>(std::sqrt(2e7 / static_cast<double>(edges))));
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      best = std::max(best, SignedDistance(rings, minX + (maxX - minX) * i / kSteps,
                                           minY + (maxY - minY) * j / kSteps));
    }
  }
  return best;
}

Ring Circle(double cx, double cy, double r, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;  // clockwise, as outer rings are
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

struct PolygonCase {
  std::string name;
  std::vector<Ring> parts;     // as the record holds them
  std::vector<Ring> labelled;  // the largest part and its holes
  double size;                 // the larger side of the labelled part's box
};

TEST(LabelPlaceTest, PolygonLabelIsInsideItsLargestPartAndWithinOnePercentOfTheBest) {
  const Ring square = Closed({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  // A U open at the top: its box's middle is outside, in the gap.
  const Ring u =
      Closed({{0, 0}, {0, 100}, {30, 100}, {30, 30}, {70, 30}, {70, 100}, {100, 100}, {100, 0}});
  const Ring hole = Closed({{30, 30}, {70, 30}, {70, 70}, {30, 70}});
  // Far too thin for any text: 1000 long, 2 high, at far coordinates.
  const Ring thin =
      Closed({{500000, 4000000}, {500000, 4000002}, {501000, 4000002}, {501000, 4000000}});
  const Ring small = Closed({{200, 0}, {200, 10}, {210, 10}, {210, 0}});
  const Ring big = Closed(Circle(500, 500, 300, 10000));
  const std::vector<PolygonCase> cases = {
      {"convex", {square}, {square}, 100},
      {"concave U", {u}, {u}, 100},
      {"ring with a hole", {square, hole}, {square, hole}, 100},
      {"too thin for its text", {thin}, {thin}, 1000},
      {"multipart: the larger part", {small, u}, {u}, 100},
      {"ten thousand vertices", {big}, {big}, 600},
  };
  LabelPlacer placer;
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Record record(c.parts);
    const LabelPlace place = placer.InPolygon(record.Shape());
    const double distance = SignedDistance(c.labelled, place.x, place.y);
    EXPECT_GT(distance, 0) << place.x << ", " << place.y;
    EXPECT_GE(distance, BestDistance(c.labelled) - 0.01 * c.size);
    EXPECT_EQ(place.angle, 0);
  }
}

// A ring of `n` vertices about (cx, cy), its radius `r` waving by `wave`
// of itself 40 times round: concave all along its edge.
Ring Wavy(double cx, double cy, double r, double wave, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;
    const double radius = r * (1 + wave * std::sin(40 * a));
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return Closed(ring);
}

Ring Scaled(Ring ring, double factor) {
  for (Pt& p : ring) p = {p.x * factor, p.y * factor};
  return ring;
}

// Parts whose squares overflow or whose box is a thousand million times
// longer than high: the place is the one the same part gets at ordinary
// coordinates, scaled (2^600 scales exactly), or inside the part.
TEST(LabelPlaceTest, PolygonLabelOfExtremePartsIsFoundInsideThem) {
  const Ring u =
      Closed({{0, 0}, {0, 100}, {30, 100}, {30, 30}, {70, 30}, {70, 100}, {100, 100}, {100, 0}});
  const double far = std::ldexp(1.0, 600);  // about 4e180
  LabelPlacer placer;
  const LabelPlace ordinary = placer.InPolygon(Record({u}).Shape());
  const LabelPlace scaled = placer.InPolygon(Record({Scaled(u, far)}).Shape());
  EXPECT_EQ(scaled.x, ordinary.x * far);
  EXPECT_EQ(scaled.y, ordinary.y * far);

  struct InsideCase {
    std::string name;
    Ring ring;
    double checkScale;  // brings the check's own arithmetic within range
  };
  const double top = 1.5e308;  // a box wider than a double holds
  Ring wavySliver = Scaled(Wavy(0, 0, 1, 0.1, 1000), 1000);
  for (Pt& p : wavySliver) p.y *= 1e-12;
  const std::vector<InsideCase> cases = {
      {"across all doubles", Closed({{-top, -top}, {-top, top}, {top, top}, {top, -top}}), 1e-300},
      {"1000 x 1e-8", Closed({{0, 0}, {0, 1e-8}, {1000, 1e-8}, {1000, 0}}), 1},
      {"1000 x 1e-9, far",
       Closed({{5e5, 4e6}, {5e5, 4e6 + 1e-9}, {501000, 4e6 + 1e-9}, {501000, 4e6}}), 1},
      {"wavy, 2000 x 2e-9", wavySliver, 1},
  };
  for (const InsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelPlace place = placer.InPolygon(Record({c.ring}).Shape());
    ASSERT_TRUE(std::isfinite(place.x) && std::isfinite(place.y));
    EXPECT_GT(SignedDistance({Scaled(c.ring, c.checkScale)}, place.x * c.checkScale,
                             place.y * c.checkScale),
              0)
        << place.x << ", " << place.y;
  }
}

// Many holes in a part of many vertices, and parts beside it: the label
// keeps clear of every hole and stays in the largest part.
TEST(LabelPlaceTest, PolygonLabelKeepsClearOfManyHoles) {
  const Ring outer = Closed(Circle(0, 0, 1000, 20000));
  std::vector<Ring> parts = {outer};
  std::vector<Ring> labelled = {outer};
  for (int i = -6; i <= 6; ++i) {
    for (int j = -6; j <= 6; ++j) {
      const Ring hole = Closed(Circle(i * 120.0, j * 120.0, 40, 16));
      if (std::hypot(i, j) * 120 < 900) {
        parts.push_back(hole);
        labelled.push_back(hole);
      }
    }
  }
  parts.push_back(Closed(Circle(3000, 0, 100, 16)));  // beside it, no hole of it
  LabelPlacer placer;
  const LabelPlace place = placer.InPolygon(Record(parts).Shape());
  const double distance = SignedDistance(labelled, place.x, place.y);
  EXPECT_GT(distance, 0) << place.x << ", " << place.y;
  EXPECT_GE(distance, BestDistance(labelled) - 0.01 * 2000);
}

// A stop asked for before or during a search ends it at once.
TEST(LabelPlaceTest, PolygonLabelSearchEndsWhenStopped) {
  const Record big({Closed(Circle(0, 0, 1000, 1 << 20))});
  std::atomic<bool> stop{true};
  LabelPlacer placer(&stop);
  EXPECT_THROW(placer.InPolygon(big.Shape()), EConversionCancelled);
  stop = false;
  const std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  // A search runs until the stop comes, however long it takes.
  EXPECT_THROW(for (;;) placer.InPolygon(big.Shape()), EConversionCancelled);
}

TEST(LabelPlaceTest, PolygonWithBrokenPartStartsStillGetsAPlace) {
  Record record({Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}})});
  record.starts = {3, -5, 99};
  const LabelPlace place = LabelPlacer().InPolygon(record.Shape());
  EXPECT_TRUE(std::isfinite(place.x) && std::isfinite(place.y));
}

struct LineCase {
  std::string name;
  std::vector<Ring> parts;
  Pt middle;
  double angle;
};

TEST(LabelPlaceTest, LineLabelIsAtTheMiddleOfTheLongestPartAndUpright) {
  const std::vector<LineCase> cases = {
      {"left to right", {{{0, 0}, {10, 0}}}, {5, 0}, 0},
      {"right to left", {{{10, 0}, {0, 0}}}, {5, 0}, 0},
      {"right to left, falling", {{{10, 10}, {0, 0}}}, {5, 5}, 45},
      {"right to left, rising", {{{10, 0}, {0, 10}}}, {5, 5}, -45},
      {"downwards", {{{0, 10}, {0, 0}}}, {0, 5}, 90},
      {"bent: middle along the length", {{{0, 0}, {2, 0}, {2, 10}}}, {2, 4}, 90},
      {"multipart: the longer part", {{{0, 0}, {1, 0}}, {{100, 0}, {100, 20}}}, {100, 10}, 90},
      {"one place", {{{3, 4}, {3, 4}}}, {3, 4}, 0},
      // Lengths beyond the largest double.
      {"across the largest doubles", {{{-1.7e308, 0}, {1.7e308, 0}}}, {0, 0}, 0},
      {"diagonal across them", {{{1.7e308, 1.7e308}, {-1.7e308, -1.7e308}}}, {0, 0}, 45},
      {"longer than the largest double", {{{-1e308, 0}, {1e308, 0}, {-1e308, 0}}}, {1e308, 0}, 0},
  };
  const LabelPlacer placer;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Record record(c.parts);
    const LabelPlace place = placer.AlongLine(record.Shape());
    EXPECT_NEAR(place.x, c.middle.x, 1e-9);
    EXPECT_NEAR(place.y, c.middle.y, 1e-9);
    EXPECT_NEAR(place.angle, c.angle, 1e-9);
    EXPECT_GT(place.angle, -90);
    EXPECT_LE(place.angle, 90);
  }
}

// The label's Z: a line's at the label's place along the segment, a
// polygon's the mean of its largest part's; 0 without a Z.
TEST(LabelPlaceTest, LabelTakesTheZOfWhatItLabels) {
  Record line({{{0, 0}, {100, 0}}});
  line.z = {10, 30};
  EXPECT_NEAR(LabelPlacer().AlongLine(line.Shape()).z, 20, 1e-9);
  Record polygon({Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}})});
  polygon.z = {5, 5, 5, 5, 5};
  LabelPlacer placer;
  EXPECT_NEAR(placer.InPolygon(polygon.Shape()).z, 5, 1e-9);
  polygon.z.assign(5, 1.7e308);  // a sum beyond the largest double
  EXPECT_NEAR(placer.InPolygon(polygon.Shape()).z, 1.7e308, 1e296);
  ShapeRecord flat = line.Shape();
  flat.z = nullptr;
  EXPECT_EQ(LabelPlacer().AlongLine(flat).z, 0);
}

}  // namespace
}  // namespace dravik
