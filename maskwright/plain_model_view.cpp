/*
 * Paints the model without OpenGL. Each paint reshades the scene into a triangle mesh, sorts the
 * triangles far to near and fills each one as a flat polygon in perspective, so nearer faces cover
 * farther ones.
 */
#include "maskwright/plain_model_view.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <numeric>

TPlainModelView::TPlainModelView(const TModelScene& scene, TViewCallbacks callbacks,
                                 QWidget* parent)
    : TViewInput<QWidget>(std::move(callbacks), parent), scene_(scene) {
  // The black fill covers the whole widget, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlainModelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  ShadeScene(scene_, mesh_);
  const std::size_t n = mesh_.Triangles();
  // An empty mesh or a zero-size widget leaves only the black fill.
  if (n == 0 || width() < 1 || height() < 1) return;
  const float* p = mesh_.positions.data();
  // Painter's order: the farthest triangle (by its mean depth) first.
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  std::sort(order_.begin(), order_.end(), [p](std::size_t a, std::size_t b) {
    // Each triangle holds nine floats, x y z for each corner, so offsets 2, 5 and 8 are its
    // depths; comparing their sums is the same as comparing their means.
    return p[a * 9 + 2] + p[a * 9 + 5] + p[a * 9 + 8] > p[b * 9 + 2] + p[b * 9 + 5] + p[b * 9 + 8];
  });
  // Half the shorter side maps to kViewField in projected units; an 800×600 widget gives a scale
  // of 300 / kViewField.
  const double scale = std::min(width(), height()) * 0.5 / kViewField;
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t t : order_) {
    const float* q = p + t * 9;
    // A triangle with any corner nearer than kFrontPlane is skipped whole, not clipped; this also
    // keeps the division by depth below away from zero.
    if (q[2] < kFrontPlane || q[5] < kFrontPlane || q[8] < kFrontPlane) continue;
    QPolygonF shape;
    for (int k = 0; k < 3; ++k)
      shape << QPointF(width() * 0.5 + q[k * 3] / q[k * 3 + 2] * scale,
                       height() * 0.5 - q[k * 3 + 1] / q[k * 3 + 2] * scale);
    const float* c = mesh_.colours.data() + t * 9;
    const QColor colour = QColor::fromRgbF(c[0], c[1], c[2]);
    painter.setPen(colour);  // an outline of its own colour closes the seams between faces
    painter.setBrush(colour);
    painter.drawPolygon(shape);
  }
}
