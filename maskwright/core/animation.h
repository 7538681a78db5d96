#pragma once
// The steps of an animation export that do not depend on a window: the turn per frame, one frame,
// the run of frames, and the names of a BMP sequence.
#include <functional>
#include <string>

#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"
#include "platform/bmp_sequence.h"  // SequenceFileName

// Clears the cancel request and gives the model frame a turn of 2·n·π / frames per Move about
// the axis of GetRotationParms(counts). Returns n.
int PrepareRotation(TMaskCore& core, int X, int Y, int Z, int frames);
// One step of the turn, the view redrawn, then the mask and its preview.
void RenderFrame(TMaskCore& core, TMaskHost& host);

// A run of exported frames. Frames are rendered in order on the calling thread, where every host
// call and `Rendered` stay; `Write` gets a copy of each mask on a thread of its own while the next
// frame is rendered (at once when not `Pipelined`), in order.
struct TExportRun {
  int Frames = 0;
  // After each frame is rendered, before it is written (the first one may open the file).
  std::function<void(const TDIB& mask, int index)> Rendered;
  // Writes one frame; false stops the run. What it throws reaches the caller of ExportFrames.
  std::function<bool(const TDIB& mask, int index)> Write;
  bool Pipelined = true;
};

struct TExportOutcome {
  int Written = 0;
  bool Failed = false;     // a Write returned false; nothing after it was written
  bool Cancelled = false;  // CancelRequested: the frame in hand was written as the last one
};

// Renders and writes run.Frames frames. Whatever way it ends, no write is still going on.
TExportOutcome ExportFrames(TMaskCore& core, TMaskHost& host, const TExportRun& run);
