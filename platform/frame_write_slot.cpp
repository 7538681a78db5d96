/*
 * Hand starts a frame's write on the worker and Drain waits for it, counting each frame once.
 */
#include "platform/frame_write_slot.h"

bool TFrameWriteSlot::Drain(int& written) {
  writer_.Wait();
  if (!pending_) return true;
  pending_ = false;
  if (ok_) ++written;
  return ok_;
}

void TFrameWriteSlot::Hand(int index) {
  index_ = index;
  pending_ = true;
  writer_.Start([this] {
    reason_.clear();
    ok_ = write_(frame_, index_, reason_);
  });
}
