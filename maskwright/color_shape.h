#pragma once
// A shape filled with one colour that reports clicks: the colour swatches of the options dialog.
#include <QColor>
#include <QFrame>
#include <functional>

class TColorShape : public QFrame {
 public:
  explicit TColorShape(QWidget* parent = nullptr);

  void SetColor(const QColor& color);
  QColor Color() const { return color_; }
  std::function<void()> Clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor color_;
};
