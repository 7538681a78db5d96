/*
 * Converts print sizes between text in a chosen unit and printer dots, fits and centres the
 * picture on the page, and scales that layout down to a preview. It also loads and saves the print
 * section through one key table. On load, unit codes are held to 0..2 and sizes and margins to
 * kMaxDots, the same bound TextToDots clamps to.
 */
#include "dotweave/core/print_rules.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Millimetres per unit; any other unit code counts as 1.
double UnitFactor(int unit) {
  if (unit == kInches) return 25.4;
  if (unit == kCentimetres) return 10.0;
  return 1.0;
}

// Keeps a stored size or margin where the dialog and the printer can work with it.
constexpr int kMaxDots = 1000000;

const TIniKey<TPrintSettings> kKeys[] = {
    {"TopUnit", &TPrintSettings::TopUnit, 0, 2},
    {"LeftUnit", &TPrintSettings::LeftUnit, 0, 2},
    {"HeightUnit", &TPrintSettings::HeightUnit, 0, 2},
    {"WidthUnit", &TPrintSettings::WidthUnit, 0, 2},
    {"LeftMargin", &TPrintSettings::LeftMargin, -kMaxDots, kMaxDots},
    {"TopMargin", &TPrintSettings::TopMargin, -kMaxDots, kMaxDots},
    {"PictureWidth", &TPrintSettings::PictureWidth, 0, kMaxDots},
    {"PictureHeight", &TPrintSettings::PictureHeight, 0, kMaxDots},
    {"CenterPicture", &TPrintSettings::CenterPicture},
    {"ScalePicture", &TPrintSettings::ScalePicture},
    {"Orientation", &TPrintSettings::Orientation},
};

}  // namespace

int TextToDots(const std::string& text, int unit, double dotsPerMm) {
  double v = 0;
  // from_chars reads the leading number with a '.' decimal point whatever the locale. Text with no
  // number, an out-of-range number or infinity gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || !std::isfinite(v)) return 0;
  const double dots = dotsPerMm * v * UnitFactor(unit);
  // For example, 2 inches at 11.81 dots per mm gives 2*25.4*11.81 = 599.95, which rounds to 600.
  // The clamp keeps the int conversion in range.
  if (std::fabs(dots) > kMaxDots) return dots < 0 ? -kMaxDots : kMaxDots;
  return static_cast<int>(std::nearbyint(dots));
}

std::string DotsToText(int dots, int unit, double dotsPerMm) {
  // A non-positive resolution shows 0.000. Otherwise 600 dots at 11.81 per mm, in inches, gives
  // 2.000.
  const double value = dotsPerMm > 0 ? dots / dotsPerMm / UnitFactor(unit) : 0.0;
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, result.ptr);
}

int HeightForWidth(int width, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0) return 0;
  // The product is taken in 64 bits and the result truncates: HeightForWidth(600, 400, 300) = 450.
  // A non-positive picture width gives 0.
  return static_cast<int>(static_cast<long long>(pictureHeight) * width / pictureWidth);
}

int WidthForHeight(int height, int pictureWidth, int pictureHeight) {
  // The same ratio with width and height swapped.
  return HeightForWidth(height, pictureHeight, pictureWidth);
}

TPrintRect ApplyPrintChecks(TPrintRect r, bool scale, bool center, int pictureWidth,
                            int pictureHeight, int pageWidth, int pageHeight) {
  // The picture fills the page along its limiting side. A 400x300 picture on a 4800x6000 page has
  // 1.33 >= 0.8, so width 4800, height 3600 and left 0; otherwise full height from the top.
  if (scale && pictureHeight > 0 && pageHeight > 0) {
    if (static_cast<double>(pictureWidth) / pictureHeight >=
        static_cast<double>(pageWidth) / pageHeight) {
      r.width = pageWidth;
      r.height = HeightForWidth(r.width, pictureWidth, pictureHeight);
      r.left = 0;
    } else {
      r.height = pageHeight;
      r.width = WidthForHeight(r.height, pictureWidth, pictureHeight);
      r.top = 0;
    }
  }
  // Centring runs after scaling and overrides left and top; a picture larger than the page gets
  // negative offsets.
  if (center) {
    r.left = (pageWidth - r.width) / 2;
    r.top = (pageHeight - r.height) / 2;
  }
  return r;
}

TPrintPreview PrintPreview(const TPrintRect& r, int pageWidth, int pageHeight, int cw, int ch) {
  TPrintPreview p;
  // A non-positive page or area returns the default-constructed preview.
  if (pageWidth <= 0 || pageHeight <= 0 || cw <= 0 || ch <= 0) return p;
  // The page is fitted into the cw x ch area keeping its ratio, and every picture coordinate is
  // scaled by the same factor. A 4800x6000 page in 200x200 gives 0.8, not above 1, so a 160x200
  // preview page.
  if (static_cast<double>(pageWidth) / pageHeight > static_cast<double>(cw) / ch) {
    p.pageWidth = cw;
    p.pageHeight = static_cast<int>(static_cast<long long>(pageHeight) * cw / pageWidth);
  } else {
    p.pageHeight = ch;
    p.pageWidth = static_cast<int>(static_cast<long long>(pageWidth) * ch / pageHeight);
  }
  auto scale = [](int v, int preview, int page) {
    return static_cast<int>(static_cast<long long>(preview) * v / page);
  };
  p.picture = {scale(r.left, p.pageWidth, pageWidth), scale(r.top, p.pageHeight, pageHeight),
               scale(r.width, p.pageWidth, pageWidth), scale(r.height, p.pageHeight, pageHeight)};
  return p;
}

std::span<const TIniKey<TPrintSettings>> PrintSettingsKeys() { return kKeys; }

TPrintSettings LoadPrintSettings(const TIniFile& ini, int pictureWidth, int pictureHeight) {
  // A first print fills the page and stands in its middle; the picture's pixels taken as printer
  // dots would be a thumbnail in a corner. A stored choice stays as it is.
  TPrintSettings defaults;
  // A file with no print section starts with centring and scaling both on.
  if (!ini.SectionExists(kPrintSection)) defaults.CenterPicture = defaults.ScalePicture = true;
  TPrintSettings s;
  for (const auto& key : kKeys) ReadIniKey(ini, kPrintSection, key, s, defaults);
  // A missing stored size takes the picture's own pixel size.
  if (!ini.ValueExists(kPrintSection, "PictureWidth")) s.PictureWidth = pictureWidth;
  if (!ini.ValueExists(kPrintSection, "PictureHeight")) s.PictureHeight = pictureHeight;
  return s;
}

void SavePrintSettings(TIniFile& ini, const TPrintSettings& settings) {
  // The batch gathers all eleven writes into one file write at its end.
  TIniFile::TBatch batch(ini);
  for (const auto& key : kKeys) WriteIniKey(ini, kPrintSection, key, settings);
}
