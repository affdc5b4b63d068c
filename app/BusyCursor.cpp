/*
 * Pushes a cursor on Qt's override stack at construction and pops it at destruction.
 */
#include "app/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace dravik {

BusyCursor::BusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace dravik
