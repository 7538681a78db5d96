#pragma once
// The 3D view without OpenGL: the shaded triangles painted far to near.
#include <QWidget>
#include <vector>

#include "maskwright/core/view_shading.h"
#include "maskwright/model_view.h"

class TPlainModelView : public TViewInput<QWidget>, public TModelView {
 public:
  TPlainModelView(const TModelScene& scene, TViewCallbacks callbacks, QWidget* parent);

  QWidget* Widget() override { return this; }
  bool Ready() const override { return true; }
  void Render() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TModelScene& scene_;
  TShadedMesh mesh_;
  std::vector<std::size_t> order_;
};
