// Qt's own texts (the file dialogs, the buttons of the error box) in the
// user's language, from the translations that Qt installs beside itself
// (Debian's qt6-translations-l10n). The window's own texts are Japanese
// whatever the language.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace dravik {

class QtTranslations {
 public:
  // Installs the translation for `locale` into the running application, if
  // Qt has one; without it Qt's texts stay English.
  explicit QtTranslations(const QLocale& locale);
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace dravik
