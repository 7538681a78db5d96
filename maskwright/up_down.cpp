/*
 * Builds the control as two arrow buttons side by side with no margins or spacing, each forwarding
 * its click to Clicked with which arrow it was.
 */
#include "maskwright/up_down.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Held down, a button repeats after 300 ms and then every 50 ms; NoFocus keeps a press from taking
// focus away from the field being stepped.
QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(300);
  button->setAutoRepeatInterval(50);
  button->setFixedSize(18, 20);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent),
      previous_(ArrowButton(this, Qt::LeftArrow, "Previous")),
      next_(ArrowButton(this, Qt::RightArrow, "Next")) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  // Clicked may be unset, and calling an empty std::function would throw, so each press checks it
  // first.
  connect(previous_, &QToolButton::clicked, this, [this] {
    if (Clicked) Clicked(false);
  });
  connect(next_, &QToolButton::clicked, this, [this] {
    if (Clicked) Clicked(true);
  });
}
