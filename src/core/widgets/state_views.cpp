/*
 * Builds the widgets a screen shows while it waits for data, has none or failed to get it, and the
 * base that swaps between them. Each show call of the base builds or receives one widget and hands
 * it to replaceWith, which retires the old widget, records the new state and emits stateShown. A
 * failure becomes an icon, heading and text with a retry button, except an account change, which
 * becomes an empty widget that reloads by timer. Both retry paths lead back to the function given
 * to setRetry. The reload delay is shared by all error views.
 */
#include "core/widgets/state_views.h"

#include "core/api/api_exception.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kEmptyStateActionGap = 18;  // above the button

// Read when an ErrorView is built, so a change affects later views and leaves timers that already
// exist alone.
std::chrono::milliseconds g_accountChangedReloadDelay{300};

constexpr int kEmptyStateMaxWidth = 420;

// The white circle with its border and the icon inside.
class EmptyStateIcon final : public QWidget {
public:
    EmptyStateIcon(Icon icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(56, 56); }

protected:
    // The pen is centred on its path, so the half pixel inset keeps the 1 px border inside the
    // widget: the circle runs from 0.5 to 55.5 and its stroke from 0 to 56. The icon is centred by
    // (56 - 26) / 2 = 15.
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(c.border, 1));
        painter.setBrush(c.white);
        painter.drawEllipse(QRectF(0.5, 0.5, 55, 55));
        paintIcon(painter, QRectF(15, 15, 26, 26), m_icon, c.grey);
    }

private:
    Icon m_icon;
};

// Plain text is forced because QLabel otherwise guesses the format, and a message containing tags
// would be rendered as markup. The name matters beyond styling: title() and message() find their
// label by it.
QLabel *emptyStateLabel(const QString &text, const QFont &font, const QColor &color, const QString &name,
                        QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

} // namespace

EmptyState::EmptyState(Icon icon, const QString &title, const QString &message, std::optional<Action> action,
                       QWidget *parent)
    : QWidget(parent), m_icon(icon)
{
    setObjectName(QStringLiteral("empty-state"));
    const DesignTokens &t = DesignTokens::of();
    const WidgetColors &c = widgetColors();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("empty-state-column"));
    column->setMaximumWidth(kEmptyStateMaxWidth);
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new EmptyStateIcon(icon, column), 0, Qt::AlignHCenter);
    layout->addSpacing(DesignTokens::kSpaceML);
    const TextStyle titleStyle = t.textStyle(TextRole::TitleLarge).withPixelSize(17);
    layout->addWidget(emptyStateLabel(title, titleStyle.font(), *titleStyle.color, QStringLiteral("empty-state-title"),
                                      column));
    // Without a message neither the gap nor the label is created, which is why message() has to
    // cope with a missing label.
    if (!message.isEmpty()) {
        layout->addSpacing(DesignTokens::kSpaceXsS);
        layout->addWidget(emptyStateLabel(message, t.textStyle(TextRole::BodyMedium).font(), c.slate,
                                          QStringLiteral("empty-state-message"), column));
    }
    if (action) {
        layout->addSpacing(kEmptyStateActionGap);
        m_action = new QPushButton(action->label, column);
        m_action->setObjectName(QStringLiteral("empty-state-action"));
        setThemeVariant(m_action, ThemeVariant::FilledButton);
        if (action->icon)
            m_action->setIcon(tintedIcon(*action->icon, t.textOnAccent()));
        // The handler keeps its own copy of onTap, since the action parameter is gone once the
        // constructor returns. An empty function makes the button do nothing instead of throwing.
        connect(m_action, &QPushButton::clicked, this, [onTap = action->onTap] {
            if (onTap)
                onTap();
        });
        layout->addWidget(m_action, 0, Qt::AlignHCenter);
    }

    // Centred in an area that scrolls when the window is too low for it.
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                                     DesignTokens::kSpaceXl);
    // Equal stretches above and below share the spare height, which centres the column; they
    // shrink to nothing when there is none.
    holderLayout->addStretch(1);
    holderLayout->addWidget(column, 0, Qt::AlignHCenter);
    holderLayout->addStretch(1);

    auto *scroll = verticalScrollArea(holder, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QString EmptyState::title() const
{
    const auto *label = findChild<QLabel *>(QStringLiteral("empty-state-title"));
    return label ? label->text() : QString();
}

QString EmptyState::message() const
{
    const auto *label = findChild<QLabel *>(QStringLiteral("empty-state-message"));
    return label ? label->text() : QString();
}

ReloadHolder::ReloadHolder(std::function<void()> reload, std::chrono::milliseconds delay, QWidget *parent)
    : QWidget(parent), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("reload-holder"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    // By the time the delay is over the widget may be hidden, for instance on a page the user has
    // left, and then no reload is started.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_fired || !isVisible())
            return;
        // Set before the call, so hasFired() is already true while the reload runs and no member
        // is touched after it.
        m_fired = true;
        if (m_reload)
            m_reload();
    });
}

// Waiting begins with the first show, not with construction. Later show events, such as returning
// to a tab, do not restart the timer.
void ReloadHolder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_timer.start();
}

ErrorView::ErrorView(std::exception_ptr error, std::function<void()> retry, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("error-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Checked first, so that this failure gets no text or button. Returning here leaves m_state
    // null and keeps retry, which has been moved into the holder, from being used again below.
    if (isAccountChanged(error)) {
        m_holder = new ReloadHolder(std::move(retry), g_accountChangedReloadDelay, this);
        layout->addWidget(m_holder);
        return;
    }
    // The kind of failure and its text are both taken from the unwrapped error, so a wrapper does
    // not hide the status code.
    const std::exception_ptr inner = unwrapError(error);
    const std::optional<ApiException> api = asApiException(inner);
    const bool network = api && api->isNetworkError();
    const bool forbidden = api && api->statusCode() == 403;
    // Not a missing connection: the server may be reachable, but the
    // connection to it is not one to trust.
    const bool unverified = api && api->isSecurityRefusal() && api->code() == QLatin1String("TLS_ERROR");
    // A security refusal with a code other than TLS_ERROR counts as unencrypted.
    const bool unencrypted = api && api->isSecurityRefusal() && !unverified;
    // The first match wins, so a network error outranks the other kinds. A 403 changes only the
    // icon: it shows the lock under the general heading "Laden fehlgeschlagen".
    const Icon icon = network ? Icon::CloudOff
        : unverified          ? Icon::Shield
        : unencrypted         ? Icon::LockOpen
        : forbidden           ? Icon::Lock
                              : Icon::Error;
    QString heading = title;
    if (heading.isEmpty()) {
        heading = network       ? QStringLiteral("Keine Verbindung")
            : unverified        ? QStringLiteral("Verbindung nicht geprüft")
            : unencrypted       ? QStringLiteral("Unverschlüsselter Server")
                                : QStringLiteral("Laden fehlgeschlagen");
    }
    m_state = new EmptyState(icon, heading, describeError(inner),
                             EmptyState::Action{QStringLiteral("Erneut versuchen"), std::move(retry), Icon::Refresh},
                             this);
    // Replaces the general name empty-state-action, so the retry button has to be looked up as
    // error-retry.
    if (m_state->actionButton())
        m_state->actionButton()->setObjectName(QStringLiteral("error-retry"));
    layout->addWidget(m_state);
}

void ErrorView::setAccountChangedReloadDelay(std::chrono::milliseconds delay)
{
    g_accountChangedReloadDelay = delay;
}

std::chrono::milliseconds ErrorView::accountChangedReloadDelay()
{
    return g_accountChangedReloadDelay;
}

// A missing count falls back to a number per variant, for example six rows for a list but three
// cards. The count is passed on unchecked by this constructor.
LoadingView::LoadingView(const QString &label, SkeletonVariant variant, std::optional<int> count, QWidget *parent)
    : QWidget(parent), m_variant(variant)
{
    setObjectName(QStringLiteral("loading-view"));
    switch (variant) {
    case SkeletonVariant::List: m_skeleton = new SkeletonList(count.value_or(6), label, this); break;
    case SkeletonVariant::Cards: m_skeleton = new SkeletonCards(count.value_or(3), 16, label, this); break;
    case SkeletonVariant::Form: m_skeleton = new SkeletonForm(count.value_or(4), 16, label, this); break;
    case SkeletonVariant::Roster: m_skeleton = new SkeletonRoster(count.value_or(10), 12, label, this); break;
    }
    setAccessibleName(label.isEmpty() ? QStringLiteral("Wird geladen …") : label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skeleton);
}

AsyncValueViewBase::AsyncValueViewBase(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("async-value-view"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void AsyncValueViewBase::showData(QWidget *content, bool refreshing)
{
    // The state must be Data before the refresh line is placed, because placeRefreshLine reads
    // m_shown to decide whether the line may show.
    replaceWith(content, Shown::Data);
    placeRefreshLine(refreshing);
}

void AsyncValueViewBase::showLoading()
{
    // Keeps the skeleton on screen when loading is reported again. A label, skeleton or name set
    // meanwhile therefore takes effect the next time a loading view is built.
    if (m_shown == Shown::Loading && m_current)
        return;
    auto *loading = new LoadingView(m_loadingLabel, m_skeleton, m_skeletonCount);
    if (!m_loadingName.isEmpty())
        loading->setObjectName(m_loadingName);
    replaceWith(loading, Shown::Loading);
}

void AsyncValueViewBase::showError(std::exception_ptr error)
{
    auto *view = new ErrorView(
        error,
        [self = QPointer<AsyncValueViewBase>(this)] {
            if (self)
                self->retry();
        },
        m_errorTitle);
    if (!m_errorName.isEmpty())
        view->setObjectName(m_errorName);
    replaceWith(view, Shown::Error);
}

void AsyncValueViewBase::showEmpty(QWidget *content)
{
    replaceWith(content, Shown::Empty);
}

void AsyncValueViewBase::setShowsRefreshLine(bool shows)
{
    if (shows == (m_refreshLine != nullptr))
        return;
    if (!shows) {
        delete m_refreshLine;
        m_refreshLine = nullptr;
        return;
    }
    // The line is a child outside the layout, so it lies over the content without moving it, and
    // its geometry has to be set by hand.
    auto *line = new QProgressBar(this);
    line->setObjectName(QStringLiteral("async-refresh-line"));
    // An empty range turns the progress bar into a busy indicator without a percentage.
    line->setRange(0, 0);
    line->setTextVisible(false);
    line->setFixedHeight(2);
    line->setStyleSheet(QStringLiteral("QProgressBar { border-radius: 0px; max-height: 2px; }"
                                       "QProgressBar::chunk { border-radius: 0px; }"));
    line->hide();
    m_refreshLine = line;
}

bool AsyncValueViewBase::isRefreshLineShown() const
{
    return m_refreshLine && !m_refreshLine->isHidden();
}

void AsyncValueViewBase::placeRefreshLine(bool visible)
{
    if (!m_refreshLine)
        return;
    m_refreshLine->setVisible(visible && m_shown == Shown::Data);
    m_refreshLine->setGeometry(0, 0, width(), 2);
    // Content added after the line is stacked above it, so the line is brought back to the front
    // with each showData.
    m_refreshLine->raise();
}

void AsyncValueViewBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_refreshLine)
        m_refreshLine->setGeometry(0, 0, width(), 2);
}

// Asked by setValue when an error arrives together with a value. True shows that value again,
// without the refresh line.
bool AsyncValueViewBase::keepsDataThrough(std::exception_ptr error) const
{
    // Data of the account before a switch must not stay on screen.
    return m_keepDataOnError && !isAccountChanged(error);
}

// The error view calls this instead of holding m_retry itself, so a function set after the view
// appeared is still the one that runs.
void AsyncValueViewBase::retry()
{
    if (m_retry)
        m_retry();
}

void AsyncValueViewBase::replaceWith(QWidget *widget, Shown shown)
{
    // A builder may return the widget already shown; it then stays in place and only the state is
    // updated and announced.
    if (widget != m_current) {
        if (m_current) {
            m_layout->removeWidget(m_current);
            m_current->hide();
            // Deletion waits for the event loop because this call can come from a signal of the
            // old widget, such as its retry button. Removing and hiding it first keeps it from
            // sharing the space with the new one until then.
            m_current->deleteLater();
        }
        m_current = widget;
        if (widget) {
            // Takes ownership of the widget. Changing the parent hides a widget, hence the
            // explicit show afterwards.
            widget->setParent(this);
            m_layout->addWidget(widget);
            widget->show();
        }
    }
    m_shown = shown;
    if (m_refreshLine && shown != Shown::Data)
        m_refreshLine->hide();
    // Emitted last, so listeners already read the new state and widget. It also fires when the
    // state stays the same, as after a data update.
    emit stateShown(shown);
}
