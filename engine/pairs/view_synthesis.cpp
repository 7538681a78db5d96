#include "engine/pairs/view_synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/picture_input.h"
#include "engine/core/render_error.h"
#include "engine/masks/fit_mask.h"
#include "engine/stereogram/renderer.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/parallel_rows.h"
#include "platform/picture_file.h"
#include "platform/png.h"

namespace {

// Positions along a row are in 1/256 pixel.
constexpr int kSub = 256;
// Positions of a row in 1/256 pixel fit in 32 bits, shifts included.
constexpr int kMaxWidth = 1 << 22;
// A piece of surface stretched past this length is a depth edge that opened a hole, not a slope.
constexpr int kHoleLength = kSub + kSub / 2;

int CeilPixel(std::int32_t t) { return (t + kSub - 1) >> 8; }  // arithmetic shift: floors

// 2^32 / length for the lengths of pieces that are drawn: the mixing weight without a divide.
const auto kReciprocal = [] {
  std::array<std::uint64_t, kHoleLength + 1> r{};
  for (int n = 1; n <= kHoleLength; ++n) r[n] = (std::uint64_t{1} << 32) / n;
  return r;
}();

void Depths8(const TDIB& fitted, TViewSource& s) {
  const int w = s.Width();
  ForEachRow(s.Height(), 3 * static_cast<std::size_t>(w), [&](int y) {
    const std::uint8_t* m = fitted.ScanLine(y);
    std::uint16_t* d = s.Depth.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) d[x] = static_cast<std::uint16_t>(m[x] * 257);
  });
}

void Depths16(const TDIB& fitted, TViewSource& s) {
  const int w = s.Width();
  ForEachRow(s.Height(), 5 * static_cast<std::size_t>(w), [&](int y) {
    const std::uint8_t* m = fitted.ScanLine(y);
    std::uint16_t* d = s.Depth.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x, m += 3) d[x] = static_cast<std::uint16_t>(m[1] << 8 | m[0]);
  });
}

// One row of one view. `k` is the eye in 1/256 (minus: the left eye moves near pixels right).
class TRowWarp {
 public:
  TRowWarp(const TViewSource& s, const TDisparity& disparity, int k, int y, TDIB& view)
      : src_(s.Picture.ScanLine(y)),
        dep_(s.Depth.data() + static_cast<std::size_t>(y) * s.Width()),
        dst_(view.ScanLine(y)),
        w_(s.Width()),
        k_(k),
        disparity_(disparity) {}

  // `t` holds the row's landing positions while it runs.
  void Run(std::vector<std::int32_t>& t) {
    if (k_ == 0 || w_ == 1) {
      std::memcpy(dst_, src_, 3 * static_cast<std::size_t>(w_));
      return;
    }
    t.resize(static_cast<std::size_t>(w_));
    for (int x = 0; x < w_; ++x) t[x] = x * kSub + Shift(x);
    // Columns no piece of surface reaches lie beyond the row's ends; they repeat the end pixels.
    // Drawn first, so that every piece drawn after covers them.
    const int lo = std::clamp(CeilPixel(t[0]), 0, w_);
    const int hi = std::clamp(CeilPixel(t[w_ - 1]), 0, w_);
    for (int c = 0; c < lo; ++c) std::memcpy(dst_ + 3 * c, src_, 3);
    for (int c = hi; c < w_; ++c) std::memcpy(dst_ + 3 * c, src_ + 3 * (w_ - 1), 3);
    // Drawn in the order in which later pieces are nearer: of two source pixels that land on the
    // same column, the one whose shift carried it further there is the nearer. Runs of pixels
    // that share one shift go in one stroke.
    auto flat = [&](int x) { return t[x + 1] - t[x] == kSub; };
    if (k_ > 0) {
      for (int x = w_ - 2; x >= 0;) {
        if (!flat(x)) {
          Piece(x, t[x], t[x + 1]);
          --x;
          continue;
        }
        int first = x;
        while (first > 0 && flat(first - 1)) --first;
        Flat(first, x, t[first]);
        x = first - 1;
      }
    } else {
      for (int x = 0; x + 1 < w_;) {
        if (!flat(x)) {
          Piece(x, t[x], t[x + 1]);
          ++x;
          continue;
        }
        int last = x;
        while (last + 2 < w_ && flat(last + 1)) ++last;
        Flat(x, last, t[x]);
        x = last + 1;
      }
    }
  }

 private:
  std::int32_t Shift(int x) const {
    const std::int64_t d = disparity_(dep_[x]);
    return static_cast<std::int32_t>((d * k_ + kSub / 2) >> 8);
  }

  // Pieces first..last, each one pixel long: source pixels moved by one shift, as Piece would
  // draw them one by one.
  void Flat(int first, int last, std::int32_t t0) {
    const std::int32_t shift = t0 - first * kSub;
    const int move = CeilPixel(shift), f = move * kSub - shift;
    const int c0 = std::max(0, first + move), c1 = std::min(w_, last + move + 1);
    if (c0 >= c1) return;
    const std::uint8_t* a = src_ + 3 * (c0 - move);
    std::uint8_t* o = dst_ + 3 * c0;
    const int n = 3 * (c1 - c0);
    if (f == 0) {
      std::memcpy(o, a, static_cast<std::size_t>(n));
      return;
    }
    for (int j = 0; j < n; ++j)
      o[j] = static_cast<std::uint8_t>(a[j] + (((a[j + 3] - a[j]) * f + 128) >> 8));
  }

  // The surface between source pixels x and x + 1, landed at t0 and t1.
  void Piece(int x, std::int32_t t0, std::int32_t t1) {
    const std::int32_t length = t1 - t0;
    if (length <= 0) return EdgeAhead(x, t0, t1);  // turned away from the eye: hidden
    const int c0 = std::max(0, CeilPixel(t0)), c1 = std::min(w_, CeilPixel(t1));
    if (c0 >= c1) return;
    if (length > kHoleLength) return Hole(x, t0, t1, c0, c1);
    const std::uint8_t* a = src_ + 3 * x;
    if (length == kSub) return Mix(a, c0, c0 * kSub - t0);  // the common case: one column
    const std::uint64_t per = kReciprocal[length];
    for (int c = c0; c < c1; ++c)
      Mix(a, c, static_cast<int>((static_cast<std::uint64_t>(c * kSub - t0) * per) >> 24));
  }

  // Linear between source pixels a and a + 1 at f/256.
  void Mix(const std::uint8_t* a, int c, int f) {
    std::uint8_t* o = dst_ + 3 * c;
    for (int i = 0; i < 3; ++i)
      o[i] = static_cast<std::uint8_t>(a[i] + (((a[i + 3] - a[i]) * f + 128) >> 8));
  }

  // A pixel at the edge of a near surface reaches half a pixel beyond its sample, so that the
  // surface keeps its width and its edges land on the nearest column. `near` lies at `t`;
  // the half pixel towards the edge is [from, from + kSub / 2).
  void NearHalf(int near, std::int32_t from) {
    const int c = CeilPixel(from);
    if (c >= 0 && c < w_ && c * kSub < from + kSub / 2)
      std::memcpy(dst_ + 3 * c, src_ + 3 * near, 3);
  }

  // A near surface ends and the one after it lies hidden behind it.
  void EdgeAhead(int x, std::int32_t t0, std::int32_t t1) {
    if (k_ > 0)
      NearHalf(x, t0);
    else
      NearHalf(x + 1, t1 - kSub / 2);
  }

  // A hole opened between source pixels x and x + 1: the far end's colour, or that of the pixel
  // beyond it on the far side when that one is no nearer (the pixel at an edge often holds some of
  // the near object's colour). The far end itself, when it lands on a column, stays as it is.
  void Hole(int x, std::int32_t t0, std::int32_t t1, int c0, int c1) {
    const int far = k_ > 0 ? x : x + 1, beyond = k_ > 0 ? x - 1 : x + 2;
    int from = far;
    if (beyond >= 0 && beyond < w_ && disparity_(dep_[beyond]) <= disparity_(dep_[far]))
      from = beyond;
    if (k_ > 0 && c0 * kSub == t0) std::memcpy(dst_ + 3 * c0++, src_ + 3 * x, 3);
    for (int c = c0; c < c1; ++c) std::memcpy(dst_ + 3 * c, src_ + 3 * from, 3);
    if (k_ > 0)
      NearHalf(x + 1, t1 - kSub / 2);
    else
      NearHalf(x, t0);
  }

  const std::uint8_t* src_;
  const std::uint16_t* dep_;
  std::uint8_t* dst_;
  int w_;
  int k_;
  const TDisparity& disparity_;
};

}  // namespace

TDIB LoadViewMask(const std::string& path, TMaskDepth& kind) {
  if (!FileExists(path)) throw TFileError(path, "file not found");
  if (PictureFormatOfFile(path) == TPictureFormat::Png) {
    TDIB deep = ReadPngDeepGrey(path);
    if (!deep.Empty()) {
      kind = TMaskDepth::kPacked16;
      return deep;
    }
  }
  TDIB mask;
  LoadMaskImage(mask, path);
  kind = TMaskDepth::kGrey8;
  return mask;
}

TViewSource MakeViewSource(const TDIB& mask, TMaskDepth kind, const TDIB& picture, int width,
                           int height, int percent) {
  if (mask.Empty()) throw TRenderError("The depth mask is empty (0 x 0 pixels).");
  if (picture.Empty()) throw TRenderError("The picture is empty (0 x 0 pixels).");
  if (width <= 0 || height <= 0) throw TRenderError("The views have no size.");
  if (width > kMaxWidth) throw TRenderError("The views are too wide.");
  const TFitRect r = FitRect(mask.Width(), mask.Height(), percent, width, height);
  TViewSource s;
  s.Picture.SetSize(width, height, 24);
  StretchCopy(picture, s.Picture, r.x, r.y, r.w, r.h);
  s.Depth.resize(static_cast<std::size_t>(width) * height);
  TDIB fitted;
  if (kind == TMaskDepth::kGrey8) {
    fitted = mask;
    FitMask(fitted, percent, width, height);
    Depths8(fitted, s);
  } else {
    fitted.SetSize(width, height, 24);  // zero: depth 0 around the mask
    StretchCopy(mask, fitted, r.x, r.y, r.w, r.h);
    Depths16(fitted, s);
  }
  return s;
}

double StereoStrength(const TStereoParams& params) {
  return 100.0 * RenderBase(params) / std::max(1, params.PWidth);
}

TDisparity::TDisparity(const TViewSource& source, const TViewParams& params)
    : table_(std::size_t{1} << 16, 0) {
  const std::int64_t limit = std::min<std::int64_t>(std::int64_t{source.Width()} * kSub,
                                                    std::numeric_limits<std::int32_t>::max() / 8);
  const double strength = std::clamp(params.Strength, 0.0, 100.0);
  const auto period = static_cast<int>(std::min<double>(
      std::nearbyint(strength / 100.0 * source.Width() * kSub), static_cast<double>(limit)));
  std::int32_t grey[256];
  for (int d = 0; d < 256; ++d)
    grey[d] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(DepthShift(period, d, params.DDepth, 1), -limit, limit));
  // The rule is linear in depth before it rounds: a 16-bit depth between two greys gets the
  // shift between theirs, within 1/256 pixel of the rule itself.
  for (int d = 0; d < 255; ++d)
    for (int r = 0; r < 257; ++r) {
      const std::int64_t step = std::int64_t{grey[d + 1] - grey[d]} * r;
      table_[static_cast<std::size_t>(d) * 257 + r] =
          grey[d] + static_cast<std::int32_t>((step + (step < 0 ? -128 : 128)) / 257);
    }
  table_[65535] = grey[255];
}

void SynthesizeViews(const TViewSource& source, const TDisparity& disparity,
                     const std::vector<double>& eyes, std::vector<TDIB>& views) {
  views.resize(eyes.size());
  std::vector<int> ks(eyes.size());
  for (std::size_t i = 0; i < eyes.size(); ++i) {
    views[i].SetSize(source.Width(), source.Height(), 24);
    // Moving the eye left moves near pixels right.
    ks[i] = static_cast<int>(std::nearbyint(-std::clamp(eyes[i], -1.0, 1.0) * kSub));
  }
  if (source.Picture.Empty()) return;
  const std::size_t work = 3 * static_cast<std::size_t>(source.Width()) * eyes.size();
  ForEachRow(source.Height(), work, [&](int y) {
    thread_local std::vector<std::int32_t> positions;
    for (std::size_t i = 0; i < eyes.size(); ++i)
      TRowWarp(source, disparity, ks[i], y, views[i]).Run(positions);
  });
}

TStereoViews SynthesizePair(const TViewSource& source, const TViewParams& params) {
  std::vector<TDIB> views;
  SynthesizeViews(source, TDisparity(source, params), {-0.5, 0.5}, views);
  return {std::move(views[0]), std::move(views[1])};
}
