#pragma once

// Every failure that leaves an event handler is caught here and shown in the error box. Qt does
// not let exceptions travel through its own frames, so each connection and each overridden event
// handler runs its work through RunGuarded rather than letting it reach the event loop.

#include <utility>

namespace zelvano {

// Shows the exception being handled in the error box; call only inside a catch block.
void ReportCurrentFailure() noexcept;

// Runs `work`; a failure is shown in the error box and the caller goes on.
template <typename Work>
void RunGuarded(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    ReportCurrentFailure();
  }
}

// A slot that runs `handler` on `object` through RunGuarded, for connect().
template <typename Object>
auto Guarded(Object* object, void (Object::*handler)()) {
  return [object, handler] { RunGuarded([&] { (object->*handler)(); }); };
}

}  // namespace zelvano
