#pragma once
// The 3D view drawn with OpenGL (fixed-function pipeline, which Mesa offers without a GPU).
#include <QOpenGLWidget>

#include "maskwright/core/view_shading.h"
#include "maskwright/model_view.h"

class TGLModelView : public TViewInput<QOpenGLWidget>, public TModelView {
 public:
  TGLModelView(const TModelScene& scene, TViewCallbacks callbacks, QWidget* parent);

  QWidget* Widget() override { return this; }
  bool Ready() const override { return isValid(); }
  void Render() override { update(); }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  const TModelScene& scene_;
  TShadedMesh mesh_;
};
