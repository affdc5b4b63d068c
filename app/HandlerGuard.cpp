/*
 * Calls a handler and turns whatever it throws into an error box, reading what() as UTF-8 for
 * standard exceptions.
 */
#include "app/HandlerGuard.h"

#include <QString>
#include <exception>

#include "app/ErrorBox.h"

namespace dravik {

void RunHandler(QWidget* owner, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(owner, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorBox(owner, QStringLiteral("不明な例外が発生しました"));
  }
}

}  // namespace dravik
