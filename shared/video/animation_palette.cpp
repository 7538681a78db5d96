/*
 * Collects the colours of every frame of an animation into one 256-entry table, then maps frames
 * onto it. Add records each pixel twice: in a bit set of all 24-bit colours, listing each new one
 * in exact_ until 257 are listed, and in a 32768-bin histogram of 5 bits per channel that keeps
 * per-bin sums of each channel. Build either copies the listed colours or median-cuts the
 * non-empty bins into at most 256 boxes and takes each box's pixel-weighted mean colour, then
 * makes the nearest-colour lookup Map relies on, so Map must follow Build.
 */
#include "shared/video/animation_palette.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"

namespace {

int BinOf(std::uint32_t bgr) {
  // Top 5 bits of red, green and blue packed as red<<10 | green<<5 | blue; e.g. 0xFF8040 gives
  // 31<<10 | 16<<5 | 8 = 32264.
  return static_cast<int>(((bgr >> 19) & 31) << 10 | ((bgr >> 11) & 31) << 5 | ((bgr >> 3) & 31));
}

// A box of histogram bins; splits along its widest channel at the median of the pixel count.
struct TBox {
  std::vector<int> bins;
  std::uint64_t count = 0;
  // widest is the channel with the largest spread (0 red, 1 green, 2 blue, by bit position in the
  // bin), range that spread in 5-bit levels.
  int widest = 0, range = 0;
};

// Recomputes the box's pixel total and each channel's lowest and highest level; on a tie the
// earlier channel stays widest, since only a strictly larger spread replaces it.
void Measure(TBox& box, const std::vector<std::uint64_t>& counts) {
  std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
  box.count = 0;
  for (int bin : box.bins) {
    box.count += counts[bin];
    for (int c = 0; c < 3; ++c) {
      const int v = (bin >> (10 - 5 * c)) & 31;
      lo[c] = std::min(lo[c], v), hi[c] = std::max(hi[c], v);
    }
  }
  box.widest = 0, box.range = -1;
  for (int c = 0; c < 3; ++c)
    if (hi[c] - lo[c] > box.range) box.range = hi[c] - lo[c], box.widest = c;
}

std::vector<TBox> MedianCut(std::vector<int> bins, const std::vector<std::uint64_t>& counts) {
  std::vector<TBox> boxes(1);
  boxes[0].bins = std::move(bins);
  Measure(boxes[0], counts);
  // Stops at 256 boxes, the size of the table.
  while (boxes.size() < 256) {
    // The box that spreads the most pixels over the widest range goes first.
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) {
      // Score is pixels times spread plus one, and a one-bin box scores 0 as it cannot split; e.g.
      // 1000 pixels over range 3 scores 4000, ahead of 3000 pixels over range 0 scoring 3000.
      return (a.bins.size() > 1 ? a.count * (a.range + 1) : 0) <
             (b.bins.size() > 1 ? b.count * (b.range + 1) : 0);
    });
    // Even the top-scoring box has one bin, so every box is a single bin and cutting ends with
    // fewer than 256 boxes.
    if (it->bins.size() < 2) break;
    const int shift = 10 - 5 * it->widest;
    std::sort(it->bins.begin(), it->bins.end(),
              [&](int a, int b) { return ((a >> shift) & 31) < ((b >> shift) & 31); });
    std::uint64_t half = 0;
    std::size_t cut = 0;
    // The median bin stays below; the upper box keeps at least one bin.
    while (cut + 2 < it->bins.size() && (half += counts[it->bins[cut]]) * 2 < it->count) ++cut;
    TBox upper;
    upper.bins.assign(it->bins.begin() + static_cast<std::ptrdiff_t>(cut) + 1, it->bins.end());
    it->bins.resize(cut + 1);
    // Both halves are measured again since their counts and spreads changed.
    Measure(*it, counts);
    Measure(upper, counts);
    boxes.push_back(std::move(upper));
  }
  return boxes;
}

}  // namespace

// seen_ has one bit per 24-bit colour in 64-bit words, 262144 words; bins_ one entry per 15-bit
// bin.
TAnimationPalette::TAnimationPalette() : seen_((1u << 24) / 64), bins_(1 << 15) {}

TAnimationPalette::~TAnimationPalette() = default;

void TAnimationPalette::Add(const std::uint8_t* bgr, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, bgr += 3) {
    // Packed as red<<16 | green<<8 | blue from the blue-first byte order in memory.
    const std::uint32_t c = std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
    TBin& bin = bins_[BinOf(c)];
    ++bin.count, bin.b += bgr[0], bin.g += bgr[1], bin.r += bgr[2];
    std::uint64_t& word = seen_[c >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (c & 63);
    if (word & bit) continue;
    word |= bit;
    // Listing stops at 257 colours, enough for Exact to turn false; the bit set still records
    // every colour, so none is listed twice.
    if (exact_.size() <= 256) exact_.push_back(c);
  }
}

const TColorTable& TAnimationPalette::Build() {
  // Cleared first so no entry of an earlier Build remains.
  table_ = TColorTable{};
  if (Exact()) {
    for (std::size_t i = 0; i < exact_.size(); ++i)
      table_[i] = TRGBQuad{static_cast<std::uint8_t>(exact_[i]),
                           static_cast<std::uint8_t>(exact_[i] >> 8),
                           static_cast<std::uint8_t>(exact_[i] >> 16), 0};
  } else {
    std::vector<int> used;
    std::vector<std::uint64_t> counts(bins_.size());
    for (std::size_t i = 0; i < bins_.size(); ++i)
      if ((counts[i] = bins_[i].count) != 0) used.push_back(static_cast<int>(i));
    const std::vector<TBox> boxes = MedianCut(std::move(used), counts);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      TBin sum;
      for (int bin : boxes[i].bins)
        sum.count += bins_[bin].count, sum.b += bins_[bin].b, sum.g += bins_[bin].g,
            sum.r += bins_[bin].r;
      const auto mean = [&](std::uint64_t v) {
        // Rounded mean, half the count added before dividing; e.g. a sum of 10 over 4 pixels gives
        // (10 + 2) / 4 = 3. The count is never 0, as only bins with pixels enter the cut.
        return static_cast<std::uint8_t>((v + sum.count / 2) / sum.count);
      };
      table_[i] = TRGBQuad{mean(sum.b), mean(sum.g), mean(sum.r), 0};
    }
  }
  // Made from the new table each time; Map uses it, so Build must come first.
  nearest_ = std::make_unique<TNearestPalette>(table_);
  return table_;
}

void TAnimationPalette::Map(const std::uint8_t* bgr, std::size_t pixels, std::uint8_t* indices) {
  for (std::size_t i = 0; i < pixels; ++i, bgr += 3)
    indices[i] = nearest_->Find(bgr[2], bgr[1], bgr[0]);
}
