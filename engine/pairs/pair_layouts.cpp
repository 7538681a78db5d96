#include "engine/pairs/pair_layouts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/render_error.h"
#include "platform/parallel_rows.h"

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

TMatrix Transposed(const TMatrix& a) {
  TMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[j][i];
  return m;
}

TMatrix Inverse(const TMatrix& a) {
  TMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      m[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];  // cofactor, transposed
    }
  const double det = a[0][0] * m[0][0] + a[0][1] * m[1][0] + a[0][2] * m[2][0];
  for (auto& row : m)
    for (double& v : row) v /= det;
  return m;
}

TMatrix Diagonal(double a, double b, double c) {
  return TMatrix{{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
}

// The anaglyph colour a that each eye, through its filter, sees closest to its own view, in the
// least-squares sense in CIE XYZ: minimise |C Fl a - C l|^2 + |C Fr a - C r|^2, where C takes
// the display's linear red, green and blue to XYZ (the sRGB primaries, D65) and Fl, Fr say how
// much of each primary the red and the cyan filter pass. So a = N^-1 (Fl G l + Fr G r), with
// G = C'C and N = Fl G Fl + Fr G Fr. The filters are modelled as those of usual card glasses: the
// red one passes all red, 10 % of green and 5 % of blue; the cyan one all green and blue and
// 10 % of red. The terms against that leak come out negative: they take from each view what the
// other eye's filter would let through, which is what cuts the ghosts. Each output row is then
// scaled so that white in both views stays white (the eye adapts to its filter's white). The
// matrices are applied to the stored values, as viewers of such pictures do.
TAnaglyphMatrices SolveLeastSquares() {
  const TMatrix c{{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
  const TMatrix fl = Diagonal(1.0, 0.10, 0.05), fr = Diagonal(0.10, 1.0, 1.0);
  const TMatrix g = Multiply(Transposed(c), c);
  TMatrix n = Multiply(Multiply(fl, g), fl);
  const TMatrix nr = Multiply(Multiply(fr, g), fr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) n[i][j] += nr[i][j];
  const TMatrix ni = Inverse(n);
  const TMatrix ml = Multiply(Multiply(ni, fl), g), mr = Multiply(Multiply(ni, fr), g);
  TAnaglyphMatrices m{};
  for (int i = 0; i < 3; ++i) {
    double white = 0;
    for (int j = 0; j < 3; ++j) white += ml[i][j] + mr[i][j];
    for (int j = 0; j < 3; ++j) {
      m.Left[i][j] = ml[i][j] / white;
      m.Right[i][j] = mr[i][j] / white;
    }
  }
  return m;
}

// Coefficients in 1/4096, applied to blue, green, red as stored.
struct TFixedMatrices {
  int l[3][3], r[3][3];  // [output blue, green, red][input blue, green, red]
  explicit TFixedMatrices(const TAnaglyphMatrices& m) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        l[2 - i][2 - j] = static_cast<int>(std::lround(m.Left[i][j] * 4096));
        r[2 - i][2 - j] = static_cast<int>(std::lround(m.Right[i][j] * 4096));
      }
  }
};

void CopyInto(const TDIB& from, TDIB& to, int x, int y) {
  const std::size_t bytes = 3 * static_cast<std::size_t>(from.Width());
  ForEachRow(from.Height(), bytes, [&](int row) {
    std::memcpy(to.ScanLine(y + row) + 3 * x, from.ScanLine(row), bytes);
  });
}

void RequireSameSize(const TDIB& a, const TDIB& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != 24 ||
      b.BitCount() != 24)
    throw std::invalid_argument("the views of a pair must be 24-bit pictures of one size");
}

}  // namespace

const std::vector<std::string>& PairLayoutNames() {
  static const std::vector<std::string> names{
      "cross", "parallel", "over-under", "anaglyph", "anaglyph-plain", "wiggle", "sweep"};
  return names;
}

std::string PairLayoutName(TPairLayout layout) {
  return PairLayoutNames().at(static_cast<std::size_t>(layout));
}

bool ParsePairLayout(const std::string& name, TPairLayout& layout) {
  const auto& names = PairLayoutNames();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return false;
  layout = static_cast<TPairLayout>(it - names.begin());
  return true;
}

bool IsMotionLayout(TPairLayout layout) {
  return layout == TPairLayout::kWiggle || layout == TPairLayout::kSweep;
}

const TAnaglyphMatrices& PlainAnaglyph() {
  static const TAnaglyphMatrices m{{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                   {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return m;
}

const TAnaglyphMatrices& LeastSquaresAnaglyph() {
  static const TAnaglyphMatrices m = SolveLeastSquares();
  return m;
}

TDIB Anaglyph(const TDIB& left, const TDIB& right, const TAnaglyphMatrices& matrices) {
  RequireSameSize(left, right);
  const TFixedMatrices f(matrices);
  TDIB out;
  out.SetSize(left.Width(), left.Height(), 24);
  const int w = left.Width();
  ForEachRow(left.Height(), 6 * static_cast<std::size_t>(w), [&](int y) {
    const TFixedMatrices m = f;  // a copy the compiler may keep in registers
    const std::uint8_t* a = left.ScanLine(y);
    const std::uint8_t* b = right.ScanLine(y);
    std::uint8_t* o = out.ScanLine(y);
    auto channel = [](int v) {
      return static_cast<std::uint8_t>(std::clamp((v + 2048) >> 12, 0, 255));
    };
    // Written out channel by channel so that the loop runs over many pixels at once.
    for (int x = 0; x < 3 * w; x += 3) {
      const int a0 = a[x], a1 = a[x + 1], a2 = a[x + 2], b0 = b[x], b1 = b[x + 1], b2 = b[x + 2];
      o[x] = channel(m.l[0][0] * a0 + m.l[0][1] * a1 + m.l[0][2] * a2 + m.r[0][0] * b0 +
                     m.r[0][1] * b1 + m.r[0][2] * b2);
      o[x + 1] = channel(m.l[1][0] * a0 + m.l[1][1] * a1 + m.l[1][2] * a2 + m.r[1][0] * b0 +
                         m.r[1][1] * b1 + m.r[1][2] * b2);
      o[x + 2] = channel(m.l[2][0] * a0 + m.l[2][1] * a1 + m.l[2][2] * a2 + m.r[2][0] * b0 +
                         m.r[2][1] * b1 + m.r[2][2] * b2);
    }
  });
  return out;
}

TDIB ComposePair(const TStereoViews& views, TPairLayout layout) {
  const TDIB &l = views.Left, &r = views.Right;
  RequireSameSize(l, r);
  const int w = l.Width(), h = l.Height();
  TDIB out;
  switch (layout) {
    case TPairLayout::kCross:
    case TPairLayout::kParallel: {
      const bool cross = layout == TPairLayout::kCross;
      out.SetSize(2 * w, h, 24);
      CopyInto(cross ? r : l, out, 0, 0);
      CopyInto(cross ? l : r, out, w, 0);
      return out;
    }
    case TPairLayout::kOverUnder:
      out.SetSize(w, 2 * h, 24);
      CopyInto(l, out, 0, 0);
      CopyInto(r, out, 0, h);
      return out;
    case TPairLayout::kAnaglyph:
      return Anaglyph(l, r, LeastSquaresAnaglyph());
    case TPairLayout::kAnaglyphPlain:
      return Anaglyph(l, r, PlainAnaglyph());
    default:
      throw std::invalid_argument("a motion layout has no single picture");
  }
}

std::vector<double> MotionEyes(TPairLayout layout, int views) {
  if (layout == TPairLayout::kWiggle) return {-0.5, 0.5};
  if (layout != TPairLayout::kSweep) return {};
  views = std::max(2, views);
  std::vector<double> eyes(static_cast<std::size_t>(views));
  for (int i = 0; i < views; ++i) eyes[i] = -0.5 + static_cast<double>(i) / (views - 1);
  return eyes;
}

std::vector<int> MotionOrder(int views) {
  std::vector<int> order;
  for (int i = 0; i < views; ++i) order.push_back(i);
  for (int i = views - 2; i > 0; --i) order.push_back(i);
  return order;
}

TDIB MakePairPicture(const TViewSource& source, const TViewParams& params, TPairLayout layout) {
  if (IsMotionLayout(layout)) throw std::invalid_argument("a motion layout has no single picture");
  // Side by side or one above the other, the pair doubles a side; a picture the readers refuse
  // is not worth the views.
  const bool wide = layout == TPairLayout::kCross || layout == TPairLayout::kParallel;
  const long long w = source.Width() * (wide ? 2LL : 1LL);
  const long long h = source.Height() * (layout == TPairLayout::kOverUnder ? 2LL : 1LL);
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    throw TRenderError("The stereo pair would be " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels, more than " + std::to_string(kMaxPictureSide) + " a side.");
  return ComposePair(SynthesizePair(source, params), layout);
}

std::vector<TDIB> MakeMotionViews(const TViewSource& source, const TViewParams& params,
                                  TPairLayout layout, int views) {
  std::vector<TDIB> out;
  SynthesizeViews(source, TDisparity(source, params), MotionEyes(layout, views), out);
  return out;
}

TMotionViews::TMotionViews(const TViewSource& source, const TViewParams& params, TPairLayout layout,
                           int views, std::size_t keptBytes)
    : source_(source), disparity_(source, params), eyes_(MotionEyes(layout, views)) {
  const std::size_t viewBytes =
      std::max<std::size_t>(1, (static_cast<std::size_t>(source.Width()) * 3 + 3) / 4 * 4 *
                                   static_cast<std::size_t>(std::max(source.Height(), 0)));
  kept_ = std::max<std::size_t>(1, keptBytes / viewBytes);
}

const TDIB& TMotionViews::View(int i) {
  const auto found =
      std::find_if(lru_.begin(), lru_.end(), [i](const auto& v) { return v.first == i; });
  if (found != lru_.end()) {
    std::rotate(found, found + 1, lru_.end());
    return lru_.back().second;
  }
  std::vector<TDIB> made;
  SynthesizeViews(source_, disparity_, {eyes_.at(static_cast<std::size_t>(i))}, made);
  ++made_;
  if (lru_.size() >= kept_) lru_.erase(lru_.begin());
  lru_.emplace_back(i, std::move(made.front()));
  return lru_.back().second;
}
