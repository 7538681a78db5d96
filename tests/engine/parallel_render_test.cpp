// The renderer, fitting and blending over several threads give the pictures of one thread, and
// the calling thread alone talks to the host.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/stereogram/blender.h"
#include "engine/masks/fit_mask.h"
#include "engine/stereogram/renderer.h"
#include "render_fixture.h"

namespace {

using namespace render_fixture;

struct TThreads {
  int old = omp_get_max_threads();
  explicit TThreads(int n) { omp_set_num_threads(n); }
  ~TThreads() { omp_set_num_threads(old); }
};

TColorTable ManyColours() {
  TColorTable t{};
  for (int i = 0; i < 256; ++i)
    t[i] = TRGBQuad{static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i * 11 % 256),
                    static_cast<std::uint8_t>(255 - i), 0};
  return t;
}

// Large enough to be shared out at oversampling 1.
constexpr int kW = 400, kH = 700;

void Prepare(TEngine& e, int ov, int algorithm, int bits, bool dots, int blur) {
  e.Params = Settings(kW, kH, 60, ov, algorithm, bits);
  e.Params.Randm = dots;
  e.Params.Blur = blur;
  e.Params.Colors = {MakeColor(255, 0, 0), MakeColor(0, 90, 255), MakeColor(250, 250, 10)};
  SetPictures(
      e, [](int x, int y) { return Sphere(x, y, kW, kH); }, Varied, ManyColours());
}

TEST(ParallelRenderTest, EverySettingGivesThePixelsOfOneThread) {
  for (int ov : {1, 2, 3})
    for (int algorithm : {0, 1, 2})
      for (int bits : {8, 24})
        for (bool dots : {false, true})
          for (int blur : {0, 2}) {
            TEngine one, many;
            Prepare(one, ov, algorithm, bits, dots, blur);
            Prepare(many, ov, algorithm, bits, dots, blur);
            {
              TThreads n(1);
              RenderDotweave(one);
            }
            {
              TThreads n(4);
              RenderDotweave(many);
            }
            ASSERT_TRUE(one.OutputImage == many.OutputImage)
                << "ov " << ov << " alg " << algorithm << " bits " << bits << " dots " << dots
                << " blur " << blur;
            ASSERT_EQ(one.OutputImage.ColorTable(), many.OutputImage.ColorTable());
          }
}

// Rows said final while the render runs are the rows of the finished picture, up to the last;
// with blur or guide marks the rows change afterwards and nothing is said.
TEST(ParallelRenderTest, RowsSaidFinalStayAsTheyAre) {
  for (int threads : {1, 4})
    for (int ov : {1, 3})
      for (int change : {0, 1, 2}) {
        TThreads n(threads);
        TEngine e;
        Prepare(e, ov, 2, 24, true, change == 1 ? 2 : 0);
        e.Params.GuideDots = change == 2 ? 1 : 0;
        std::mutex mutex;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> said;
        e.OnRowsFinal = [&](int rows) {
          const std::uint8_t* row = e.OutputImage.ScanLine(rows - 1);
          std::vector<std::uint8_t> copy(row, row + e.OutputImage.WidthBytes());
          const std::lock_guard<std::mutex> lock(mutex);
          said.emplace_back(rows, std::move(copy));
        };
        RenderDotweave(e);
        const std::string name = std::to_string(threads) + " threads, ov " + std::to_string(ov) +
                                 ", change " + std::to_string(change);
        if (change != 0) {
          EXPECT_TRUE(said.empty()) << name;
          continue;
        }
        int most = 0;
        for (const auto& [rows, copy] : said) {
          ASSERT_GE(rows, 1) << name;
          ASSERT_LE(rows, kH) << name;
          const std::uint8_t* row = e.OutputImage.ScanLine(rows - 1);
          ASSERT_TRUE(std::equal(copy.begin(), copy.end(), row)) << name << ", row " << rows - 1;
          most = std::max(most, rows);
        }
        EXPECT_EQ(most, kH) << name;
      }
}

// Esc on one thread while row 100 renders: rows 0..100 are finished, the rest untouched, no
// blur, no preview, and the usual ending. On four, Esc at the calling thread's first pump (inside
// its first row at ov 2): the same, with every row finished or untouched, whichever rows the
// schedule gave the other threads; only when they finished every row before the caller's first
// pump is there nothing left to stop.
TEST(ParallelRenderTest, CancelStopsAfterTheRowsInHand) {
  constexpr int kRows = 2000;
  const struct {
    int threads, ov;
  } cases[] = {{1, 1}, {1, 2}, {4, 2}};
  for (const auto [threads, ov] : cases) {
      TThreads n(threads);
      TEngine whole;
      Prepare(whole, ov, 2, 24, false, 0);
      whole.Params.PHeight = kRows;
      SetPictures(
          whole, [](int x, int y) { return Sphere(x, y, kW, kRows); }, Varied);
      RenderDotweave(whole);

      TEngine e;
      TRecordingHost host;
      e.Host = &host;
      e.Params = whole.Params;
      e.Params.Blur = 1;
      SetPictures(
          e, [](int x, int y) { return Sphere(x, y, kW, kRows); }, Varied);
      Fill(e.OutputImage, [](int, int) { return MakeColor(1, 2, 3); });
      // Ov 1 pumps once after each row; ov 2 also once inside each row, before its reduction.
      // Only the calling thread pumps, and it does at least once.
      const int cancelAt = threads > 1 ? 0 : ov == 1 ? 99 : 200;
      host.onPump = [&](int pump) { e.CancelRequested = e.CancelRequested || pump == cancelAt; };
      host.panel[2] = "Press Esc to interrupt.";
      RenderDotweave(e);

      const std::string name = std::to_string(threads) + " threads, ov " + std::to_string(ov);
      EXPECT_TRUE(e.CancelRequested) << name;
      if (threads > 1 && host.previews == 1) {
        EXPECT_NE(e.OutputImage.PixelColor(0, kRows - 1), MakeColor(1, 2, 3)) << name;
        continue;
      }
      EXPECT_FALSE(e.RenderInProgress) << name;
      EXPECT_EQ(host.previews, 0) << name;
      EXPECT_EQ(host.progress.back(), 0) << name;
      EXPECT_EQ(host.panel[0], "") << name;
      EXPECT_EQ(host.panel[2], "") << name;
      int finished = 0;
      for (int y = 0; y < kRows; ++y) {
        const bool done = e.OutputImage.PixelColor(0, y) != MakeColor(1, 2, 3);
        if (threads == 1) ASSERT_EQ(done, y <= 100) << name << ", row " << y;
        finished += done;
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(e.OutputImage.PixelColor(x, y),
                    done ? whole.OutputImage.PixelColor(x, y) : MakeColor(1, 2, 3))
              << name << " at " << x << "," << y;
      }
      EXPECT_GE(finished, threads == 1 ? 101 : 1) << name;
    }
}

TEST(ParallelRenderTest, ProgressCountsFinishedRowsInFifties) {
  TThreads four(4);
  TEngine e;
  TRecordingHost host;
  e.Host = &host;
  Prepare(e, 1, 2, 24, false, 0);
  RenderDotweave(e);
  ASSERT_GE(host.progress.size(), 2u);
  EXPECT_EQ(host.progress.front(), 0);
  EXPECT_EQ(host.progress.back(), 0);
  for (std::size_t i = 1; i + 1 < host.progress.size(); ++i) {
    EXPECT_GT(host.progress[i], host.progress[i - 1]);
    EXPECT_LT(host.progress[i], 100);
  }
}

TEST(ParallelFitTest, StretchCopyGivesThePixelsOfOneThread) {
  for (int from : {8, 24})
    for (int to : {8, 24}) {
      TDIB source;
      source.SetColorTable(ManyColours());
      source.SetSize(333, 251, from);
      for (int y = 0; y < 251; ++y)
        for (int x = 0; x < 333 * from / 8; ++x)
          source.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 17 + y * 29) % 256);
      TDIB one, many;
      for (TDIB* d : {&one, &many}) {
        d->SetColorTable(ManyColours());
        d->SetSize(1500, 900, to);
      }
      {
        TThreads n(1);
        StretchCopy(source, one, 30, 20, 1400, 860);
      }
      {
        TThreads n(4);
        StretchCopy(source, many, 30, 20, 1400, 860);
      }
      ASSERT_TRUE(one == many) << from << " to " << to;
    }
}

TEST(ParallelBlendTest, EveryEffectGivesThePixelsOfOneThread) {
  for (int bits : {8, 24})
    for (int effect = TBlender::kHorizontal; effect <= TBlender::kEllipse; ++effect) {
      TDIB picture;
      picture.SetColorTable(ManyColours());
      picture.SetSize(900, 700, bits);
      for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 900 * bits / 8; ++x)
          picture.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
      TBlender b;
      b.Effect = effect;
      b.Color = MakeColor(200, 30, 90);
      TDIB one = picture, many = picture;
      {
        TThreads n(1);
        b.Blend(picture, one);
      }
      {
        TThreads n(4);
        b.Blend(many, many);  // in place, as the window blends
      }
      ASSERT_TRUE(one == many) << bits << " bits, effect " << effect;
    }
}

}  // namespace
