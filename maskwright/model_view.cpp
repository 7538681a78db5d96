/*
 * Chooses between the OpenGL and the painted 3D view by the running Qt platform, and turns Qt
 * mouse buttons into the button bits that the view callbacks report.
 */
#include "maskwright/model_view.h"

#include <QGuiApplication>

#include "maskwright/core/placement.h"
#include "maskwright/gl_model_view.h"
#include "maskwright/plain_model_view.h"

bool OpenGLViewSupported(const QString& platformName) {
  return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal") &&
         platformName != QLatin1String("vnc");
}

TModelView* CreateModelView(const TModelScene& scene, TViewCallbacks callbacks, QWidget* parent) {
  TModelView* view = nullptr;
  if (OpenGLViewSupported(QGuiApplication::platformName()))
    view = new TGLModelView(scene, std::move(callbacks), parent);
  else
    view = new TPlainModelView(scene, std::move(callbacks), parent);
  // Both kinds of view get the same object name, so a lookup by name finds the view whichever kind
  // was built.
  view->Widget()->setObjectName(QStringLiteral("DXDraw"));
  return view;
}

// Buttons other than left and right are dropped; with both held, both bits are set.
int MouseButtonBits(Qt::MouseButtons buttons) {
  return (buttons.testFlag(Qt::LeftButton) ? kLeftButton : 0) |
         (buttons.testFlag(Qt::RightButton) ? kRightButton : 0);
}
