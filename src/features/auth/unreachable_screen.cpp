#include "features/auth/unreachable_screen.h"

#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/join/join_link.h"
#include "core/router/app_router.h"
#include "core/theme/design_tokens.h"
#include "features/auth/auth_tasks_p.h"
#include "features/auth/auth_timings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *offlineLabel(QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

int UnreachableScreen::delayFor(int attempt)
{
    static constexpr int kDelays[] = {15, 30, 60};
    return kDelays[std::clamp(attempt - 1, 0, 2)];
}

UnreachableScreen::UnreachableScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("unreachableScreen"));
    const DesignTokens &tokens = DesignTokens::of(this);
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, tokens.pageBackground());
    setPalette(page);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(DesignTokens::kSpaceM);
    m_title = offlineLabel(column);
    m_title->setObjectName(QStringLiteral("unreachableTitle"));
    m_title->setFont(tokens.textStyle(TextRole::HeadlineSmall).font(font()));
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_explanation = offlineLabel(column);
    m_explanation->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_explanation);

    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("unreachableStatus"));
    card->setStyleSheet(tokens.cardDecoration().styleSheet());
    auto *cardLayout = new QVBoxLayout(card);
    auto *header = new QHBoxLayout();
    header->addWidget(offlineLabel(card, QStringLiteral("Server")));
    m_server = offlineLabel(card);
    m_server->setWordWrap(false);
    header->addWidget(m_server, 1, Qt::AlignRight);
    cardLayout->addLayout(header);
    m_status = offlineLabel(card);
    m_status->setObjectName(QStringLiteral("unreachableCountdown"));
    cardLayout->addWidget(m_status);
    m_progress = new QProgressBar(card);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1000);
    m_progress->setFixedHeight(6);
    cardLayout->addWidget(m_progress);
    m_detail = offlineLabel(card);
    m_detail->setObjectName(QStringLiteral("unreachableDetail"));
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(tokens.textSecondary().name()));
    cardLayout->addWidget(m_detail);
    layout->addWidget(card);

    auto *actions = new QHBoxLayout();
    m_retryButton = new QPushButton(column);
    m_retryButton->setObjectName(QStringLiteral("unreachableRetry"));
    actions->addWidget(m_retryButton);
    auto *serverButton = new QPushButton(QStringLiteral("Server wechseln"), column);
    actions->addWidget(serverButton);
    actions->addStretch(1);
    layout->addLayout(actions);

    m_checklist = new QWidget(column);
    auto *checks = new QVBoxLayout(m_checklist);
    checks->setContentsMargins(0, 0, 0, 0);
    auto *checkTitle = offlineLabel(m_checklist, QStringLiteral("Was du prüfen kannst"));
    checkTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    checks->addWidget(checkTitle);
    const QStringList rows = {QStringLiteral("WLAN oder mobile Daten eingeschaltet?"),
                              QStringLiteral("Im Klinik-Netz oder per VPN verbunden?"),
                              QStringLiteral("Stimmt die Server-Adresse? Sonst „Server wechseln“.")};
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = new QHBoxLayout();
        auto *number = offlineLabel(m_checklist, QString::number(i + 1));
        number->setFixedWidth(20);
        row->addWidget(number);
        row->addWidget(offlineLabel(m_checklist, rows[i]), 1);
        checks->addLayout(row);
    }
    layout->addWidget(m_checklist);

    outer->addStretch(1);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    m_account = offlineLabel(this);
    m_account->setObjectName(QStringLiteral("unreachableAccount"));
    m_account->setWordWrap(false);
    footer->addWidget(m_account, 1);
    auto *logout = new QPushButton(QStringLiteral("Abmelden"), this);
    logout->setFlat(true);
    footer->addWidget(logout);
    outer->addLayout(footer);

    connect(m_retryButton, &QPushButton::clicked, this, &UnreachableScreen::retry);
    connect(serverButton, &QPushButton::clicked, this, [this] {
        if (const auto router = m_scope.read(appRouterProvider))
            router->push(QStringLiteral("/server"));
    });
    connect(logout, &QPushButton::clicked, this, [this] {
        ProviderScope *scopePtr = &m_scope;
        runReported(this, [scopePtr]() -> QCoro::Task<void> {
            co_await scopePtr->controller(authControllerProvider).logout();
        });
    });
    m_ticker.setInterval(scope.read(authTimingsProvider).unreachableTick);
    connect(&m_ticker, &QTimer::timeout, this, &UnreachableScreen::tick);
    m_ticker.start();
    watchProvider(this, scope, authControllerProvider, [this](const AuthState &) { refresh(); });
    watchProvider(this, scope, accountsControllerProvider, [this](const AccountsState &) { refresh(); });
}

void UnreachableScreen::tick()
{
    if (m_retrying)
        return;
    if (m_remaining > 1) {
        --m_remaining;
        refresh();
        return;
    }
    retry();
}

void UnreachableScreen::retry()
{
    if (m_retrying)
        return;
    m_retrying = true;
    refresh();
    ProviderScope *scopePtr = &m_scope;
    QPointer<UnreachableScreen> self(this);
    // Whatever the restore's outcome, the countdown and the button come back.
    runReported(this, [scopePtr]() -> QCoro::Task<void> {
        co_await scopePtr->controller(authControllerProvider).restoreSession();
    }, [self] {
        if (!self)
            return;
        self->m_retrying = false;
        ++self->m_attempt;
        self->m_remaining = delayFor(self->m_attempt);
        self->refresh();
    });
}

void UnreachableScreen::refresh()
{
    const AuthState auth = m_scope.read(authControllerProvider);
    std::exception_ptr error = auth.error ? std::make_exception_ptr(*auth.error) : nullptr;
    m_offline = error && looksOffline(error);
    QString detail;
    if (error) {
        const auto api = asApiException(unwrapError(error));
        const bool noReply = api && (api->statusCode() == 0 || api->isNetworkError());
        if (!noReply)
            detail = describeError(error);
    }
    m_title->setText(m_offline ? QStringLiteral("Du bist offline") : QStringLiteral("Keine Verbindung zum Server"));
    m_explanation->setText(
        m_offline ? QStringLiteral("Dein Gerät hat gerade kein Internet. Sobald es wieder Netz hat, geht es von selbst weiter.")
                  : QStringLiteral("Deine Daten bleiben gespeichert. Sobald der Server wieder antwortet, geht es von selbst weiter."));
    m_server->setText(serverLabel(m_scope.read(serverBaseUrlProvider)));
    const QString attemptText = QString::number(m_attempt) + QStringLiteral(". Versuch");
    if (m_retrying) {
        m_status->setText(QStringLiteral("Verbinde mit dem Server … (") + attemptText + QLatin1Char(')'));
        m_progress->hide();
    } else {
        m_status->setText(QStringLiteral("Nächster Versuch in ") + QString::number(m_remaining) + QStringLiteral(" s · ")
                          + attemptText);
        const int delay = delayFor(m_attempt);
        m_progress->setValue((delay - m_remaining) * 1000 / delay);
        m_progress->show();
    }
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_retryButton->setEnabled(!m_retrying);
    m_retryButton->setText(m_retrying ? QStringLiteral("Verbinde …")
                                      : (m_offline ? QStringLiteral("Erneut versuchen")
                                                   : QStringLiteral("Jetzt erneut versuchen")));
    m_checklist->setVisible(!m_offline);
    const auto active = m_scope.read(accountsControllerProvider).active();
    m_account->setText(active ? QStringLiteral("Angemeldet als ") + active->label() : QString());
}
