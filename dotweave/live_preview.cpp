#include "dotweave/live_preview.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "engine/masks/fit_mask.h"
#include "engine/pairs/pair_output.h"
#include "engine/pairs/view_synthesis.h"
#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/renderer.h"

namespace {

// Cancels its render at the next row once a newer request exists.
struct TPreviewHost : TQuietHost {
  TEngine* Engine = nullptr;
  const std::atomic<std::uint64_t>* Latest = nullptr;
  std::uint64_t Generation = 0;
  bool Stale() const { return Latest->load() != Generation; }
  void ProcessMessages() override {
    if (Stale()) Engine->CancelRequested = true;
  }
};

// A file's identity for the cache: its name and when it last changed ("" when missing).
std::string FileKey(const std::string& name, int extra) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(name, error);
  if (error) return "";
  return name + '\n' + std::to_string(time.time_since_epoch().count()) + '\n' + std::to_string(extra);
}

}  // namespace

void FillPreviewBuffer(const TDIB& out, const TDIB& pattern, int bits, TPixelSize size,
                       TDIB& buffer) {
  if (bits == 8) buffer.SetColorTable(pattern.Empty() ? out.ColorTable() : pattern.ColorTable());
  buffer.SetSize(size.Width, size.Height, bits);
  if (!buffer.Empty()) StretchCopy(out, buffer, 0, 0, size.Width, size.Height);
}

TLivePreview::TLivePreview(QObject* parent) : QObject(parent), worker_([this] { Work(); }) {}

TLivePreview::~TLivePreview() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    latest_.fetch_add(1);  // stops a render in hand at its next row
  }
  wake_.notify_one();
  worker_.join();
}

std::uint64_t TLivePreview::Request(TRequest request) {
  std::uint64_t generation;
  {
    const std::lock_guard lock(mutex_);
    generation = latest_.fetch_add(1) + 1;
    pending_ = std::move(request);
    pendingGeneration_ = generation;
  }
  wake_.notify_one();
  return generation;
}

void TLivePreview::Cancel() {
  const std::lock_guard lock(mutex_);
  latest_.fetch_add(1);
  pending_.reset();
}

void TLivePreview::Work() {
  for (;;) {
    TRequest request;
    std::uint64_t generation;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_; });
      if (stop_) return;
      request = std::move(*pending_);
      pending_.reset();
      generation = pendingGeneration_;
    }
    RenderOne(request, generation);
  }
}

// The pictures as ReloadPix reads them, read again only when the file changed. False when a file
// is missing (ReloadPix then renders nothing either).
bool TLivePreview::Load(const TStereoParams& p, bool readMask, TDIB& mask, TDIB& texture) {
  if (readMask) {
    const std::string maskKey = FileKey(p.MaskFileName, 0);
    if (maskKey.empty()) return false;
    if (maskKey != mask_.Key) {
      mask_ = {};
      if (!LoadMaskImage(mask_.Picture, p.MaskFileName)) return false;
      mask_.Key = maskKey;
    }
    mask = mask_.Picture;
  }
  if (p.Randm) return true;
  const std::string textureKey = FileKey(p.FonFileName, p.BitRate);
  if (textureKey.empty()) return false;
  if (textureKey != texture_.Key) {
    texture_ = {};
    if (!LoadInDib(texture_.Picture, p.FonFileName, p.BitRate)) return false;
    texture_.Key = textureKey;
  }
  texture = texture_.Picture;
  return true;
}

void TLivePreview::RenderOne(const TRequest& request, std::uint64_t generation) {
  if (request.Blend) return BlendOne(request, generation);
  if (IsPairOutput(request.Params) && !request.MakeMask) return PairOne(request, generation);
  TEngine& engine = engine_;
  TPreviewHost host;
  host.Engine = &engine;
  host.Latest = &latest_;
  host.Generation = generation;
  engine.Host = &host;
  // The host lives for this request only.
  const std::unique_ptr<TEngine, void (*)(TEngine*)> unhook(&engine,
                                                           [](TEngine* e) { e->Host = nullptr; });
  engine.CancelRequested = false;
  engine.Params = request.Params;
  engine.Random = request.Random;
  TDIB buffer;
  try {
    if (request.MakeMask && !MakeMask(request, generation, engine.MaskImage)) return;
    if (!request.RenderStereogram) return;
    if (!Load(engine.Params, !request.MakeMask, engine.MaskImage, engine.PatternImage) ||
        host.Stale())
      return;
    RenderLoaded(engine);
    if (engine.CancelRequested || host.Stale() || engine.OutputImage.Empty()) return;
    const TDIB& out = engine.OutputImage;
    const TPixelSize size =
        PreviewBufferSize(out.Width(), out.Height(), request.Area.Width, request.Area.Height,
                          request.Screen.Width, request.Screen.Height);
    FillPreviewBuffer(out, engine.PatternImage, RenderBitCount(engine.Params), size, buffer);
  } catch (...) {
    return;  // the dialog's OK shows the error when the real render meets it
  }
  Deliver(generation, std::move(buffer));
}

// The pair as the render makes it, from the files as they are now.
void TLivePreview::PairOne(const TRequest& request, std::uint64_t generation) {
  TDIB buffer;
  try {
    TMaskDepth kind = TMaskDepth::kGrey8;
    const TDIB mask = LoadViewMask(request.Params.MaskFileName, kind);
    const TDIB picture = LoadScenePicture(request.Params.FonFileName);
    if (latest_.load() != generation) return;
    const TDIB pair = MakeOutputPair(mask, kind, picture, request.Params);
    if (latest_.load() != generation) return;
    const TPixelSize size =
        PreviewBufferSize(pair.Width(), pair.Height(), request.Area.Width, request.Area.Height,
                          request.Screen.Width, request.Screen.Height);
    FillPreviewBuffer(pair, TDIB(), pair.BitCount() == 8 ? 8 : 24, size, buffer);
  } catch (...) {
    return;  // the dialog's OK shows the error when the real render meets it
  }
  Deliver(generation, std::move(buffer));
}

// The blend as "Apply" would lay it over the whole picture, then shrunk as the window shows it.
void TLivePreview::BlendOne(const TRequest& request, std::uint64_t generation) {
  const TDIB& picture = *request.Blend->Picture;
  TBlender blender = request.Blend->Blender;
  blender.Preview = true;  // no progress or message pumping from this thread
  blender.ProgressBar = nullptr;
  TDIB blended, buffer;
  try {
    blended.SetColorTable(picture.ColorTable());
    blended.SetSize(picture.Width(), picture.Height(), picture.BitCount());
    blender.Blend(picture, blended);
    if (latest_.load() != generation) return;
    const TPixelSize size =
        PreviewBufferSize(picture.Width(), picture.Height(), request.Area.Width,
                          request.Area.Height, request.Screen.Width, request.Screen.Height);
    // The blend keeps the depth of the picture shown (a pair is 24-bit whatever BitRate says).
    FillPreviewBuffer(blended, TDIB(), blended.BitCount(), size, buffer);
  } catch (...) {
    return;  // "Apply" reports what fails
  }
  Deliver(generation, std::move(buffer));
}

// A mask made for the request; false when making it threw (the message goes to Failed).
bool TLivePreview::MakeMask(const TRequest& request, std::uint64_t generation, TDIB& mask) {
  std::string note;
  try {
    mask = request.MakeMask(note, [this, generation] { return latest_.load() != generation; });
  } catch (...) {
    if (latest_.load() != generation) return false;  // stopped for a newer request
    Post(generation, [this, error = std::current_exception()] {
      if (Failed) Failed(error);
    });
    return false;
  }
  Post(generation, [this, made = std::make_shared<TDIB>(mask), note] {
    if (ShowMask) ShowMask(*made, note);
  });
  return true;
}

void TLivePreview::Deliver(std::uint64_t generation, TDIB buffer) {
  Post(generation, [this, generation, shown = std::make_shared<TDIB>(std::move(buffer))] {
    if (Show) Show(*shown);
    emit Shown(generation);
  });
}

void TLivePreview::Post(std::uint64_t generation, std::function<void()> call) {
  QMetaObject::invokeMethod(
      this,
      [this, generation, call = std::move(call)] {
        if (generation == latest_.load()) call();  // else a newer request came meanwhile
      },
      Qt::QueuedConnection);
}
