// Qt's own texts follow the user's language; the window's stay Japanese.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>

#include "app/DravikU.h"
#include "app/QtTranslations.h"
#include "tests/app/ModalDriver.h"

namespace dravik {
namespace {

// Loads Qt's translations for a locale, opens the window's two file dialogs and reads the caption
// of their Cancel buttons. A modal driver collects each caption and rejects the dialog, so that
// the click that opened it returns. Japanese must load a translation and English must need none,
// while the window's own button text is the same in both.
TEST(LanguageTest, FileDialogsSpeakTheUsersLanguage) {
  const struct {
    QLocale locale;
    bool translated;
    QString cancel;
  } cases[] = {
      {QLocale(QStringLiteral("ja_JP")), true, QStringLiteral("キャンセル")},
      {QLocale(QStringLiteral("en_US")), false, QStringLiteral("Cancel")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    const QtTranslations translations(c.locale);
    EXPECT_EQ(translations.Loaded(), c.translated);
    TDravikF DravikF;
    QStringList cancel;
    const test::ModalDriver driver([&cancel](QWidget& dialog) {
      // This is the object name inside Qt's own file dialog; a native dialog would have no such
      // child.
      auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      ASSERT_NE(buttons, nullptr);
      cancel << buttons->button(QDialogButtonBox::Cancel)->text();
      qobject_cast<QFileDialog*>(&dialog)->reject();
    });
    DravikF.Button1.click();
    DravikF.Button2.click();
    EXPECT_EQ(cancel, QStringList({c.cancel, c.cancel}));
    EXPECT_EQ(DravikF.Button1.text(), QStringLiteral("参\u3000照"));
  }
}

}  // namespace
}  // namespace dravik
