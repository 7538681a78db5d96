/*
 * Turns the model by a fixed step for each rendered frame and runs an export. Frames render in
 * order on the calling thread and pass through a write slot. The slot is drained before its frame
 * is overwritten, so at most one write is pending at a time.
 */
#include "maskwright/core/animation.h"

#include <numbers>

#include "maskwright/core/placement.h"
#include "maskwright/core/rasterizer.h"
#include "platform/frame_write_slot.h"

int PrepareRotation(TMaskCore& core, int X, int Y, int Z, int frames) {
  core.CancelRequested = false;
  float x = 0, y = 0, z = 0;
  const int n = GetRotationParms(X, Y, Z, x, y, z);
  // With n 1 and 60 frames the step is 2π / 60 ≈ 0.105 rad per Move; no frames gives a step of 0.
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

// Waits for the mask being written; false when its write failed.
bool Drain(TFrameWriteSlot& slot, TExportOutcome& outcome) {
  if (slot.Drain(outcome.Written)) return true;
  outcome.Failed = true;
  return false;
}

}  // namespace

TExportOutcome ExportFrames(TMaskCore& core, TMaskHost& host, const TExportRun& run) {
  TExportOutcome outcome;
  TFrameWriteSlot slot(run.Pipelined, [&run](const TDIB& mask, int index, std::string&) {
    return run.Write(mask, index);
  });
  for (int i = 0; i < run.Frames; ++i) {
    RenderFrame(core, host);
    if (run.Rendered) run.Rendered(core.Mask, i);
    if (!Drain(slot, outcome)) return outcome;
    // This comes only after the drain above, so the pending write never sees its mask replaced.
    slot.Frame() = core.Mask;
    slot.Hand(i);
    if (core.CancelRequested) {
      outcome.Cancelled = Drain(slot, outcome);
      return outcome;
    }
  }
  Drain(slot, outcome);
  return outcome;
}
