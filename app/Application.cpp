#include "app/Application.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QString>

namespace dravik {

void InitializeApplication() {
  // The name only, not the display name: the xcb platform appends a display
  // name to every window caption.
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  // Desktops find the menu entry, and with it the icon, by this name; the
  // icon is the installed one where there is one.
  QGuiApplication::setDesktopFileName(QStringLiteral(DRAVIK_APP_ID));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(DRAVIK_APP_ID)));
  // fontconfig knows no "ＭＳ Ｐゴシック" and would fall back to a Latin font;
  // IPAPGothic has the same proportional metrics.
  QFont::insertSubstitution(QString::fromUtf8(kWindowFontFamily), QStringLiteral("IPAPGothic"));
}

}  // namespace dravik
