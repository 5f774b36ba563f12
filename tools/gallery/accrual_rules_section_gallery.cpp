/*
 * Shows the accrual rules section to a signed-in plain member and returns a picture of it. A local
 * server supplies the data, and a scope carries the client and the session; both are ready before
 * the section is created. The picture is taken only when two named widgets have appeared and a
 * short pause has passed.
 */
#include "gallery/accrual_rules_section_gallery.h"

#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "features/admin/accrual_rules/accrual_rules_section.h"

#include "support/samples/admin_samples.h"
#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QStringList accrualRulesSectionGalleryPages()
{
    return {u"admin-accrual-rules-member"_s};
}

QImage renderAccrualRulesSectionGalleryPage(const QString &page, QSize windowSize)
{
    if (!accrualRulesSectionGalleryPages().contains(page))
        return {};
    // Server, scope and window are declared in this order so that the window with its section is
    // destroyed first and the server last.
    HttpTestServer server;
    testing_support::serveAccountTypeSamples(server);
    ProviderScope scope;
    scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
    // The role Member with an active membership is what makes this the view of an ordinary user.
    // The organization id must be the 3 that the section is created with.
    Session member;
    member.user.id = 4;
    MeOrganization organization;
    organization.organizationId = 3;
    organization.organizationName = u"Klinikum Nord"_s;
    organization.status = MembershipStatus::Active;
    organization.role = OrgRole::Member;
    member.organization = organization;
    scope.overrideWithValue(sessionProvider, std::optional<Session>(member));

    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().canvas());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *section = new AccrualRulesSection(scope, 3);
    column->addWidget(section);
    window.show();
    // The types come with their own request: the groups have their icons once the line of types without rules shows.
    if (!testing_support::waitForWidget(section, u"accrual-group-5"_s, 10000)
        || !testing_support::waitForWidget(section, u"accrual-rules-without"_s, 10000))
        return {};
    // The condition never holds, so this is a plain pause of 300 ms before the picture.
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
    return window.grab().toImage();
}

void registerAccrualRulesSectionGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, accrualRulesSectionGalleryPages(), renderAccrualRulesSectionGalleryPage);
}
