#include "maskwright/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace {

QPixmap IconPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The depth mask behind: a square whose grey grows towards a bright, near centre.
  QRadialGradient depth(QPointF(s * 0.62, s * 0.62), s * 0.42);
  depth.setColorAt(0, QColor(250, 250, 250));
  depth.setColorAt(1, QColor(20, 20, 20));
  p.setPen(QPen(QColor(40, 40, 40), s / 32));
  p.setBrush(depth);
  p.drawRoundedRect(QRectF(s * 0.26, s * 0.26, s * 0.70, s * 0.70), s * 0.08, s * 0.08);
  // The model in front: a lit sphere in the model's cyan.
  QRadialGradient lit(QPointF(s * 0.30, s * 0.28), s * 0.40, QPointF(s * 0.24, s * 0.22));
  lit.setColorAt(0, QColor(235, 255, 255));
  lit.setColorAt(0.45, QColor(120, 220, 230));
  lit.setColorAt(1, QColor(20, 80, 100));
  p.setPen(QPen(QColor(10, 50, 60), s / 32));
  p.setBrush(lit);
  p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.56, s * 0.56));
  return pixmap;
}

}  // namespace

QIcon MaskwrightIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(IconPicture(size));
  return icon;
}
