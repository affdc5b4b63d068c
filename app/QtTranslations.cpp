/*
 * Loads the qtbase translation for a locale and installs it, which needs an existing application
 * object; the destructor removes only what was installed.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace dravik {

QtTranslations::QtTranslations(const QLocale& locale) {
  loaded_ = translator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&translator_);
}

QtTranslations::~QtTranslations() {
  if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace dravik
