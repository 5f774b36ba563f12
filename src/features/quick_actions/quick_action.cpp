#include "features/quick_actions/quick_action.h"

#include "core/auth/accounts_controller.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <array>

namespace {

constexpr std::array<std::pair<QuickAction, const char *>, 4> kQuickActionSegments = {{
    {QuickAction::Sick, "sick"},
    {QuickAction::Vacation, "vacation"},
    {QuickAction::TimeOff, "time-off"},
    {QuickAction::Swap, "swap"},
}};

bool stillShown(const QPointer<QWidget> &context)
{
    return context && context->isVisible();
}

// Keeps the plan loaded while the step runs; the handle is dropped in every case.
QCoro::Task<void> withPlanLoaded(QPointer<QWidget> context, ProviderScope &scope, QuickActionTargets targets,
                                 QuickActionPlanKey key, std::function<QCoro::Task<void>()> step)
{
    std::shared_ptr<void> hold;
    if (targets.holdPlan) {
        try {
            hold = co_await targets.holdPlan(scope, key);
        } catch (...) {
            if (stillShown(context))
                showErrorSnackBar(context, std::current_exception());
            co_return;
        }
    }
    if (!stillShown(context))
        co_return;
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    hold.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// Named, not file-local: the picker's coroutine frame holds a pointer to it.
namespace quick_action_detail {

class QuickActionDayDialog final : public QDialog {
public:
    QuickActionDayDialog(QDate today, bool vacation, QWidget *parent)
        : QDialog(parent), m_first(today), m_last(quickActionLastDay(today))
    {
        setObjectName(QStringLiteral("quick-action-day-picker"));
        setWindowTitle(vacation ? QStringLiteral("Urlaub für welchen Tag?") : QStringLiteral("NG für welchen Tag?"));
        auto *layout = new QVBoxLayout(this);
        auto *help = new QLabel(windowTitle(), this);
        help->setTextFormat(Qt::PlainText);
        layout->addWidget(help);
        m_calendar = new QCalendarWidget(this);
        m_calendar->setLocale(QLocale(QLocale::German, QLocale::Austria));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(false);
        m_calendar->setDateRange(m_first, m_last);
        m_calendar->setSelectedDate(today.addDays(1));
        layout->addWidget(m_calendar);
        auto *fieldLabel = new QLabel(QStringLiteral("Tag"), this);
        layout->addWidget(fieldLabel);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("quick-action-day-field"));
        m_field->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        m_field->setText(today.addDays(1).toString(QStringLiteral("dd.MM.yyyy")));
        fieldLabel->setBuddy(m_field);
        layout->addWidget(m_field);
        m_error = new QLabel(this);
        m_error->setObjectName(QStringLiteral("quick-action-day-error"));
        m_error->setTextFormat(Qt::PlainText);
        setThemeVariant(m_error, ThemeVariant::FieldError);
        m_error->hide();
        layout->addWidget(m_error);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
        auto *confirm = new QPushButton(QStringLiteral("Weiter"), this);
        setThemeVariant(cancel, ThemeVariant::TextButton);
        setThemeVariant(confirm, ThemeVariant::FilledButton);
        confirm->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(confirm, &QPushButton::clicked, this, [this] { confirmDay(); });
        connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
            m_field->setText(m_calendar->selectedDate().toString(QStringLiteral("dd.MM.yyyy")));
            showError({});
        });
    }

    [[nodiscard]] std::optional<QDate> chosen() const { return m_chosen; }

private:
    void showError(const QString &text)
    {
        m_error->setText(text);
        m_error->setVisible(!text.isEmpty());
        setFieldErrorState(m_field, !text.isEmpty());
    }

    void confirmDay()
    {
        static const QRegularExpression typed(QStringLiteral("^\\s*([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})\\s*$"));
        const auto match = typed.match(m_field->text());
        const QDate day = match.hasMatch()
                              ? QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt())
                              : QDate();
        if (!day.isValid()) {
            showError(QStringLiteral("Bitte als TT.MM.JJJJ angeben."));
            return;
        }
        if (day < m_first || day > m_last) {
            showError(QStringLiteral("Dieser Tag ist nicht möglich."));
            return;
        }
        m_chosen = day;
        accept();
    }

    QDate m_first;
    QDate m_last;
    QCalendarWidget *m_calendar;
    QLineEdit *m_field;
    QLabel *m_error;
    std::optional<QDate> m_chosen;
};

} // namespace quick_action_detail

QString quickActionSegment(QuickAction action)
{
    for (const auto &[kind, segment] : kQuickActionSegments) {
        if (kind == action)
            return QString::fromLatin1(segment);
    }
    return {};
}

std::optional<QuickAction> quickActionFromUri(const QUrl &link)
{
    if (link.host() != QStringLiteral("action"))
        return std::nullopt;
    const QStringList segments = link.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 1)
        return std::nullopt;
    for (const auto &[kind, segment] : kQuickActionSegments) {
        if (segments.constFirst() == QLatin1String(segment))
            return kind;
    }
    return std::nullopt;
}

std::optional<QuickAction> PendingQuickAction::build(Ref &ref)
{
    m_scope = &ref.scope();
    m_setAt.reset();
    m_accountId = ref.scope().read(activeAccountIdProvider);
    m_accounts = ref.scope().listen(activeAccountIdProvider, [this](const std::optional<QString> &id) {
        const bool switchedAway = m_accountId.has_value() && id != m_accountId;
        m_accountId = id;
        if (switchedAway)
            set(std::nullopt);
    });
    return std::nullopt;
}

void PendingQuickAction::set(std::optional<QuickAction> action)
{
    m_setAt = action && m_scope ? std::optional<QDateTime>(programNow(*m_scope)) : std::nullopt;
    setState(action);
}

std::optional<QuickAction> PendingQuickAction::take()
{
    const std::optional<QuickAction> action = state();
    const std::optional<QDateTime> setAt = m_setAt;
    set(std::nullopt);
    if (!action || !setAt || !m_scope)
        return std::nullopt;
    const qint64 age = setAt->secsTo(programNow(*m_scope));
    if (age > kMaxAge.count())
        return std::nullopt;
    return action;
}

std::optional<qint64> quickActionStation(const QuickActionSessionView &session)
{
    if (session.selected && session.selected->hasRole)
        return session.selected->id;
    for (const QuickActionStationChoice &choice : session.available) {
        if (choice.hasRole)
            return choice.id;
    }
    return std::nullopt;
}

QDate quickActionLastDay(const QDate &today)
{
    const QDate sameDay(today.year() + 1, today.month(), today.day());
    // 29 February has no twin in the next year: the day after 28 February.
    return sameDay.isValid() ? sameDay : QDate(today.year() + 1, 3, 1);
}

QCoro::Task<std::optional<QDate>> pickQuickActionDay(QWidget *context, QDate today, bool vacation)
{
    QPointer<quick_action_detail::QuickActionDayDialog> dialog = new quick_action_detail::QuickActionDayDialog(today, vacation, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->chosen();
}

QCoro::Task<void> runQuickAction(QWidget *context, ProviderScope &scope, QuickAction action)
{
    QPointer<QWidget> guard(context);
    QPointer<ProviderScope> scopeGuard(&scope);
    const QuickActionTargets targets = scope.read(quickActionTargetsProvider);
    const std::optional<QuickActionSessionView> session = targets.session ? targets.session(scope) : std::nullopt;
    const std::optional<qint64> stationId = session ? quickActionStation(*session) : std::nullopt;
    if (!session || !stationId) {
        showErrorMessage(context, QStringLiteral("Dafür musst du einer Station angehören."));
        co_return;
    }
    const QDate today = programNow(scope).date();
    const qint64 userId = session->userId;
    switch (action) {
    case QuickAction::Sick:
        if (targets.openSickReport)
            co_await targets.openSickReport(context, scope);
        co_return;
    case QuickAction::Vacation:
    case QuickAction::TimeOff: {
        const bool vacation = action == QuickAction::Vacation;
        const std::optional<QDate> day = targets.pickDay ? co_await targets.pickDay(context, today, vacation)
                                                         : co_await pickQuickActionDay(context, today, vacation);
        if (!day || !stillShown(guard) || !scopeGuard)
            co_return;
        const QuickActionPlanKey key{*stationId, YearMonth::fromDate(*day)};
        const auto open = vacation ? targets.openVacationRequest : targets.openTimeOffRequest;
        if (!open)
            co_return;
        const QDate chosen = *day;
        // A named std::function: no closure type may live in this frame across the wait.
        std::function<QCoro::Task<void>()> step = [open, guard, scopeGuard, key, userId, chosen]() -> QCoro::Task<void> {
            if (scopeGuard)
                co_await open(guard, *scopeGuard, key, userId, chosen);
        };
        co_await withPlanLoaded(guard, *scopeGuard, targets, key, std::move(step));
        co_return;
    }
    case QuickAction::Swap: {
        const YearMonth todayMonth = YearMonth::fromDate(today);
        const YearMonth shown = targets.myShiftsMonth ? targets.myShiftsMonth(scope) : todayMonth;
        const QuickActionPlanKey key{*stationId, shown > todayMonth ? shown : todayMonth};
        if (!targets.openSwapWizard)
            co_return;
        const auto open = targets.openSwapWizard;
        std::function<QCoro::Task<void>()> step = [open, guard, scopeGuard, key]() -> QCoro::Task<void> {
            if (scopeGuard)
                co_await open(guard, *scopeGuard, key);
        };
        co_await withPlanLoaded(guard, scope, targets, key, std::move(step));
        co_return;
    }
    }
}

const ControllerProvider<PendingQuickAction> pendingQuickActionProvider(QStringLiteral("pendingQuickAction"));

const Provider<QuickActionTargets> quickActionTargetsProvider(QStringLiteral("quickActionTargets"),
                                                              [](Ref &) { return QuickActionTargets{}; });
