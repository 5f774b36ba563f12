#include "features/admin/login_codes/quick_login_codes.h"

#include "core/router/route_pages.h"
#include "core/widgets/detail_page.h"

void showQuickLoginCodes(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId,
                         const QString &stationName)
{
    Q_UNUSED(scope);
    Q_UNUSED(organizationId);
    Q_UNUSED(stationId);
    Q_UNUSED(stationName);
    pushDetailPage(context, QStringLiteral("Login-Codes erstellen"), [](DetailPage *page) -> QWidget * {
        return new PlaceholderPage(QStringLiteral("quick-login-codes"), page);
    });
}
