#pragma once
// A horizontal up-down control: two arrow buttons that repeat while held. It has no position
// and so never reaches an end stop; each press reports which arrow it was.
#include <QWidget>
#include <functional>

class QToolButton;

class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* parent = nullptr);

  // Called with true for the right (next) arrow, false for the left (previous) one.
  std::function<void(bool next)> Clicked;

  QToolButton* Previous() const { return previous_; }
  QToolButton* Next() const { return next_; }

 private:
  QToolButton* previous_;
  QToolButton* next_;
};
