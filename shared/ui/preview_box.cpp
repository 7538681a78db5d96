/*
 * Turns the DIB into a QImage and places it in the widget. Without a mode frame the picture is
 * fitted straight into the widget. With a frame, RebuildFrameImage lays the fitted picture into a
 * black frame-sized image once, and paintEvent only magnifies that image. image_ and frameImage_
 * are caches rebuilt only by DIBChanged and SetFrame, so either must follow any change.
 */
#include "shared/ui/preview_box.h"

#include <QPainter>
#include <algorithm>

QImage ImageOfDIB(const TDIB& dib) {
  if (dib.Empty()) return {};
  // Other depths are converted to true colour and passed through again.
  if (dib.BitCount() != 8 && dib.BitCount() != 24) return ImageOfDIB(dib.ToTrueColor());
  const QImage::Format format =
      dib.BitCount() == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
  // The view wraps the DIB's rows as they are (top-down, padded to 4); copy() detaches from them.
  QImage view(dib.Bits(), dib.Width(), dib.Height(), static_cast<qsizetype>(dib.WidthBytes()),
              format);
  QImage image = view.copy();
  if (dib.BitCount() == 8) {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
      const TRGBQuad& q = dib.ColorTable()[i];
      table[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    image.setColorTable(table);
  }
  return image;
}

TDXPaintBox::TDXPaintBox(QWidget* parent) : QWidget(parent) {
  // paintEvent fills every pixel itself, starting with the window colour, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

QRect MagnifiedFrame(QSize frame, QSize area) {
  if (frame.isEmpty() || area.isEmpty()) return {};
  // Compare area.width / frame.width with area.height / frame.height without rounding.
  const bool widthBound =
      1LL * area.width() * frame.height() <= 1LL * area.height() * frame.width();
  const int w = widthBound ? area.width()
                           : static_cast<int>(1LL * frame.width() * area.height() / frame.height());
  const int h = widthBound ? static_cast<int>(1LL * frame.height() * area.width() / frame.width())
                           : area.height();
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void TDXPaintBox::DIBChanged() {
  image_ = ImageOfDIB(dib_);
  RebuildFrameImage();
  update();
}

void TDXPaintBox::SetFrame(QSize frame) {
  frame_ = frame;
  RebuildFrameImage();
  update();
}

QRect TDXPaintBox::FittedRect(QSize area) const {
  if (image_.isNull()) return {};
  // Shrinks only, for example 800 x 600 into 400 x 400 gives 400 x 300 at top 50.
  QSize shown = image_.size();
  if (shown.width() > area.width() || shown.height() > area.height())
    shown = shown.scaled(area, Qt::KeepAspectRatio);
  return QRect(QPoint((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2),
               shown);
}

QRect TDXPaintBox::FrameRect() const {
  if (!HasFrame()) return rect();
  return MagnifiedFrame(frame_, size());
}

QRect TDXPaintBox::PictureRect() const {
  if (!HasFrame()) return FittedRect(size());
  const QRect inFrame = FittedRect(frame_);
  const QRect f = FrameRect();
  if (inFrame.isEmpty() || f.isEmpty()) return {};
  // Each edge maps through the magnification, using right + 1 as the exclusive edge, so the result
  // lines up with the magnified frame pixels. Example: frame width 640 shown 1600 wide from 160, x
  // = 80 gives 360.
  auto mapX = [&](int x) {
    return f.left() + static_cast<int>(1LL * x * f.width() / frame_.width());
  };
  auto mapY = [&](int y) {
    return f.top() + static_cast<int>(1LL * y * f.height() / frame_.height());
  };
  return QRect(QPoint(mapX(inFrame.left()), mapY(inFrame.top())),
               QPoint(mapX(inFrame.right() + 1) - 1, mapY(inFrame.bottom() + 1) - 1));
}

// Drawn once per picture or frame: painting then only magnifies it.
void TDXPaintBox::RebuildFrameImage() {
  // Cleared first so a stale frame never outlives a removed frame or an empty picture.
  frameImage_ = QImage();
  if (!HasFrame() || image_.isNull()) return;
  frameImage_ = QImage(frame_, QImage::Format_RGB32);
  frameImage_.fill(Qt::black);
  QPainter painter(&frameImage_);
  const QRect target = FittedRect(frame_);
  if (target.size() != image_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}

void TDXPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (HasFrame()) {
    // Nearest neighbour, never smoothed: the dots of a stereogram must stay sharp.
    if (!frameImage_.isNull()) painter.drawImage(FrameRect(), frameImage_);
    return;
  }
  const QRect target = PictureRect();
  if (target.isEmpty()) return;
  // Shrinking a random-dot picture by nearest neighbour makes moiré; smooth it.
  if (target.size() != image_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}
