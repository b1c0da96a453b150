// The request-and-refuse protocol for user actions that may be vetoed: a
// request aspect is dispatched first, any handler may set Refused, and only
// an unrefused request is performed and then announced as an action aspect
// with the same code and parameter.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/notification.h"

namespace vx {

// Runs the protocol on `observable`; answers whether the action was performed.
// `perform` carries out the action (for a window command, its default
// handling) between the request and the announcement.
template <class TRequest = TXRequestActionAspect, class TAction = TXActionAspect>
bool RequestAction(IXObservable& observable, int32_t action, int32_t param = 0,
                   const std::function<void()>& perform = {}) {
  static_assert(std::is_base_of_v<TXRequestActionAspect, TRequest>);
  static_assert(std::is_base_of_v<TXActionAspect, TAction>);
  auto request = MakeNotification<TRequest>();
  TRequest& asked = request->GetTypedAspect();
  asked.Action = action;
  asked.Param = param;
  observable.Notify(*request);
  if (asked.Refused) return false;
  if (perform) perform();
  auto done = MakeNotification<TAction>();
  done->GetTypedAspect().Action = action;
  done->GetTypedAspect().Param = param;
  observable.Notify(*done);
  return true;
}

// The cancel request of a wizard's Cancel button.
inline bool RequestCancel(IXObservable& observable, int32_t param = 0,
                          const std::function<void()>& perform = {}) {
  return RequestAction<TXRequestActionCancelAspect, TXActionCancelAspect>(observable, kActionCancel,
                                                                          param, perform);
}

}  // namespace vx
