#pragma once

// The revision of the notifications: a whole number that starts at 0 and
// goes up by one whenever the notification poller finds a notification newer
// than any seen before. Lists that notifications may change watch it and
// fetch again; it lives for the whole run.
//
//   inline const FutureProvider<QList<SwapDto>> mySwapsProvider("mySwaps", [](Ref ref) -> QCoro::Task<QList<SwapDto>> {
//       (void)ref.watch(notificationsRevisionProvider);
//       ...
//   });
//   scope.controller(notificationsRevisionProvider).bump();   // the poller, on news

#include "core/state/provider.h"

class NotificationsRevision final : public Controller<int> {
public:
    int build(Ref &ref) override;
    // Tells every watcher that there is news; gives the revision before.
    int bump();
};

extern const ControllerProvider<NotificationsRevision> notificationsRevisionProvider;
