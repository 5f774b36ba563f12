#pragma once

// Opens web addresses and telephone numbers outside the program.
//
//   const bool opened = co_await scope.read(externalLinksProvider)->openUrl(link);
//
// Addresses come from the server or from other users, so only "http" and
// "https" are opened; anything else (file:, javascript:, custom schemes)
// is refused as if no application took it.

#include "core/platform/link_launcher.h"
#include "core/state/provider.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ExternalLinks {
public:
    virtual ~ExternalLinks() = default;
    // True when the system accepted the address; false when it is no web address
    // or no application took it.
    [[nodiscard]] virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
    // Dials the number; false when it holds anything but digits, "+", "*", "#" and blanks.
    [[nodiscard]] virtual QCoro::Task<bool> callNumber(QString number) = 0;
};

// A web address that may be opened: absolute, "http" or "https", with a host.
[[nodiscard]] bool isOpenableWebUrl(const QUrl &url);
// "tel:" and the number without blanks, or none for anything but digits, "+", "*", "#" and blanks.
[[nodiscard]] std::optional<QUrl> telephoneUrl(const QString &number);

class UrlLauncherLinks final : public ExternalLinks {
public:
    explicit UrlLauncherLinks(std::shared_ptr<LinkLauncher> launcher);

    QCoro::Task<bool> openUrl(QUrl url) override;
    QCoro::Task<bool> callNumber(QString number) override;

private:
    std::shared_ptr<LinkLauncher> m_launcher;
};

[[nodiscard]] std::shared_ptr<ExternalLinks> buildExternalLinks(Ref &ref);
extern const Provider<std::shared_ptr<ExternalLinks>> externalLinksProvider;
