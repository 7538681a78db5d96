/*
 * A framed box painted in one colour that calls Clicked, when set, on a left-button press.
 */
#include "maskwright/color_shape.h"

#include <QMouseEvent>
#include <QPainter>

TColorShape::TColorShape(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMinimumSize(40, 30);
  setCursor(Qt::PointingHandCursor);
}

void TColorShape::SetColor(const QColor& color) {
  color_ = color;
  update();
}

// The painter ends before QFrame paints, so the frame is drawn over the colour fill.
void TColorShape::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(contentsRect(), color_);
  painter.end();
  QFrame::paintEvent(event);
}

void TColorShape::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Clicked) Clicked();
}
