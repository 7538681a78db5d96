/*
 * Gives each window test a temporary program folder holding the torus and pyramid samples, with
 * XDG_CONFIG_HOME and XDG_DATA_HOME pointed at folders inside it, and builds the main window on
 * that folder on demand. Open only constructs the window, while OpenShown also places it at 900 x
 * 600, shows it and runs pending events. TearDown destroys the window before it restores the two
 * variables, so the window never outlives them.
 */
#pragma once
// Shared by Maskwright's window tests: a main window on a fresh program folder with the sample
// models beside it and XDG folders of its own; modal dialogs are answered with ActOnModal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../shared/ui/qt_test_app.h"
#include "../support/env_var.h"
#include "../support/temp_dir.h"
#include "maskwright/main_form.h"

class MaskwrightWindowTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    for (const char* model : {"torus.3ds", "pyramid.3ds"})
      std::filesystem::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/" + model,
                                 Path(model));
    config_ = std::make_unique<testsupport::TEnvVar>("XDG_CONFIG_HOME", Path("xdg-config"));
    data_ = std::make_unique<testsupport::TEnvVar>("XDG_DATA_HOME", Path("xdg-data"));
  }
  void TearDown() override {
    form_.reset();
    data_.reset();
    config_.reset();
    TTempDirTest::TearDown();
  }
  TMainForm& Open() {
    // Assigning form_ destroys an earlier window only after the new one is built, so tests that
    // need the old window gone first reset form_ themselves.
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    return *form_;
  }
  TMainForm& OpenShown() {
    TMainForm& form = Open();
    form.setGeometry(40, 40, 900, 600);
    form.show();
    QApplication::processEvents();
    return form;
  }
  QString Model(const char* name) const { return QString::fromStdString(Path(name)); }
  std::string Cfg() const { return Path("Depthsmith.cfg"); }

  template <class T>
  T* Find(const char* name) const {
    T* found = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<testsupport::TEnvVar> config_;
  std::unique_ptr<testsupport::TEnvVar> data_;
};
