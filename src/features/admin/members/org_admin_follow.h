#pragma once

// What the member detail and the organisation tab share: they show a
// provider's value and build their controls by the viewer's right as
// organisation administrator, so a change of either shows the value again.
//
//   followWithOrgAdminRight(this, scope, organizationDetailsProvider(id), view, &m_admin);

#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/state_views.h"

#include <memory>
#include <optional>

template<typename T, typename P>
void followWithOrgAdminRight(QWidget *owner, ProviderScope &scope, const P &provider, AsyncValueView<T> *view,
                             bool *admin)
{
    auto last = std::make_shared<AsyncValue<T>>();
    watchProvider(owner, scope, sessionProvider, [view, last, admin](const std::optional<Session> &session) {
        const bool now = session && session->isOrgAdmin();
        if (now == *admin)
            return;
        *admin = now;
        if (last->hasValue() || last->hasError())
            view->setValue(*last);
    });
    watchProvider(owner, scope, provider, [view, last](const AsyncValue<T> &value) {
        *last = value;
        view->setValue(value);
    });
}
