#pragma once
// The 3D view of the model ("DXDraw"): an OpenGL widget where the platform can show one, a plain
// painted widget elsewhere (offscreen, minimal and vnc platforms crash in QOpenGLWidget). Both
// draw the scene's shaded triangles in perspective from the observer at the origin, and both
// report mouse presses and moves to the main window, which turns them into placement steps.
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <functional>

#include "maskwright/core/scene.h"

struct TViewCallbacks {
  std::function<void(QPoint)> Pressed;
  // Position, held buttons (TMouseButton bits) and whether Shift is down.
  std::function<void(QPoint, int, bool)> Moved;
  // A wheel turn over the view (its angle delta).
  std::function<void(int)> Wheel;
};

class TModelView {
 public:
  virtual ~TModelView() = default;
  virtual QWidget* Widget() = 0;
  // Whether the view can draw now.
  virtual bool Ready() const = 0;
  // Draws the scene as it is now.
  virtual void Render() = 0;
};

// Whether QOpenGLWidget may be used on the Qt platform of this name.
bool OpenGLViewSupported(const QString& platformName);

// The view for the running platform, a child of `parent`; it reads `scene` at every drawing.
TModelView* CreateModelView(const TModelScene& scene, TViewCallbacks callbacks, QWidget* parent);

int MouseButtonBits(Qt::MouseButtons buttons);

// The mouse handling both views share.
template <class TBase>
class TViewInput : public TBase {
 public:
  explicit TViewInput(TViewCallbacks callbacks, QWidget* parent)
      : TBase(parent), callbacks_(std::move(callbacks)) {
    this->setFocusPolicy(Qt::ClickFocus);
    this->setMouseTracking(false);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    this->setFocus(Qt::MouseFocusReason);
    if (callbacks_.Pressed) callbacks_.Pressed(event->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (callbacks_.Moved)
      callbacks_.Moved(event->position().toPoint(), MouseButtonBits(event->buttons()),
                       event->modifiers().testFlag(Qt::ShiftModifier));
  }
  void wheelEvent(QWheelEvent* event) override {
    if (!callbacks_.Wheel) return event->ignore();
    callbacks_.Wheel(event->angleDelta().y());
    event->accept();
  }

 private:
  TViewCallbacks callbacks_;
};
