#include "maskwright/core/animation.h"

#include <numbers>

#include "maskwright/core/placement.h"
#include "maskwright/core/rasterizer.h"
#include "platform/background_job.h"

int PrepareRotation(TMaskCore& core, int X, int Y, int Z, int frames) {
  core.CancelRequested = false;
  float x = 0, y = 0, z = 0;
  const int n = GetRotationParms(X, Y, Z, x, y, z);
  const double step = frames > 0 ? 2.0 * n * std::numbers::pi / frames : 0.0;
  SetRotation(core, x, y, z, static_cast<float>(step));
  return n;
}

void RenderFrame(TMaskCore& core, TMaskHost& host) {
  core.View.Scene.Move(1.0);
  host.RenderView();
  host.ProcessMessages();
  RenderObject(core, host);
  UpdatePreview(core, host);
}

namespace {

// A mask on its way to the file; `ok` is the writer's.
struct TWriteSlot {
  TDIB mask;
  int index = 0;
  bool pending = false;
  bool ok = true;
};

// Waits for the frame being written; false when its write failed.
bool Drain(TWriteSlot& slot, TBackgroundJob& writer, TExportOutcome& outcome) {
  writer.Wait();
  if (!slot.pending) return true;
  slot.pending = false;
  if (!slot.ok) {
    outcome.Failed = true;
    return false;
  }
  ++outcome.Written;
  return true;
}

}  // namespace

TExportOutcome ExportFrames(TMaskCore& core, TMaskHost& host, const TExportRun& run) {
  TExportOutcome outcome;
  TWriteSlot slot;
  TBackgroundJob writer(run.Pipelined);
  for (int i = 0; i < run.Frames; ++i) {
    RenderFrame(core, host);
    if (run.Rendered) run.Rendered(core.Mask, i);
    if (!Drain(slot, writer, outcome)) return outcome;
    slot.mask = core.Mask;
    slot.index = i;
    slot.pending = true;
    writer.Start([&run, &slot] { slot.ok = run.Write(slot.mask, slot.index); });
    if (core.CancelRequested) {
      outcome.Cancelled = Drain(slot, writer, outcome);
      return outcome;
    }
  }
  Drain(slot, writer, outcome);
  return outcome;
}
