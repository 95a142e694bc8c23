/*
 * Reads a run's trace line by line and checks it against a small state machine: the seed point, a
 * launch, then steps, each followed by five trail plots or, after an escape, by five wiping plots
 * and a new launch. A line is parsed, its pixel checked against its coordinates and the totals
 * updated before the handler for the expected state judges it and moves the state on. Faults are
 * noted and reading continues, so the totals describe a proper walk only when there are none.
 */
#include "tests/record/trace_model.h"

#include <array>
#include <bit>
#include <cmath>
#include <sstream>

namespace morvane::record::testing {
namespace {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Record {
  int line = 0;
  Point p;
  int colour = 0;
  int column = 0;
  int row = 0;
};

// Both coordinates of a trail slot not yet filled. Such slots are plotted too, far off the screen:
// (399 + 99) * 639 / 318 = 1000.7 gives column 1001, and -299 * 349 / 199 = -524.4 gives row -524.
constexpr float kUntouched = 399.0f;

bool ParseHex(const std::string& text, std::uint32_t& out) {
  if (text.size() != 8) return false;
  out = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    out = out << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

bool ParseLine(const std::string& text, Record& r) {
  std::istringstream in(text);
  std::string x;
  std::string y;
  if (!(in >> r.line >> x >> y >> r.colour >> r.column >> r.row)) return false;
  std::string rest;
  if (in >> rest) return false;
  std::uint32_t xb = 0;
  std::uint32_t yb = 0;
  if (!ParseHex(x, xb) || !ParseHex(y, yb)) return false;
  r.p = Point{std::bit_cast<float>(xb), std::bit_cast<float>(yb)};
  // Single spaces, nothing else: the canonical form of what was read.
  std::ostringstream canonical;
  canonical << r.line << ' ' << x << ' ' << y << ' ' << r.colour << ' ' << r.column << ' ' << r.row;
  return canonical.str() == text;
}

// The square of a 24-bit float needs at most 48 bits, so each product is exact even where long
// double has 53; only the sum can round.
long double SquaredRadius(Point p) {
  const long double x = p.x;
  const long double y = p.y;
  return x * x + y * y;
}

struct Move {
  int dx = 0;
  int dy = 0;
};

// Which of the eight unit moves, each coordinate rounded to binary32, leads from `from` to `to`.
bool FindUnitStep(Point from, Point to, Move& move) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      // Added in the wider type and rounded once to float. The match is exact, so a position one
      // unit in the last place away is no step.
      const auto x = static_cast<float>(static_cast<long double>(from.x) + dx);
      const auto y = static_cast<float>(static_cast<long double>(from.y) + dy);
      if (x == to.x && y == to.y) {
        move = Move{dx, dy};
        return true;
      }
    }
  }
  return false;
}

// East first, anticlockwise.
std::size_t MoveIndex(Move m) {
  // The index into TraceSummary::moves, which the statistics test pairs with its names from "east"
  // to "south-east". y grows upwards, so {0, 1} is north.
  constexpr std::array<Move, 8> kOrder = {
      {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    if (kOrder[i].dx == m.dx && kOrder[i].dy == m.dy) return i;
  }
  return 0;
}

// The window (-99, 100)-(219, -99) on 640 x 350: within half a pixel of the exact mapping.
bool MapsNear(const Record& r) {
  if (r.p == Point{kUntouched, kUntouched}) return r.column == 1001 && r.row == -524;
  // The origin gives 99 * 639 / 318 = 198.9 and 100 * 349 / 199 = 175.4, hence the seed's pixel
  // 199, 175. The slack of 1e-9 below lets an exact half round either way.
  const double column = (static_cast<double>(r.p.x) + 99.0) * 639.0 / 318.0;
  const double row = (100.0 - static_cast<double>(r.p.y)) * 349.0 / 199.0;
  return std::fabs(r.column - column) <= 0.5 + 1e-9 && std::fabs(r.row - row) <= 0.5 + 1e-9;
}

class Checker {
 public:
  explicit Checker(TraceSummary& s) : s_(s) {}

  void Check(std::istream& in) {
    std::string text;
    while (std::getline(in, text)) {
      ++s_.lines;
      Record r;
      if (!ParseLine(text, r)) {
        Fault("not LINE XBITS YBITS COLOUR COLUMN ROW: '" + text + "'");
        // The line is counted but the state stays, so the next line is judged as the plot this one
        // should have been.
        continue;
      }
      if (!MapsNear(r)) Fault("pixel does not match the window mapping");
      const bool drawn = r.column >= 0 && r.column < 640 && r.row >= 0 && r.row < 350;
      if (drawn) ++s_.drawn;
      if (drawn && expect_ == Expect::kStep && r.line == 183) ++s_.heads[{r.column, r.row}];
      Next(r);
    }
    s_.complete = expect_ == Expect::kStep;
  }

 private:
  enum class Expect { kSeed, kLaunch, kStep, kDrawTrail, kWipe };

  void Next(const Record& r) {
    switch (expect_) {
      case Expect::kSeed:
        if (r.line != 10 || r.p != Point{} || r.colour != 15 || r.column != 199 || r.row != 175) {
          Fault("the first plot is not the seed point 10 00000000 00000000 15 199 175");
        }
        expect_ = Expect::kLaunch;
        return;
      case Expect::kLaunch:
        return Launch(r);
      case Expect::kStep:
        return Step(r);
      case Expect::kDrawTrail:
        return TrailPoint(r, 183, kTrailColours[static_cast<std::size_t>(5 - pending_)]);
      case Expect::kWipe:
        return TrailPoint(r, 190, 0);
    }
  }

  void Launch(const Record& r) {
    if (r.line != 30 || r.colour != 14) Fault("expected the launch, line 30 in colour 14");
    if (std::fabs(std::sqrt(static_cast<double>(SquaredRadius(r.p))) - 100.0) > 1e-3) {
      Fault("the launch point is not on the circle of radius 100");
    }
    ++s_.launches;
    walkerSteps_ = 0;
    walker_ = r.p;
    trail_[0] = r.p;  // slots 2 to 5 keep the previous walker's points
    expect_ = Expect::kStep;
  }

  void Step(const Record& r) {
    Move move;
    if (FindUnitStep(walker_, r.p, move)) {
      ++s_.moves[MoveIndex(move)];
      s_.sumDx += move.dx;
      s_.sumDy += move.dy;
    } else {
      Fault("not a unit step from the walker's last position");
    }
    ++walkerSteps_;
    // Half a pixel is 318 / 639 / 2 = 0.249 across and 199 / 349 / 2 = 0.285 down, so these limits
    // lie just past the rounding reach of the window's edges at -99.
    if (r.p.x < -99.25f || r.p.y < -99.29f) ++s_.drawnOffWindow;
    // Taken over even after a fault, so one bad step does not make the following ones fail too.
    walker_ = r.p;
    ++s_.steps;
    if (r.line == 170) {
      if (r.colour != 0) Fault("the escape point is not plotted in colour 0");
      if (!(SquaredRadius(r.p) > 10000.0L)) Fault("an escape inside the circle");
      ++s_.escapes;
      s_.walkSteps.push_back(walkerSteps_);
      expect_ = Expect::kWipe;
      pending_ = 5;
      return;
    }
    if (r.line != 183 || r.colour != 14) Fault("expected the walker at line 183 in colour 14");
    if (SquaredRadius(r.p) > 10000.0L) Fault("a walker beyond the circle drawn at line 183");
    expect_ = Expect::kDrawTrail;
    pending_ = 5;
  }

  void TrailPoint(const Record& r, int line, int colour) {
    const std::size_t slot = static_cast<std::size_t>(5 - pending_);
    if (r.line != line || r.colour != colour || r.p != trail_[slot]) {
      Fault("trail slot " + std::to_string(slot + 1) + " at line " + std::to_string(line) +
            " is not the point and colour it should be");
    }
    if (--pending_ > 0) return;
    if (line == 183) {
      // Shifted from the oldest end so that no point is overwritten before it is copied. The new
      // head enters only after its five trail plots, which show the points before it; a wipe
      // leaves the slots as they are.
      for (std::size_t i = trail_.size() - 1; i > 0; --i) trail_[i] = trail_[i - 1];
      trail_[0] = walker_;
      expect_ = Expect::kStep;
    } else {
      expect_ = Expect::kLaunch;  // the escape's step ends with the relaunch
    }
  }

  void Fault(const std::string& what) {
    // Keeps the first ten faults, since one lost plot can put every later line out of step.
    if (s_.faults.size() < 10)
      s_.faults.push_back("line " + std::to_string(s_.lines) + ": " + what);
  }

  static constexpr std::array<int, 5> kTrailColours = {12, 10, 9, 1, 0};

  TraceSummary& s_;
  Expect expect_ = Expect::kSeed;
  int pending_ = 0;
  std::uint64_t walkerSteps_ = 0;
  Point walker_{};
  std::array<Point, 5> trail_ = {Point{kUntouched, kUntouched}, Point{kUntouched, kUntouched},
                                 Point{kUntouched, kUntouched}, Point{kUntouched, kUntouched},
                                 Point{kUntouched, kUntouched}};
};

}  // namespace

TraceSummary CheckTrace(std::istream& trace) {
  TraceSummary summary;
  Checker(summary).Check(trace);
  return summary;
}

}  // namespace morvane::record::testing
