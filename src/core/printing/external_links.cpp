/*
 * Checks web addresses and telephone numbers, then passes what is left to the platform's launcher.
 * Both paths answer false for refused input, for a missing launcher and for a launch that did not
 * work, so callers cannot tell these apart.
 */
#include "core/printing/external_links.h"

#include "core/auth/stored_accounts.h"
#include "core/platform/platform_registry.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcExternalLinks, "velmoranthix.links")

bool isOpenableWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
           && !url.host().isEmpty();
}

std::optional<QUrl> telephoneUrl(const QString &number)
{
    static const QRegularExpression dialable(QStringLiteral("^[0-9+*# ]+$"));
    if (!dialable.match(number).hasMatch())
        return std::nullopt;
    QString digits = number;
    digits.remove(QLatin1Char(' '));
    // A text of blanks alone passes the pattern and becomes empty only once they are removed.
    if (digits.isEmpty())
        return std::nullopt;
    // "#" would start a fragment: it goes percent-encoded into the path.
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // "+49 30 12#" arrives here as "+493012#" and gives "tel:+493012%23".
    url.setPath(digits, QUrl::DecodedMode);
    return url;
}

UrlLauncherLinks::UrlLauncherLinks(std::shared_ptr<LinkLauncher> launcher) : m_launcher(std::move(launcher)) {}

QCoro::Task<bool> UrlLauncherLinks::openUrl(QUrl url)
{
    if (!isOpenableWebUrl(url)) {
        // Logs the scheme alone, so the address itself stays out of the log.
        qCWarning(lcExternalLinks) << "Adresse ohne http oder https nicht geöffnet, Schema:" << url.scheme();
        co_return false;
    }
    co_return m_launcher && m_launcher->openExternally(url);
}

QCoro::Task<bool> UrlLauncherLinks::callNumber(QString number)
{
    const auto url = telephoneUrl(number);
    if (!url)
        co_return false;
    co_return m_launcher && m_launcher->openExternally(*url);
}

std::shared_ptr<ExternalLinks> buildExternalLinks(Ref &ref)
{
    PlatformRegistry *registry = ref.watch(platformRegistryProvider);
    // A null registry leads to a null launcher, which the link object accepts.
    return std::make_shared<UrlLauncherLinks>(registry ? registry->get<LinkLauncher>() : nullptr);
}

const Provider<std::shared_ptr<ExternalLinks>> externalLinksProvider(QStringLiteral("externalLinks"),
                                                                     buildExternalLinks);
