// The boundary between Qt and the window's event handlers: no exception
// crosses it. What a handler throws ends the handler and is shown in the
// error box; the program then goes on idle.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <functional>

class QWidget;

namespace dravik {

// Runs `handler`; shows whatever it throws in the error box owned by `owner`.
void RunHandler(QWidget* owner, const std::function<void()>& handler) noexcept;

// Makes a click on `button` run `form`'s member `handler` through RunHandler.
template <class Form>
void ConnectClick(QAbstractButton& button, Form& form, void (Form::*handler)()) {
  QObject::connect(&button, &QAbstractButton::clicked, &form, [&form, handler] {
    RunHandler(&form, [&form, handler] { (form.*handler)(); });
  });
}

}  // namespace dravik
