#include "maskwright/gl_model_view.h"

#include <GL/gl.h>

TGLModelView::TGLModelView(const TModelScene& scene, TViewCallbacks callbacks, QWidget* parent)
    : TViewInput<QOpenGLWidget>(std::move(callbacks), parent), scene_(scene) {}

void TGLModelView::initializeGL() {
  glClearColor(0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);  // the colours come lit from ShadeScene
  glShadeModel(GL_FLAT);
}

void TGLModelView::paintGL() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ShadeScene(scene_, mesh_);
  if (mesh_.Triangles() == 0 || width() < 1 || height() < 1) return;
  // The smaller side spans kViewField each way at distance 1, as a camera's field does.
  const double aspect = static_cast<double>(width()) / height();
  const double fx = aspect >= 1 ? kViewField * aspect : kViewField;
  const double fy = aspect >= 1 ? kViewField : kViewField / aspect;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-fx, fx, -fy, fy, kFrontPlane, TScene::kBackPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1, 1, -1);  // the scene's observer looks along +z, OpenGL's along -z
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh_.positions.data());
  glColorPointer(3, GL_FLOAT, 0, mesh_.colours.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh_.Triangles() * 3));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
