/*
 * Builds the server line and the local-address warning for a QR code. Both widgets take the
 * address once, at construction; the warning keeps its text so that the box and the announcement
 * use the same words.
 */
#include "features/admin/widgets/qr_server_note.h"

#include "core/api/server_address.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"

#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString localQrServerWarning(const QString &address)
{
    // Strict mode rejects malformed input instead of repairing it, so such text ends in the
    // "localhost" fallback. Of a valid address only the host is quoted, without scheme, port or
    // path.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString host = url.isValid() ? url.host() : QString();
    return u"Dieser QR-Code enthält eine lokale Adresse ("_s + (host.isEmpty() ? u"localhost"_s : host)
        + u") – andere Geräte erreichen den Server so nicht. Stelle in den Einstellungen die Server-Adresse ein oder "
          u"setze APP_PUBLIC_BASE_URL am Server."_s;
}

QrServerLabel::QrServerLabel(const QString &address, QWidget *parent) : QLabel(parent)
{
    setObjectName(u"qr-server-label"_s);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter);
    setWordWrap(true);
    setText(u"Server: "_s + serverLabel(address));
    const DesignTokens &tokens = DesignTokens::of(this);
    setFont(tokens.textStyle(TextRole::BodySmall).font(font()));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, tokens.textSecondary());
    setPalette(colors);
}

LocalQrServerWarning::LocalQrServerWarning(const QString &address, QWidget *parent)
    : QFrame(parent), m_text(localQrServerWarning(address))
{
    setObjectName(u"local-qr-server-warning"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NoticeBox(m_text, NoticeTone::Warning, {}, Icon::Warning, this));
    exposeAsAlert(this);
}

void LocalQrServerWarning::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_announced)
        return;
    // Show events come again whenever the widget is hidden and shown; the flag limits the
    // announcement to the first one.
    m_announced = true;
    announceAlert(this, m_text);
}
