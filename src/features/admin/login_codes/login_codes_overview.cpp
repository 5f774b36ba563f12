#include "features/admin/login_codes/login_codes_overview.h"

#include "core/router/route_pages.h"
#include "core/widgets/detail_page.h"

void openLoginCodesOverview(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId)
{
    Q_UNUSED(scope);
    Q_UNUSED(organizationId);
    Q_UNUSED(stationId);
    pushDetailPage(context, QStringLiteral("Login-Codes"), [](DetailPage *page) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("login-codes"), page);
    });
}
