#pragma once
// The slot of the animation loops that writes the previous frame on a worker thread while the
// caller renders the next one. Everything here is called on the caller's thread; only the write
// function runs on the worker. Without a thread each write runs at once in Hand, with the same
// results in the same order.
#include <functional>
#include <string>

#include "platform/background_job.h"
#include "platform/dib.h"

class TFrameWriteSlot {
 public:
  // Writes one frame; false, with `reason` set where there is one, when the write failed.
  using TWrite = std::function<bool(const TDIB& frame, int index, std::string& reason)>;

  TFrameWriteSlot(bool threaded, TWrite write) : write_(std::move(write)), writer_(threaded) {}

  // Waits for the frame in hand: false when its write failed; a frame written adds one to
  // `written`. An exception of the write is thrown here.
  bool Drain(int& written);
  // The picture of the next frame, for the caller to fill between Drain and Hand.
  TDIB& Frame() { return frame_; }
  // Starts writing Frame() as frame `index`; call Drain first, or the last result is lost.
  void Hand(int index);
  int Index() const { return index_; }                   // of the frame handed last
  const std::string& Reason() const { return reason_; }  // of a failed write

 private:
  TWrite write_;
  TDIB frame_;
  int index_ = 0;
  bool pending_ = false;
  bool ok_ = true;
  std::string reason_;
  TBackgroundJob writer_;  // last, so it finishes the write before the frame goes
};
