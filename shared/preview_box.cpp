/*
 * Turns the DIB held by TDXPaintBox into a QImage and paints it centred in the widget, shrunk with
 * its aspect kept to fit the widget or a smaller frame, and never enlarged. Callers change the
 * picture through DIB() and must then call DIBChanged, because painting reads only the converted
 * image_, never the DIB itself.
 */
#include "shared/preview_box.h"

#include <QPainter>
#include <algorithm>

QImage ImageOfDIB(const TDIB& dib) {
  if (dib.Empty()) return {};
  // Other bit depths are converted to a true-colour copy first, and the function runs again on
  // that copy.
  if (dib.BitCount() != 8 && dib.BitCount() != 24) return ImageOfDIB(dib.ToTrueColor());
  const QImage::Format format =
      dib.BitCount() == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888;
  // The view wraps the DIB's rows as they are (top-down, padded to 4); copy() detaches from them.
  QImage view(dib.Bits(), dib.Width(), dib.Height(), static_cast<qsizetype>(dib.WidthBytes()),
              format);
  QImage image = view.copy();
  if (dib.BitCount() == 8) {
    // An indexed image needs its palette: each of the 256 DIB colour entries becomes an opaque
    // qRgb.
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
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TDXPaintBox::DIBChanged() {
  image_ = ImageOfDIB(dib_);
  update();
}

void TDXPaintBox::SetFrame(QSize frame) {
  frame_ = frame;
  update();
}

QRect TDXPaintBox::PictureRect() const {
  if (image_.isNull()) return {};
  QSize area = size();
  // An invalid or empty frame leaves the whole widget as the area; a 800x600 widget with a 640x480
  // frame gives a 640x480 area.
  if (frame_.isValid() && !frame_.isEmpty()) area = area.boundedTo(frame_);
  QSize shown = image_.size();
  // Only a picture larger than the area on some side is scaled: 1000x500 in a 640x480 area becomes
  // 640x320, while 300x200 stays 300x200.
  if (shown.width() > area.width() || shown.height() > area.height())
    shown = shown.scaled(area, Qt::KeepAspectRatio);
  // Centred in the whole widget, so the frame is centred as well.
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void TDXPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With WA_OpaquePaintEvent set, Qt clears nothing, so the whole widget is filled with the window
  // colour before the picture is drawn.
  painter.fillRect(rect(), palette().window());
  const QRect target = PictureRect();
  if (target.isEmpty()) return;
  // Shrinking a random-dot picture by nearest neighbour makes moiré; smooth it.
  if (target.size() != image_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}
