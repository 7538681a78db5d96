/*
 * Builds the 8-bit depth mask. PrepareRaster turns the model's matrix and box into a pixel scale,
 * a grey scale, and scene coordinates for each column and row. RenderObject then draws every face
 * through DrawTriangle, where the larger grey wins. Large meshes go to threads in bands, each with
 * a mask of its own, merged afterwards; UpdatePreview samples the finished mask down.
 */
#include "maskwright/core/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "maskwright/core/texts.h"
#include "maskwright/core/triangle_scan.h"
#include "platform/parallel_rows.h"

TRenderPlacement PlacementNow(const TMaskCore& core) {
  TRenderPlacement at;
  // Falls back to the identity matrix and an empty mesh, so a render before any load still runs.
  at.M = core.View.ModelFrame ? core.View.ModelFrame->GetTransform() : IdentityMatrix();
  const TMeshBuilder empty;
  const TMeshBuilder& mesh = core.View.MeshBuilder ? *core.View.MeshBuilder : empty;
  // An open export keeps the box it prepared, so the depth scale k stays the same in every frame.
  at.Box = core.ExportOpen ? core.ModelBox : TransformBox(mesh.GetBox(), at.M);
  return at;
}

bool PrepareRaster(const TMaskCore& core, TRasterParams& p) {
  return PrepareRaster(core, {core.ModelMatrix, core.ModelBox}, p);
}

bool PrepareRaster(const TMaskCore& core, const TRenderPlacement& at, TRasterParams& p) {
  p.W = core.PicWidth;
  p.H = core.PicHeight;
  p.M = at.M;
  const TBox& box = at.Box;
  const float sx = std::fabs(box.max.x - box.min.x);
  const float sy = std::fabs(box.max.y - box.min.y);
  const float sz = std::fabs(box.max.z - box.min.z);
  p.zMin = box.min.z;
  // A depth extent of 9 units gives 255 / 9 ≈ 28.3 grey levels per unit.
  p.k = 255.0f / sz;
  // The largest extent fills 80% of the shorter side: a 640 x 480 mask with extent 9 gives 0.8 ·
  // 480 / 9 ≈ 42.7 pixels per unit.
  p.s = static_cast<float>(0.8 * std::min(p.W, p.H) / std::max({sx, sy, sz}));
  const float zc = p.M[3][2];
  // Scaled by Z0 over the present depth of the model's origin, so at twice the distance captured
  // at load, 42.7 becomes 21.3.
  p.s = static_cast<float>(double{p.s} * core.Z0 / zc);
  // A flat or empty model has no depth scale; a model at or behind the observer would be drawn
  // mirrored or at an infinite scale. Such masks stay all 0.
  if (!(sz > 0) || !std::isfinite(p.k) || !(zc > 0) || !(p.s > 0) || !std::isfinite(p.s))
    return false;
  p.xs.resize(p.W);
  p.ys.resize(p.H);
  // Column c lies at (c - W/2) / s: with W 640 and s 42.7, column 0 is at -7.5 and column 320 at
  // 0.
  for (int c = 0; c < p.W; ++c) p.xs[c] = c / double{p.s} - p.W * 0.5 / p.s;
  for (int r = 0; r < p.H; ++r) p.ys[r] = r / double{p.s} - p.H * 0.5 / p.s;
  return true;
}

void DrawTriangle(TDIB& mask, const TRasterParams& p, const TVector3& a, const TVector3& b,
                  const TVector3& c) {
  ScanTriangle(p, TransformPoint(a, p.M), TransformPoint(b, p.M), TransformPoint(c, p.M),
               [&mask](int row, int col, std::uint8_t g) {
                 // Keeping the larger grey makes the nearer surface win where triangles overlap.
                 std::uint8_t& at = mask.ScanLine(row)[col];
                 if (g > at) at = g;
               });
}

void DrawFace(TDIB& mask, const TRasterParams& p, const TFace& face, TMaskHost& host) {
  TVector3 v[3];
  for (int k = 0; k < 3; ++k) {
    if (!face.GetVertex(k, v[k])) {
      host.ShowError(host.Localize("Can not open vertex"));
      return;
    }
  }
  DrawTriangle(mask, p, v[0], v[1], v[2]);
}

namespace {

// Faces per hand-over to the threads, and the work one face stands for (a few pixels of a fine
// mesh): blocks keep the window's messages and the progress flowing.
constexpr long long kFaceBlock = 4096;
// RowBands gets the face count of one block and this figure to choose how many bands to use.
constexpr std::size_t kWorkPerFace = 64;

// The faces over the threads: each band of a block draws into a mask of its own and the masks
// are joined by the larger grey, the rule of every pixel anyway, so the mask is the same for any
// number of threads. Faces whose vertices cannot be read are reported afterwards, in face order,
// on the calling thread, which alone may talk to the host.
void DrawFacesInBands(TMaskCore& core, const TRasterParams& p, const TFaceArray& faces,
                      long long n, int bands, TMaskHost& host) {
  // Band 0 draws straight into core.Mask, so only the other bands need masks of their own.
  std::vector<TDIB> masks(static_cast<std::size_t>(bands - 1));
  for (TDIB& mask : masks) mask.SetSize(core.PicWidth, core.PicHeight, 8);
  // There is one list per band, so no two threads push to the same vector.
  std::vector<std::vector<long long>> unreadable(static_cast<std::size_t>(bands));
  const long long last = n - 1;
  for (long long first = 0; first < n; first += kFaceBlock) {
    const long long count = std::min(kFaceBlock, n - first);
    for (long long i = first; i < first + count; ++i)
      if (last > 10 && i % (last / 10) == 0) host.SetProgress(static_cast<int>(i * 100 / last));
    ForBands(bands, static_cast<int>(count), [&](int band, int begin, int end) {
      TDIB& mask = band == 0 ? core.Mask : masks[static_cast<std::size_t>(band - 1)];
      for (long long i = first + begin; i < first + end; ++i) {
        TVector3 v[3];
        const TFace face = faces.GetElement(i);
        if (face.GetVertex(0, v[0]) && face.GetVertex(1, v[1]) && face.GetVertex(2, v[2]))
          DrawTriangle(mask, p, v[0], v[1], v[2]);
        else
          unreadable[static_cast<std::size_t>(band)].push_back(i);
      }
    });
    for (auto& list : unreadable) {
      for (std::size_t k = 0; k < list.size(); ++k)
        host.ShowError(host.Localize("Can not open vertex"));
      list.clear();
    }
    host.ProcessMessages();
  }
  // The masks are joined by the larger grey only after every block is drawn.
  for (const TDIB& mask : masks)
    for (int y = 0; y < core.PicHeight; ++y) {
      std::uint8_t* to = core.Mask.ScanLine(y);
      const std::uint8_t* from = mask.ScanLine(y);
      for (int x = 0; x < core.PicWidth; ++x) to[x] = std::max(to[x], from[x]);
    }
}

}  // namespace

void RenderObject(TMaskCore& core, TMaskHost& host) {
  const TRenderPlacement at = PlacementNow(core);
  core.ModelMatrix = at.M;
  core.ModelBox = at.Box;
  const TMeshBuilder empty;
  const TMeshBuilder& mesh = core.View.MeshBuilder ? *core.View.MeshBuilder : empty;
  core.Mask = TDIB();
  core.Mask.SetColorTable(GreyRamp());
  core.Mask.SetSize(core.PicWidth, core.PicHeight, 8);
  TRasterParams p;
  const bool drawable = PrepareRaster(core, p);
  const TFaceArray faces = mesh.GetFaces();
  const auto n = static_cast<long long>(faces.GetSize());
  host.SetStatusText(2, host.Localize("Processing faces..."));
  const int bands =
      drawable ? RowBands(static_cast<int>(std::min<long long>(n, kFaceBlock)), kWorkPerFace) : 1;
  if (bands > 1) {
    DrawFacesInBands(core, p, faces, n, bands, host);
  } else {
    const long long last = n - 1;
    for (long long i = 0; i < n; ++i) {
      if (last > 10 && i % (last / 10) == 0) host.SetProgress(static_cast<int>(i * 100 / last));
      if (drawable) DrawFace(core.Mask, p, faces.GetElement(i), host);
      host.ProcessMessages();
    }
  }
  host.SetProgress(0);
  host.SetStatusText(2, host.Localize("Drawing..."));
  // Set even when nothing could be drawn; EmptyMaskReason can say why.
  core.MaskReady = true;
}

std::string EmptyMaskReason(const TMaskCore& core) {
  for (int y = 0; y < core.Mask.Height(); ++y) {
    const std::uint8_t* row = core.Mask.ScanLine(y);
    if (std::any_of(row, row + core.Mask.Width(), [](std::uint8_t v) { return v != 0; })) return "";
  }
  if (!core.View.MeshBuilder || core.View.MeshBuilder->Triangles().empty())
    return "the model has no faces";
  // Also taken when the origin's depth is NaN, since NaN fails the > 0 test.
  if (!(core.ModelMatrix[3][2] > 0)) return "the model is at or behind the observer";
  TRasterParams p;
  if (!PrepareRaster(core, p)) return "the model has no depth";
  return "the model lies outside the picture";
}

void PreviewSize(int W, int H, int bw, int bh, int SW, int SH, int& pw, int& ph) {
  pw = W;
  ph = H;
  if (static_cast<double>(W) / H < static_cast<double>(bw) / bh) {
    if (W > SW) {
      ph = SH;
      // Computed in long long so that the product of a side and the screen size cannot overflow
      // int.
      pw = static_cast<int>(static_cast<long long>(W) * SH / H);
    }
  } else if (H > SH) {
    pw = SW;
    ph = static_cast<int>(static_cast<long long>(H) * SW / W);
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
}

void UpdatePreview(TMaskCore& core, TMaskHost& host) {
  int bw = 0, bh = 0, SW = 0, SH = 0;
  host.PreviewBoxSize(bw, bh);
  host.ScreenSize(SW, SH);
  const int W = core.Mask.Width(), H = core.Mask.Height();
  // A missing or non-8-bit mask, or a box with no area, leaves the preview as it was.
  if (core.Mask.Empty() || core.Mask.BitCount() != 8 || bw < 1 || bh < 1) return;
  host.SetStatusText(2, host.Localize("Drawing..."));
  int pw = 0, ph = 0;
  PreviewSize(W, H, bw, bh, std::max(SW, 1), std::max(SH, 1), pw, ph);
  core.Preview = TDIB();
  core.Preview.SetColorTable(GreyRamp());
  core.Preview.SetSize(pw, ph, 8);
  for (int y = 0; y < ph; ++y) {
    // Nearest-row sampling: with H 480 and ph 240, preview row y takes mask row 2y.
    const std::uint8_t* src =
        core.Mask.ScanLine(static_cast<int>(static_cast<long long>(y) * H / ph));
    std::uint8_t* dst = core.Preview.ScanLine(y);
    for (int x = 0; x < pw; ++x) dst[x] = src[static_cast<long long>(x) * W / pw];
  }
  const std::string size = std::to_string(W) + " x " + std::to_string(H);
  host.SetStatusText(2, ReplaceFirst(host.Localize("%s depth mask ready"), "%s", size));
  host.ShowPreview();
}
