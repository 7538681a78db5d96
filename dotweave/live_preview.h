#pragma once
// TLivePreview: renders the stereogram (or the stereo pair) of settings that are still being edited
// (a dialog open, a key held) on a worker thread, for the preview area only. Each request works on
// its own copies (settings, random state, pictures read here), so it never touches the window's
// engine; the newest request wins: a render still running for an older one stops at its next row
// and its picture is dropped. Request and Cancel return at once; finished pictures reach Show on
// the thread that owns this object, through a queued call.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "dotweave/core/window_rules.h"
#include "engine/stereogram/blender.h"
#include "engine/core/engine.h"

// The preview area's buffer of a picture: sized by PreviewBufferSize (`area`, `screen`), the
// picture stretched into it; 8-bit pictures take the pattern's table when there is one.
void FillPreviewBuffer(const TDIB& out, const TDIB& pattern, int bits, TPixelSize size, TDIB& buffer);

class TLivePreview : public QObject {
  Q_OBJECT

 public:
  struct TRequest {
    TStereoParams Params;
    TRandom Random;  // the window's, so the preview is the picture a render would make next
    TPixelSize Area{0, 0};
    TPixelSize Screen{1024, 768};
    // Set while the blending dialog is open: the preview is this blend laid over the window's
    // stereogram (a copy, shared by the dialog's requests) instead of a render of Params.
    struct TBlendOver {
      std::shared_ptr<const TDIB> Picture;
      TBlender Blender;
    };
    std::optional<TBlendOver> Blend = std::nullopt;
    // When set, makes the mask on the worker instead of reading MaskFileName (a mask still being
    // edited); `note` takes a remark for the user; `stale` says when a newer request came, so
    // that long work can stop. What it throws goes to Failed.
    std::function<TDIB(std::string& note, const std::function<bool()>& stale)> MakeMask = nullptr;
    // False: only the mask is made and shown (settings whose output the preview does not render).
    bool RenderStereogram = true;
  };

  explicit TLivePreview(QObject* parent = nullptr);
  ~TLivePreview() override;

  // Returns the request's number; earlier requests are dropped.
  std::uint64_t Request(TRequest request);
  // Drops every request made so far, running or waiting.
  void Cancel();

  // Called with the preview buffer of the newest request (not for failed or dropped renders).
  std::function<void(TDIB& buffer)> Show;
  // For a request with MakeMask, before Show: the mask it made and its note.
  std::function<void(TDIB& mask, const std::string& note)> ShowMask;
  // For a request with MakeMask that threw: what it threw (only for the newest request).
  std::function<void(const std::exception_ptr& error)> Failed;

 signals:
  // After Show, with the number of the request shown.
  void Shown(quint64 generation);

 private:
  void Work();
  void RenderOne(const TRequest& request, std::uint64_t generation);
  void BlendOne(const TRequest& request, std::uint64_t generation);
  void PairOne(const TRequest& request, std::uint64_t generation);
  bool Load(const TStereoParams& p, bool readMask, TDIB& mask, TDIB& texture);
  bool MakeMask(const TRequest& request, std::uint64_t generation, TDIB& mask);
  void Deliver(std::uint64_t generation, TDIB buffer);
  // Runs `call` on this object's thread if `generation` is still the newest then.
  void Post(std::uint64_t generation, std::function<void()> call);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TRequest> pending_;
  std::uint64_t pendingGeneration_ = 0;
  bool stop_ = false;
  std::atomic<std::uint64_t> latest_{0};
  // The pictures as read, kept between requests (worker thread only).
  struct TSource {
    std::string Key;
    TDIB Picture;
  };
  TSource mask_, texture_;
  // Kept between requests (worker thread only), so each render reuses its pictures' memory
  // instead of faulting in fresh pages.
  TEngine engine_;
  std::thread worker_;
};
