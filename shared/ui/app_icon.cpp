#include "shared/ui/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ProgramIcon(const QString& svgResource) {
  QSvgRenderer svg(svgResource);
  QIcon icon;
  if (!svg.isValid()) return icon;
  // Drawn here rather than through an icon-engine plugin, which a desktop may not have installed.
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
