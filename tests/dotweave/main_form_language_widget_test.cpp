// The Language menu of Dotweave's main window with the shipped German file beside the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/main_form.h"
#include "platform/ini_file.h"
#include "shared/core/localizer.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the language tests. The German file is copied in only when a test asks for it. A
// stored language is written before the window is built, because the window reads its settings
// when it is constructed.
class MainFormLanguageTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
  }
  void TearDown() override {
    form_.reset();
    TTempDirTest::TearDown();
  }
  void AddGerman(const std::string& name = "Deutsch.dpix.lang") {
    fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/lang/Deutsch.dpix.lang", dir_ / name);
  }
  TMainForm& Open(const std::string& language = "") {
    // An empty language writes no settings file, so the window starts without one.
    if (!language.empty())
      std::ofstream(Path("Dotweave.cfg")) << "[Options]\nlanguage=" << language << "\n";
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    return *form_;
  }
  template <class T>
  T* Find(const char* name) const {
    T* found = form_->findChild<T*>(QString::fromLatin1(name));
    // A missing child fails the test with its name but does not stop it.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QMenu* LanguageMenu() const { return Find<QMenu>("Language1"); }
  // Entries are matched by their shown caption. A missing caption fails the test and gives null.
  QAction* Entry(const QString& caption) const {
    for (QAction* entry : LanguageMenu()->actions())
      if (entry->text() == caption) return entry;
    ADD_FAILURE() << "no Language entry " << caption.toStdString();
    return nullptr;
  }
  // A few texts of each kind: menu title, entry (with its shown shortcut), hint.
  void ExpectTexts(const char* file, const char* import, const char* hint) const {
    // The expected texts are read as UTF-8 because the German ones contain umlauts.
    EXPECT_EQ(Find<QMenu>("File1")->title(), QString::fromUtf8(file));
    EXPECT_EQ(Find<QAction>("BitmapSequencer1")->text(), QString::fromUtf8(import));
    EXPECT_EQ(Find<QToolButton>("SpMask")->toolTip(), QString::fromUtf8(hint));
  }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormLanguageTest, WithoutLanguageFilesTheMenuIsHiddenAndTextsEnglish) {
  Open("Deutsch");
  // Without a language file the stored "Deutsch" cannot apply, so the menu stays hidden and
  // English is checked.
  EXPECT_FALSE(LanguageMenu()->menuAction()->isVisible());
  EXPECT_EQ(form_->CheckedLanguage(), "English");
  ExpectTexts("&File", "Im&port animated mask\tCtrl+P", "Open depth mask file");
}

TEST_F(MainFormLanguageTest, StoredLanguageInOtherCaseIsCheckedAtStart) {
  AddGerman();
  // The language is stored in lower case, yet it still selects the entry taken from
  // Deutsch.dpix.lang.
  Open("deutsch");
  ASSERT_TRUE(LanguageMenu()->menuAction()->isVisible());
  QStringList captions;
  for (QAction* entry : LanguageMenu()->actions()) captions << entry->text();
  // English comes first, followed by the entry for the one language file present.
  EXPECT_EQ(captions, (QStringList{"English", "Deutsch"}));
  EXPECT_TRUE(Entry("Deutsch")->isChecked());
  EXPECT_FALSE(Entry("English")->isChecked());
  // The German shortcut text uses "Strg" in place of "Ctrl".
  ExpectTexts("&Datei", "Animierte Maske &importieren\tStrg+P", "Tiefenmaske öffnen");
}

TEST_F(MainFormLanguageTest, UnknownStoredLanguageLeavesEnglishChecked) {
  AddGerman();
  // A stored name that matches no file falls back to English.
  Open("Klingon");
  EXPECT_EQ(form_->CheckedLanguage(), "English");
  ExpectTexts("&File", "Im&port animated mask\tCtrl+P", "Open depth mask file");
}

TEST_F(MainFormLanguageTest, ChoosingALanguageSwitchesTheWindowAtOnceAndIsSaved) {
  AddGerman();
  Open();
  Entry("Deutsch")->trigger();
  EXPECT_EQ(form_->CheckedLanguage(), "Deutsch");
  ExpectTexts("&Datei", "Animierte Maske &importieren\tStrg+P", "Tiefenmaske öffnen");
  Entry("English")->trigger();  // back again: the window's texts come from constants
  ExpectTexts("&File", "Im&port animated mask\tCtrl+P", "Open depth mask file");
  EXPECT_FALSE(Entry("Deutsch")->isChecked());
  Entry("Deutsch")->trigger();
  // Closing writes the settings, and the last language chosen is stored under Options/language.
  form_->close();
  EXPECT_EQ(TIniFile(Path("Dotweave.cfg")).ReadString("Options", "language", ""), "Deutsch");
}

// A change of language reaches the status line at once, and Qt's own texts (the names of keys
// in menus) follow it.
TEST_F(MainFormLanguageTest, StatusLineAndKeyNamesFollowTheLanguageAtOnce) {
  AddGerman();
  const std::string mask = Path("mask.bmp");
  fs::copy_file(std::string(DW_SOURCE_DIR) + "/assets/samples/sphere_ring.bmp", mask);
  Open();
  form_->OpenMask(QString::fromStdString(mask));  // no texture chosen: random dots and a hint
  auto status = [this](int panel) {
    return Find<QLabel>(("StatusPanel" + std::to_string(panel)).c_str())->text().toStdString();
  };
  ASSERT_EQ(status(2), "640x480 24 color bits image");
  ASSERT_EQ(status(0), kNoTextureHint);
  Entry("Deutsch")->trigger();
  EXPECT_EQ(status(2), "Bild 640x480 mit 24 Farbbits");
  // The expected German hint is taken from the language file through TLocalizer, so the test does
  // not repeat the translation.
  EXPECT_EQ(status(0), TLocalizer(Path("Deutsch.dpix.lang")).Localize(kNoTextureHint));
  // This guards against a lookup that silently returned the English text.
  EXPECT_NE(status(0), kNoTextureHint);
  // NativeText asks Qt for its own translated key names, so "Strg" shows that Qt's texts followed
  // the switch.
  EXPECT_EQ(Find<QAction>("SaveAs1")->shortcut().toString(QKeySequence::NativeText), "Strg+S");
  Entry("English")->trigger();
  EXPECT_EQ(status(2), "640x480 24 color bits image");
  EXPECT_EQ(status(0), kNoTextureHint);
  EXPECT_EQ(Find<QAction>("SaveAs1")->shortcut().toString(QKeySequence::NativeText), "Ctrl+S");
}

TEST_F(MainFormLanguageTest, HiddenHintsStayHiddenInTheNewLanguage) {
  AddGerman();
  Open();
  Find<QAction>("Showhints1")->trigger();  // hints off
  Entry("Deutsch")->trigger();
  // Switching the language must not bring back hints that were turned off.
  EXPECT_TRUE(Find<QToolButton>("SpMask")->toolTip().isEmpty());
  Find<QAction>("Showhints1")->trigger();
  // Turning hints back on shows the tooltip in the current language.
  EXPECT_EQ(Find<QToolButton>("SpMask")->toolTip(), QString::fromUtf8("Tiefenmaske öffnen"));
}

TEST_F(MainFormLanguageTest, AVanishedLanguageFileGivesEnglish) {
  AddGerman();
  Open("Deutsch");
  // The file is removed after start-up. Choosing its entry again finds nothing to read, and every
  // text falls back to English.
  fs::remove(dir_ / "Deutsch.dpix.lang");
  Entry("Deutsch")->trigger();
  ExpectTexts("&File", "Im&port animated mask\tCtrl+P", "Open depth mask file");
}

TEST_F(MainFormLanguageTest, DialogsOpenedAfterTheChoiceShowTheNewLanguage) {
  AddGerman();
  Open();
  Entry("Deutsch")->trigger();
  QString title;
  ActOnModal("MediaSaveDialog", [&title](QWidget* dialog) {
    title = dialog->windowTitle();
    // The dialog is rejected, so SaveAsClick returns without saving.
    static_cast<QFileDialog*>(dialog)->reject();
  });
  form_->SaveAsClick();
  // The title was read when the dialog opened, after the switch to German.
  EXPECT_EQ(title, QString::fromUtf8("Bild speichern unter"));
}

// Every fixed text is set by the window at each change of language (the two dialog titles are
// translated when their dialogs open).
TEST_F(MainFormLanguageTest, TheWindowTranslatesEveryFixedText) {
  Open();
  // The keys are the texts the window registered for translation.
  const std::vector<std::string> keys = form_->Texts().Keys();
  for (const char* text : DotweaveMainTexts()) {
    if (std::string(text) == "Open mask file" || std::string(text) == "Save image as") continue;
    EXPECT_NE(std::find(keys.begin(), keys.end(), text), keys.end()) << text;
  }
}

}  // namespace
