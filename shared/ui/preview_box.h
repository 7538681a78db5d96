#pragma once
// TDXPaintBox: the preview area. Paints its own picture centred, shrunk to fit the area with its
// aspect kept, and never enlarged. In full screen it can show a frame of a lower display mode: the
// picture is laid into the frame as above, and the frame is magnified to fill the area as a
// monitor shows that mode (aspect kept, nearest neighbour, black bars).
#include <QImage>
#include <QSize>
#include <QWidget>

#include "platform/dib.h"

class TDXPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TDXPaintBox(QWidget* parent = nullptr);

  TDIB& DIB() { return dib_; }
  const TDIB& DIB() const { return dib_; }
  // Call after DIB() changed: rebuilds what is painted and repaints.
  void DIBChanged();

  // Shows the picture in a display-mode frame of this size (an empty size: the whole area).
  void SetFrame(QSize frame);
  QSize Frame() const { return frame_; }

  // Where the picture lands in the widget at its present size.
  QRect PictureRect() const;
  // Where the magnified mode frame lands (the whole widget without a frame).
  QRect FrameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TDIB dib_;
  bool HasFrame() const { return frame_.isValid() && !frame_.isEmpty(); }
  // Where the picture lies inside an area of this size.
  QRect FittedRect(QSize area) const;
  void RebuildFrameImage();

  QImage image_;  // shares nothing with dib_: rebuilt by DIBChanged
  QSize frame_;
  QImage frameImage_;  // the mode frame with the picture laid in, before magnification
};

// Where a frame of a lower display mode lands in an area: magnified as far as it fits with its
// aspect kept (as a monitor shows that mode), centred. Empty when either is empty.
QRect MagnifiedFrame(QSize frame, QSize area);

// The picture as a QImage (24-bit and 8-bit pictures; others are converted to 24 bits first).
QImage ImageOfDIB(const TDIB& dib);
