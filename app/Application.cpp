#include "app/Application.h"

#include <QCoreApplication>
#include <QFont>
#include <QString>

namespace dravik {

void InitializeApplication() {
  // The name only, not the display name: the xcb platform appends a display
  // name to every window caption.
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  // fontconfig knows no "ＭＳ Ｐゴシック" and would fall back to a Latin font;
  // IPAPGothic has the same proportional metrics.
  QFont::insertSubstitution(QString::fromUtf8(kWindowFontFamily), QStringLiteral("IPAPGothic"));
}

}  // namespace dravik
