// The 640 x 350, 16-colour display surface: the raster, the world window, point plotting and the
// text grid's cursor.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "display/world_point.h"
#include "extended/arithmetic.h"

namespace morvane::display {

inline constexpr int kColumns = 640;
inline constexpr int kRows = 350;
inline constexpr std::uint8_t kGraphicsMode = 9;
inline constexpr std::uint8_t kTextMode = 0;

// The pixels, row after row, one attribute each. Each pixel has a slot number; one more slot,
// kNowhere, lies outside the picture and takes the writes of plots that land outside the viewport,
// so that a plot of a mapped point is one store.
class Raster {
 public:
  static constexpr std::uint32_t kNowhere = static_cast<std::uint32_t>(kColumns) * kRows;

  ColourIndex At(int column, int row) const { return pixels_[Slot(column, row)]; }
  void Set(int column, int row, ColourIndex colour) { SetSlot(Slot(column, row), colour); }
  void SetSlot(std::uint32_t slot, ColourIndex colour) { pixels_[slot] = colour; }
  void Fill(ColourIndex colour) { pixels_.fill(colour); }

  static constexpr std::uint32_t Slot(int column, int row) {
    return static_cast<std::uint32_t>(row) * kColumns + static_cast<std::uint32_t>(column);
  }

 private:
  std::array<ColourIndex, kNowhere + 1> pixels_{};
};

// f(0), ..., f(N - 1), written out in full.
template <typename F, std::size_t... I>
[[gnu::always_inline]] inline void ForEachIndex(F& f, std::index_sequence<I...>) {
  (f(I), ...);
}
template <std::size_t N, typename F>
[[gnu::always_inline]] inline void ForEach(F&& f) {
  ForEachIndex(f, std::make_index_sequence<N>{});
}

// Whether any of a run's raster slots is a pixel. Usually the first is; only then are the others
// looked at.
template <std::size_t N>
[[gnu::always_inline]] inline bool AnyDrawn(const std::array<std::uint32_t, N>& slots) {
  bool drawn = slots[0] != Raster::kNowhere;
  for (std::size_t i = 1; i < N && !drawn; ++i) drawn = slots[i] != Raster::kNowhere;
  return drawn;
}

// What the surface needs of the host's display.
class Screen {
 public:
  virtual ~Screen() = default;
  // Show the raster (screen mode 9). False when the host cannot show a 640 x 350 picture.
  virtual bool Open() = 0;
  // Called when the plot budget is spent; returns the next budget (plots until the next call).
  // Hosts pace or sample the picture here.
  virtual std::uint64_t PlotBudgetSpent() { return kUnlimitedPlots; }

  static constexpr std::uint64_t kUnlimitedPlots = ~std::uint64_t{0};
};

// Every PlotPoint call, drawn or not, for hosts that record them.
struct PlotRecord {
  WorldPoint world;         // the position as given, converted to binary32
  std::int16_t colour = 0;  // the colour argument as given
  std::int16_t column = 0;  // the mapped pixel
  std::int16_t row = 0;
  bool drawn = false;
};

class PlotObserver {
 public:
  virtual ~PlotObserver() = default;
  virtual void Plotted(const PlotRecord& record) = 0;
};

struct PixelPosition {
  std::int16_t column = 0;
  std::int16_t row = 0;
};

// A world position with its pixel, mapped through the window in force, and the raster slot that a
// plot of it writes: Raster::kNowhere when the pixel is outside the viewport.
struct MappedPoint {
  WorldPoint world;
  PixelPosition pixel;
  std::uint32_t slot = Raster::kNowhere;
};

struct SurfaceState {
  std::uint8_t mode = kTextMode;
  std::int16_t viewLeft = 0;
  std::int16_t viewTop = 0;
  std::int16_t viewRight = kColumns - 1;
  std::int16_t viewBottom = kRows - 1;
  bool windowOn = false;
  bool windowYDown = false;
  double xMin = 0.0;
  double xMax = 0.0;
  double yMin = 0.0;
  double yMax = 0.0;
  double xScale = 0.0;
  double yScale = 0.0;
  ColourIndex backColour{0};
  bool keyLegendOn = false;
  std::uint8_t cursorRow = 1;
  std::uint8_t cursorColumn = 1;
  // The text grid: 80 columns by 25 rows of 8 x 14 cells, or 43 rows of 8 x 8 cells when the text
  // screen in use before mode 9 had 43 rows.
  std::uint8_t textColumns = 80;
  std::uint8_t textRows = 25;
  std::uint8_t cellHeight = 14;
  // The last point referenced, as pixel and as world position.
  PixelPosition lastPixel{};
  double lastWorldX = 0.0;
  double lastWorldY = 0.0;
};

class Surface {
 public:
  explicit Surface(Screen& screen) : screen_(screen) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void SetKeyLegend(std::int16_t state);
  void SetScreenMode(std::uint8_t mode);
  void ClearScreen();
  void SetWorldWindow(float x1, float y1, float x2, float y2, std::int16_t yDown);

  // Returns the pixel the position maps to, drawn or not.
  PixelPosition PlotPoint(WorldPoint position, std::int16_t colour) {
    if (state_.mode == kTextMode) [[unlikely]]
      PlotWithoutScreen();
    const PixelPosition pixel = Map(position);
    Plot(position, pixel, colour);
    return pixel;
  }
  void PlotPoint(std::int16_t x, std::int16_t y, std::int16_t colour);

  // The position mapped through the window now in force, with its raster slot.
  [[gnu::always_inline]] MappedPoint MapPoint(WorldPoint position) const {
    const PixelPosition pixel = Map(position);
    return MappedPoint{position, pixel, SlotOf(pixel)};
  }

  // The raster slot that a plot of `pixel` writes: Raster::kNowhere outside the viewport.
  std::uint32_t SlotOf(PixelPosition pixel) const {
    return InViewport(pixel) ? Raster::Slot(pixel.column, pixel.row) : Raster::kNowhere;
  }

  // PlotPoint for points[0] to points[N - 1] (any points indexable by position that give a
  // MappedPoint), mapped by MapPoint while the window and the viewport now in force were in force:
  // the same effect as one PlotPoint each in order, without mapping again, and with the bookkeeping
  // of the last point, the change count and the plot budget done once.
  // The colours are PlotPoint's colour arguments, signed 16-bit or display attributes.
  template <std::size_t N, typename Points, typename Colour = std::int16_t>
  [[gnu::always_inline]] void PlotMappedRun(const Points& points,
                                            const std::array<Colour, N>& colours) {
    static_assert(N > 0);
    if (state_.mode == kTextMode) [[unlikely]]
      PlotWithoutScreen();
    if (observer_ != nullptr || plotBudget_ <= N) [[unlikely]] {
      for (std::size_t i = 0; i < N; ++i) PlotOne(points[i], ColourArgument(colours[i]));
      return;
    }
    std::array<std::uint32_t, N> slots;
    ForEach<N>([&](std::size_t i) { slots[i] = points[i].slot; });
    const MappedPoint last = points[N - 1];
    ForEach<N>([&](std::size_t i) { raster_.SetSlot(slots[i], DrawnColour(colours[i])); });
    if (AnyDrawn(slots)) NoteChange();
    plotBudget_ -= N;
    state_.lastPixel = last.pixel;
    state_.lastWorldX = last.world.x;
    state_.lastWorldY = last.world.y;
  }

  // The pixel that a world position lands on (16-bit reduced), through the window if one is in
  // force.
  [[gnu::always_inline]] PixelPosition Map(WorldPoint position) const {
    if (state_.windowOn) [[likely]]
      return MapThroughWindow(position);
    return MapWithoutWindow(position);
  }

  // The window mapping exactly as written, at 64-bit significand in the surface's arithmetic:
  // Map's reference.
  PixelPosition MapExtended(WorldPoint position) const {
    return extended::WithArithmetic(arithmetic_,
                                    [&](auto a) { return MapExtendedIn<decltype(a)>(position); });
  }
  template <typename Arithmetic>
  PixelPosition MapExtendedIn(WorldPoint position) const {
    using A = Arithmetic;
    const auto x = A::Widen(position.x);
    const auto y = A::Widen(position.y);
    const auto column = (x - A::Widen(state_.xMin)) * A::Widen(state_.xScale);
    const auto row = state_.windowYDown ? (y - A::Widen(state_.yMin)) * A::Widen(state_.yScale)
                                        : (A::Widen(state_.yMax) - y) * A::Widen(state_.yScale);
    return PixelPosition{Add16(state_.viewLeft, A::RoundToInt16(column)),
                         Add16(state_.viewTop, A::RoundToInt16(row))};
  }

  // The arithmetic of the mapping's extended computation and of SetWorldWindow's scales: the x87
  // unless the frame chose the software one at start.
  void set_arithmetic(extended::ArithmeticKind kind) { arithmetic_ = extended::Usable(kind); }
  extended::ArithmeticKind arithmetic() const { return arithmetic_; }

  // The screen mode of the text screen in use at start decides the grid of mode 9.
  void SetStartUpTextRows(int rows) { startUpTextRows_ = rows; }
  // The display goes back to the text screen (the frame's restore).
  void ReturnToTextScreen();

  const SurfaceState& state() const { return state_; }
  SurfaceState& mutable_state() { return state_; }
  const Raster& raster() const { return raster_; }
  Raster& raster() { return raster_; }
  Screen& screen() { return screen_; }

  // Counts every change to the raster; a presenter compares it to see whether to draw again.
  std::uint64_t changes() const { return changes_; }
  void NoteChange() { ++changes_; }

  void set_observer(PlotObserver* observer) { observer_ = observer; }
  void set_plot_budget(std::uint64_t plots) { plotBudget_ = plots; }
  // The plots left until the screen is next asked (while no run of direct plots is under way).
  std::uint64_t plot_budget() const { return plotBudget_; }

  static std::int16_t Add16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
  }

  // difference * scale rounded to an integer, in binary64, where that provably gives the integer
  // of the 64-bit-significand computation. The difference of a binary32 coordinate between 2^-18
  // and 2^11 in magnitude and an integer edge below 2^11 is exact in binary64 (its bits span at
  // most 53 places). Integer edges at least 1 apart make the scale at most 639, so the product is
  // below 2^22; the binary64 and the 64-bit-significand products then both lie within 2^-52 of it,
  // below 1e-9, and a product not within 1e-7 of a tie rounds the same way. False where that does
  // not hold.
  static bool RoundScaled(double difference, float coordinate, double scale,
                          std::int32_t& rounded) {
    constexpr std::uint32_t kLowest = 0x36800000;   // 2^-18
    constexpr std::uint32_t kHighest = 0x45000000;  // 2^11
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(coordinate) & 0x7FFFFFFFu;
    if (magnitude - kLowest >= kHighest - kLowest) return false;
    const double product = difference * scale;
    double nearest = 0.0;
    rounded = RoundToInt32(product, nearest);
    return std::fabs(product - nearest) < 0.4999999;
  }

  // `value` rounded to the nearest integer, ties to even, for |value| < 2^31; `nearest` is that
  // integer as a binary64. Added to 1.5 * 2^52 the sum lies in [2^52, 2^53), where binary64's
  // spacing is 1, so the addition rounds `value` to an integer in the rounding mode in force (to
  // nearest, ties to even); the sum's low 32 significand bits are that integer in two's complement
  // (those of 1.5 * 2^52 are zero), and taking 1.5 * 2^52 away again is exact.
  static std::int32_t RoundToInt32(double value, double& nearest) {
    constexpr double kShift = 0x1.8p52;
    const double shifted = value + kShift;
    nearest = shifted - kShift;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted)));
  }

 private:
  [[gnu::always_inline]] PixelPosition MapThroughWindow(WorldPoint position) const {
    std::int32_t column = 0;
    std::int32_t row = 0;
    const bool fast =
        fastWindow_.usable &&
        RoundScaled(position.x - fastWindow_.xEdge, position.x, fastWindow_.xFactor, column) &&
        RoundScaled(position.y - fastWindow_.yEdge, position.y, fastWindow_.yFactor, row);
    if (!fast) [[unlikely]]
      return std::bit_cast<PixelPosition>(MapExtendedOutOfLine(position));
    return Pixel(Add16(state_.viewLeft, static_cast<std::int16_t>(column)),
                 Add16(state_.viewTop, static_cast<std::int16_t>(row)));
  }

  // A pixel position written as one word (the column first in memory). Where the mapped point
  // goes through memory (WebAssembly: a returned structure, the trail's copy of it), its two
  // halves stored one at a time and then copied as one word would stall every step.
  static PixelPosition Pixel(std::int16_t column, std::int16_t row) {
    static_assert(std::endian::native == std::endian::little && sizeof(PixelPosition) == 4);
    return std::bit_cast<PixelPosition>(
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(column)) |
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(row)) << 16);
  }
  [[gnu::noinline]] std::uint32_t MapExtendedOutOfLine(WorldPoint position) const {
    return std::bit_cast<std::uint32_t>(MapExtended(position));
  }
  // No window: the world position rounded, as a pixel position.
  [[gnu::noinline]] PixelPosition MapWithoutWindow(WorldPoint position) const {
    return extended::WithArithmetic(arithmetic_, [&](auto a) {
      using A = decltype(a);
      return PixelPosition{Add16(state_.viewLeft, A::RoundToInt16(A::Widen(position.x))),
                           Add16(state_.viewTop, A::RoundToInt16(A::Widen(position.y)))};
    });
  }
  [[gnu::noinline]] void PlotOne(const MappedPoint& point, std::int16_t colour) {
    Plot(point.world, point.pixel, colour);
  }

  void Plot(WorldPoint world, PixelPosition pixel, std::int16_t colour) {
    state_.lastPixel = pixel;
    state_.lastWorldX = world.x;
    state_.lastWorldY = world.y;
    const bool drawn = InViewport(pixel);
    if (drawn) {
      raster_.Set(pixel.column, pixel.row, DrawnColour(colour));
      NoteChange();
    }
    if (observer_ != nullptr) [[unlikely]] {
      observer_->Plotted(PlotRecord{world, colour, pixel.column, pixel.row, drawn});
    }
    if (--plotBudget_ == 0) [[unlikely]]
      plotBudget_ = screen_.PlotBudgetSpent();
  }

  bool InViewport(PixelPosition pixel) const {
    return pixel.column >= state_.viewLeft && pixel.column <= state_.viewRight &&
           pixel.row >= state_.viewTop && pixel.row <= state_.viewBottom;
  }

  // Only the low 8 bits count; 16 to 255 draw as 15.
  static ColourIndex DrawnColour(std::int16_t colour) {
    const auto low = static_cast<std::uint8_t>(colour);
    return ColourIndex{low > 15 ? std::uint8_t{15} : low};
  }
  static ColourIndex DrawnColour(ColourIndex colour) { return colour; }
  static std::int16_t ColourArgument(std::int16_t colour) { return colour; }
  static std::int16_t ColourArgument(ColourIndex colour) { return AttributeOf(colour); }

  void ResetLastPointToCentre();
  void ResetViewportAndWindow();
  void SetLastWorldFromPixel();
  [[noreturn, gnu::noinline, gnu::cold]] static void PlotWithoutScreen();

  Screen& screen_;
  SurfaceState state_{};
  Raster raster_{};
  std::uint64_t changes_ = 0;
  PlotObserver* observer_ = nullptr;
  std::uint64_t plotBudget_ = Screen::kUnlimitedPlots;
  int startUpTextRows_ = 25;
  extended::ArithmeticKind arithmetic_ = extended::Usable(extended::ArithmeticKind::kX87);
  // The mapping's binary64 shortcut, usable when the window's edges are integers below 2^11 in
  // magnitude. A row is (y - yEdge) * yFactor: with y up, (y - yMax) * -yScale, the same product
  // as (yMax - y) * yScale negated twice, so rounded the same way.
  struct FastWindow {
    bool usable = false;
    double xEdge = 0.0;
    double xFactor = 0.0;
    double yEdge = 0.0;
    double yFactor = 0.0;
  };
  FastWindow fastWindow_{};
};

}  // namespace morvane::display
