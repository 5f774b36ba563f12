#include "features/admin/swaps/swap_done_view.h"

#include "core/theme/text_color.h"
#include "features/admin/swaps/swap_done_model.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/state_views.h"
#include "features/swaps/cell_swap_entries.h"
#include "features/swaps/swap_displays.h"
#include "features/swaps/swap_parts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

QString swapResultFilterLabel(SwapResultFilter filter)
{
    switch (filter) {
    case SwapResultFilter::All: return u"Alle"_s;
    case SwapResultFilter::Applied: return u"Bestätigt"_s;
    case SwapResultFilter::Rejected: return u"Abgelehnt"_s;
    case SwapResultFilter::Other: return u"Sonstige"_s;
    }
    return {};
}

QString swapResultFilterName(SwapResultFilter filter)
{
    switch (filter) {
    case SwapResultFilter::All: return u"all"_s;
    case SwapResultFilter::Applied: return u"applied"_s;
    case SwapResultFilter::Rejected: return u"rejected"_s;
    case SwapResultFilter::Other: return u"other"_s;
    }
    return {};
}

bool swapResultFilterMatches(SwapResultFilter filter, SwapStatus status)
{
    switch (filter) {
    case SwapResultFilter::All: return true;
    case SwapResultFilter::Applied: return status == SwapStatus::Applied;
    case SwapResultFilter::Rejected: return status == SwapStatus::Rejected || status == SwapStatus::Declined;
    case SwapResultFilter::Other:
        return status == SwapStatus::Cancelled || status == SwapStatus::Stale || status == SwapStatus::Expired;
    }
    return false;
}

QString swapPeriodFilterLabel(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return u"Letzte 30 Tage"_s;
    case SwapPeriodFilter::Days90: return u"Letzte 90 Tage"_s;
    case SwapPeriodFilter::All: return u"Alle"_s;
    }
    return {};
}

QString swapPeriodFilterName(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return u"days30"_s;
    case SwapPeriodFilter::Days90: return u"days90"_s;
    case SwapPeriodFilter::All: return u"all"_s;
    }
    return {};
}

std::optional<int> swapPeriodFilterDays(SwapPeriodFilter period)
{
    switch (period) {
    case SwapPeriodFilter::Days30: return 30;
    case SwapPeriodFilter::Days90: return 90;
    case SwapPeriodFilter::All: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SwapDecider> swapDecider(const SwapRequestDto &swap)
{
    if (swap.decidedBy)
        return SwapDecider{swap.decidedBy->displayName, swap.decidedAt};
    if (swap.status == SwapStatus::Declined)
        return SwapDecider{swap.target.displayName, swap.respondedAt};
    if (swap.status == SwapStatus::Cancelled)
        return SwapDecider{swap.requester.displayName, std::nullopt};
    return std::nullopt;
}

QString swapResultLabel(const SwapRequestDto &swap)
{
    if (swap.status == SwapStatus::Declined)
        return u"Von "_s + shortNameOf(swap.target.displayName) + u" abgelehnt"_s;
    return enumLabel(swap.status);
}

// --- SwapResultIcon

SwapResultIcon::SwapResultIcon(SwapStatus status, int size, QWidget *parent)
    : QWidget(parent), m_status(status), m_size(size)
{
    setFixedSize(size, size);
}

SwapResultIcon::Look SwapResultIcon::lookOf(SwapStatus status)
{
    const SwapColors &c = swapColors();
    if (status == SwapStatus::Applied)
        return {c.resultAppliedFill, c.resultAppliedIcon};
    if (status == SwapStatus::Rejected || status == SwapStatus::Declined)
        return {c.resultRefusedFill, c.resultRefusedIcon};
    return {c.resultOtherFill, c.resultOtherIcon};
}

void SwapResultIcon::paint(QPainter &painter, const QRectF &box, SwapStatus status)
{
    const Look look = lookOf(status);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawEllipse(box);
    const qreal side = box.width() * 0.6;
    const QRectF mark(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const Icon icon = status == SwapStatus::Applied ? Icon::Check
        : (status == SwapStatus::Rejected || status == SwapStatus::Declined) ? Icon::Close
                                                                            : Icon::Remove;
    paintIcon(painter, mark, icon, look.ink);
    painter.restore();
}

void SwapResultIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_status);
}

// --- SwapDoneRow

namespace {

constexpr int kDoneDetailTopPadding = 18;

QString givesLine(const SwapRequestDto &swap)
{
    return shortNameOf(swap.requester.displayName) + u" gibt "_s + swapGivesSummary(requesterGives(swap.items))
        + u" · "_s + shortNameOf(swap.target.displayName) + u" gibt "_s + swapGivesSummary(targetGives(swap.items));
}

QFont roleFont(TextRole role, bool bold = false)
{
    QFont font = DesignTokens::of().textStyle(role).font();
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

SwapDoneRow::SwapDoneRow(const SwapRequestDto &swap, bool chosen, bool chevron)
    : m_swap(swap), m_chosen(chosen), m_chevron(chevron)
{
}

QString SwapDoneRow::when(const SwapRequestDto &swap, const QDateTime &time)
{
    const QDate day = time.toLocalTime().date();
    if (day == swap.createdAt.toLocalTime().date())
        return formatClock(time);
    return formatDayMonth(day) + u" "_s + formatClock(time);
}

QString SwapDoneRow::deciderText(const SwapRequestDto &swap)
{
    const std::optional<SwapDecider> decider = swapDecider(swap);
    if (swap.status == SwapStatus::Declined)
        return decider && decider->at ? when(swap, *decider->at) : QString();
    if (decider && decider->at)
        return shortNameOf(decider->name) + u" · "_s + when(swap, *decider->at);
    if (decider)
        return shortNameOf(decider->name);
    if (swap.status == SwapStatus::Applied)
        return u"ohne Freigabe"_s;
    return {};
}

QString SwapDoneRow::unevenBadge(const SwapRequestDto &swap)
{
    const SwapGives mine = requesterGives(swap.items);
    const SwapGives theirs = targetGives(swap.items);
    const qint64 r = swapGiveMinutes(mine);
    const qint64 t = swapGiveMinutes(theirs);
    if (mine.size() == theirs.size() && r == t)
        return {};
    return u"ungleich "_s + formatMinutes(r) + u" ↔ "_s + formatMinutes(t, {.withUnit = true});
}

QString SwapDoneRow::accessibleText(const SwapRequestDto &swap)
{
    QStringList parts{swapPairTitle(swap), formatClock(swap.createdAt), givesLine(swap), swapResultLabel(swap),
                      deciderText(swap), unevenBadge(swap)};
    parts.removeAll(QString());
    return parts.join(u", "_s);
}

void SwapDoneRow::paint(QPainter &painter, const QRect &rect, bool hovered) const
{
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &colors = swapColors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_chosen ? colors.doneChosenFill : QColor(Qt::white);
    if (hovered && !m_chosen)
        fill = colors.doneFilterFill;
    painter.fillRect(rect, fill);
    if (m_chosen)
        painter.fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), colors.doneChosenBar);
    painter.setPen(tokens.divider());
    painter.drawLine(rect.left() + 16, rect.bottom(), rect.right() - 16, rect.bottom());

    SwapResultIcon::paint(painter, QRectF(rect.left() + 16, rect.top() + 12, 28, 28), m_swap.status);
    const int left = rect.left() + 16 + 28 + 12;
    int right = rect.right() - 16;
    if (m_chevron) {
        paintIcon(painter, QRectF(right - 20, rect.center().y() - 10, 20, 20), Icon::ChevronRight, tokens.textSecondary());
        right -= 28;
    }

    // Line 1: the pair in bold, the time of day at the right.
    const QFont titleFont = roleFont(TextRole::BodyMedium, true);
    const QFont smallFont = roleFont(TextRole::BodySmall);
    const QString clock = formatClock(m_swap.createdAt);
    const QFontMetrics smallMetrics(smallFont);
    const int clockWidth = smallMetrics.horizontalAdvance(clock);
    painter.setFont(smallFont);
    painter.setPen(tokens.textSecondary());
    painter.drawText(QRect(right - clockWidth, rect.top() + 10, clockWidth, 20), Qt::AlignRight | Qt::AlignVCenter, clock);
    painter.setFont(titleFont);
    painter.setPen(tokens.textPrimary());
    const QFontMetrics titleMetrics(titleFont);
    const int titleWidth = std::max(0, right - clockWidth - 8 - left);
    painter.drawText(QRect(left, rect.top() + 10, titleWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(swapPairTitle(m_swap), Qt::ElideRight, titleWidth));

    // Line 2: who gives what.
    painter.setFont(smallFont);
    painter.setPen(tokens.textSecondary());
    const int width = std::max(0, right - left);
    painter.drawText(QRect(left, rect.top() + 30, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     smallMetrics.elidedText(givesLine(m_swap), Qt::ElideRight, width));

    // Line 3: the result, the decider, the uneven badge. Widths come from the
    // painter's own metrics, so nothing is cut that fits.
    int x = left;
    const QRect line(left, rect.top() + 50, width, 18);
    const QString result = swapResultLabel(m_swap);
    QFont resultFont = smallFont;
    resultFont.setWeight(QFont::DemiBold);
    painter.setFont(resultFont);
    painter.setPen(swapStatusColors(tokens, m_swap.status).text);
    const int resultWidth = std::min(width, painter.fontMetrics().horizontalAdvance(result) + 2);
    painter.drawText(QRect(x, line.top(), resultWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(result, Qt::ElideRight, resultWidth));
    x += resultWidth + 6;
    const QString decider = deciderText(m_swap);
    painter.setFont(smallFont);
    if (!decider.isEmpty() && x < line.right()) {
        painter.setPen(tokens.textSecondary());
        const QString text = u"· "_s + decider;
        const int w = std::min(line.right() - x, painter.fontMetrics().horizontalAdvance(text) + 2);
        painter.drawText(QRect(x, line.top(), w, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, w));
        x += w + 8;
    }
    const QString badge = unevenBadge(m_swap);
    if (!badge.isEmpty() && x < line.right()) {
        painter.setFont(roleFont(TextRole::LabelSmall));
        const QFontMetrics badgeMetrics = painter.fontMetrics();
        const int w = std::min(line.right() - x, badgeMetrics.horizontalAdvance(badge) + 14);
        const QRectF pill(x, line.top(), w, line.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.unevenFill);
        painter.drawRoundedRect(pill, 9, 9);
        painter.setPen(colors.unevenText);
        painter.drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignCenter, badgeMetrics.elidedText(badge, Qt::ElideRight, w - 12));
    }
    painter.restore();
}

// --- SwapDoneDetail

QList<SwapDoneDetail::Step> SwapDoneDetail::steps(const SwapRequestDto &swap)
{
    const SwapColors &c = swapColors();
    QList<Step> list;
    list.append({u"Angefragt"_s, swap.requester.displayName, swap.createdAt, swap.message, c.historyRequest});
    if (swap.respondedAt) {
        const bool declined = swap.status == SwapStatus::Declined;
        list.append({declined ? u"Abgelehnt"_s : u"Angenommen"_s, swap.target.displayName, swap.respondedAt,
                     swap.responseComment, declined ? c.historyRefused : c.historyAnswered});
    }
    if (swap.status == SwapStatus::Cancelled)
        list.append({u"Zurückgezogen"_s, swap.requester.displayName, std::nullopt, std::nullopt, c.historyQuiet});
    if (swap.decidedAt) {
        const bool rejected = swap.status == SwapStatus::Rejected;
        list.append({rejected ? u"Abgelehnt"_s : u"Freigegeben"_s,
                     swap.decidedBy ? swap.decidedBy->displayName : u"Stationsleitung"_s, swap.decidedAt,
                     swap.decisionComment, rejected ? c.historyRefused : c.historyApproved});
    }
    if (swap.status == SwapStatus::Stale)
        list.append({u"Ungültig geworden"_s, u"der Plan hat sich geändert"_s, std::nullopt, std::nullopt, c.historyQuiet});
    if (swap.status == SwapStatus::Expired)
        list.append({u"Abgelaufen"_s, u"ein Tag lag schon in der Vergangenheit"_s, std::nullopt, std::nullopt,
                     c.historyQuiet});
    return list;
}

QString SwapDoneDetail::outcome(const SwapRequestDto &swap)
{
    if (swap.status != SwapStatus::Applied)
        return u"Nicht übernommen – der Dienstplan blieb unverändert."_s;
    QString text = u"Im Dienstplan übernommen"_s;
    if (swap.appliedAt)
        text += u" · "_s + formatTimestamp(*swap.appliedAt);
    return text + u"."_s;
}

namespace {

// A plain-text label on a rounded block of one fill.
class BlockLabel final : public QLabel {
public:
    BlockLabel(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent)
        : QLabel(text, parent), m_fill(fill)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
        setFont(roleFont(TextRole::BodySmall));
        setTextColor(this, ink);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        paintSwapBlock(this, m_fill);
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

class StepDot final : public QWidget {
public:
    StepDot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedSize(10, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(0, 5, 10, 10));
    }

private:
    QColor m_color;
};

QWidget *stepWidget(const SwapDoneDetail::Step &step, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *widget = new QWidget(parent);
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new StepDot(step.dot, widget), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(swapText(step.title, TextRole::BodyMedium, tokens.textPrimary(), widget, true), 0, Qt::AlignTop);
    QString rest = u" · "_s + step.who;
    if (step.at)
        rest += u" · "_s + formatTimestamp(*step.at);
    line->addWidget(swapText(rest, TextRole::BodyMedium, tokens.textSecondary(), widget), 1, Qt::AlignTop);
    column->addLayout(line);
    if (step.comment && !step.comment->isEmpty())
        column->addWidget(swapText(germanQuoted(*step.comment), TextRole::BodySmall, tokens.textSecondary(), widget));
    row->addLayout(column, 1);
    return widget;
}

} // namespace

SwapDoneDetail::SwapDoneDetail(ProviderScope &scope, SwapRequestDto swap, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_swap(std::move(swap)), m_close(std::move(close))
{
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &colors = swapColors();
    setObjectName(u"swap-done-detail-%1"_s.arg(m_swap.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceLXl, kDoneDetailTopPadding, DesignTokens::kSpaceLXl,
                               DesignTokens::kSpaceLXl);
    column->setSpacing(DesignTokens::kSpaceML);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceSM);
    head->addWidget(swapText(swapPairTitle(m_swap), TextRole::TitleMedium, tokens.textPrimary(), this, true), 1);
    head->addWidget(swapStatusPill(m_swap.status, swapResultLabel(m_swap), m_swap.status == SwapStatus::Applied, this),
                    0, Qt::AlignTop);
    column->addLayout(head);

    const SwapGives mine = requesterGives(m_swap.items);
    const SwapGives theirs = targetGives(m_swap.items);
    const qint64 r = swapGiveMinutes(mine);
    const qint64 t = swapGiveMinutes(theirs);
    column->addWidget(new SwapPeople(
        new SwapPersonTile(m_swap.requester.displayName, mine, theirs, u"swap-done-requester-gives"_s, t - r),
        new SwapPersonTile(m_swap.target.displayName, theirs, mine, u"swap-done-target-gives"_s, r - t), 520, this));

    QLabel *history = swapText(u"VERLAUF"_s, TextRole::LabelSmall, colors.capsLabel, this, true);
    column->addWidget(history);
    for (const Step &step : steps(m_swap))
        column->addWidget(stepWidget(step, this));

    const bool applied = m_swap.status == SwapStatus::Applied;
    auto *outcomeLabel = new BlockLabel(outcome(m_swap), applied ? colors.outcomeAppliedFill : colors.outcomeOtherFill,
                                        applied ? colors.outcomeAppliedText : colors.outcomeOtherText, this);
    outcomeLabel->setObjectName(u"swap-done-outcome-%1"_s.arg(m_swap.id));
    column->addWidget(outcomeLabel);

    // The two buttons wrap in a narrow sheet.
    auto *buttonRow = new QWidget(this);
    auto *buttons = new FlowLayout(10, 8, buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton *plan = outlinedButton(u"Im Dienstplan zeigen"_s, 36, buttonRow);
    plan->setObjectName(u"swap-show-plan-%1"_s.arg(m_swap.id));
    plan->setIcon(tintedIcon(Icon::CalendarMonth, tokens.scheme().primary));
    QPushButton *open = outlinedButton(u"Anfrage öffnen"_s, 36, buttonRow);
    open->setObjectName(u"swap-open-%1"_s.arg(m_swap.id));
    open->setIcon(tintedIcon(Icon::OpenInNew, tokens.scheme().primary));
    buttons->addWidget(plan);
    buttons->addWidget(open);
    column->addWidget(buttonRow);
    column->addStretch(1);

    // Take scope and router first: closing the sheet deletes this detail.
    connect(plan, &QPushButton::clicked, this, [this] {
        const QPointer<ProviderScope> scope = m_scope;
        if (!scope)
            return;
        const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
        const SwapRequestDto swap = m_swap;
        const std::function<void()> close = m_close;
        if (close)
            close();
        if (scope && router)
            showSwapInPlanWith(*scope, *router, swap);
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (!m_scope)
            return;
        const std::shared_ptr<AppRouter> router = m_scope->read(appRouterProvider);
        const qint64 id = m_swap.id;
        const std::function<void()> close = m_close;
        if (close)
            close();
        if (router)
            router->go(AppRoutes::swapDetail(id));
    });
}

// --- SwapDoneView

QString SwapDoneView::searchTextOf(const SwapRequestDto &swap)
{
    return (swap.requester.displayName + u' ' + swap.target.displayName + u' '
            + swapGivesSummary(requesterGives(swap.items)) + u' ' + swapGivesSummary(targetGives(swap.items)))
        .toLower();
}

QString SwapDoneView::normalizedQuery(const QString &search)
{
    return search.trimmed().toLower();
}

bool SwapDoneView::matchesQuery(const QString &haystack, const QString &query)
{
    return query.isEmpty() || haystack.contains(query);
}

bool SwapDoneView::matchesSearch(const SwapRequestDto &swap, const QString &search)
{
    const QString query = normalizedQuery(search);
    return query.isEmpty() || matchesQuery(searchTextOf(swap), query);
}

QString SwapDoneView::dayTitle(const QDate &day, const QDate &today)
{
    QString title;
    if (day == today)
        title = u"Heute · "_s;
    else if (day == today.addDays(-1))
        title = u"Gestern · "_s;
    title += weekdayShortName(day.dayOfWeek()) + u" "_s + formatDayMonth(day);
    if (day.year() != today.year())
        title += QString::number(day.year());
    return title.toUpper();
}

SwapDoneView::SwapDoneView(ProviderScope &scope, const QList<SwapRequestDto> &swaps, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_model(new SwapDoneModel(this))
{
    setObjectName(u"swap-done-view"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new BreakpointBox(kWideFrom, [this](bool wide) { return build(wide); }, this);
    layout->addWidget(m_box);
    setSwaps(swaps);
}

SwapDoneView::~SwapDoneView() = default;

QDate SwapDoneView::today() const
{
    if (!m_scope)
        return QDate::currentDate();
    return programNow(*m_scope).toLocalTime().date();
}

void SwapDoneView::setSwaps(const QList<SwapRequestDto> &swaps)
{
    m_swaps = swaps;
    ++m_generation;
    m_entries.clear();
    m_entries.reserve(size_t(m_swaps.size()));
    for (const SwapRequestDto &swap : std::as_const(m_swaps))
        m_entries.push_back({&swap, searchTextOf(swap), swap.createdAt.toLocalTime().date(), swap.createdAt.toMSecsSinceEpoch()});
    refilter();
}

void SwapDoneView::refilter()
{
    const QDate now = today();
    const std::optional<int> days = swapPeriodFilterDays(m_period);
    const std::optional<QDate> from = days ? std::optional<QDate>(now.addDays(-*days)) : std::nullopt;
    const QString query = normalizedQuery(m_search);
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_visible.clear();
    for (const Entry &entry : m_entries) {
        if (from && entry.day < *from)
            continue;
        if (!matchesQuery(entry.haystack, query))
            continue;
        const SwapStatus status = entry.swap->status;
        for (const SwapResultFilter filter :
             {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other})
            if (swapResultFilterMatches(filter, status))
                ++m_counts[int(filter)];
        if (swapResultFilterMatches(m_result, status))
            m_visible.push_back(&entry);
    }
    std::stable_sort(m_visible.begin(), m_visible.end(),
                     [](const Entry *a, const Entry *b) { return a->createdMs > b->createdMs; });
    QList<SwapDoneModel::Row> rows;
    rows.reserve(qsizetype(m_visible.size() * 2));
    QDate day;
    for (const Entry *entry : m_visible) {
        if (!day.isValid() || entry->day != day) {
            day = entry->day;
            rows.append({day, dayTitle(day, now), nullptr});
        }
        rows.append({entry->day, {}, entry->swap});
    }
    m_model->setRows(std::move(rows));
    updateChrome();
}

std::optional<qint64> SwapDoneView::shownId() const
{
    if (!m_wide || m_visible.empty())
        return std::nullopt;
    if (m_chosen)
        for (const Entry *entry : m_visible)
            if (entry->swap->id == *m_chosen)
                return m_chosen;
    return m_visible.front()->swap->id;
}

QList<qint64> SwapDoneView::visibleIds() const
{
    QList<qint64> ids;
    for (const Entry *entry : m_visible)
        ids.append(entry->swap->id);
    return ids;
}

int SwapDoneView::countFor(SwapResultFilter filter) const
{
    return m_counts[int(filter)];
}

QListView *SwapDoneView::listView() const
{
    return m_list;
}

bool SwapDoneView::isWide() const
{
    return m_wide;
}

QRect SwapDoneView::rectForKey(const QString &key) const
{
    if (!m_list)
        return {};
    const QModelIndex index = m_model->indexOfKey(key);
    return index.isValid() ? m_list->visualRect(index) : QRect();
}

void SwapDoneView::reset()
{
    m_search.clear();
    if (m_searchField) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->clear();
    }
    m_result = SwapResultFilter::All;
    m_period = SwapPeriodFilter::All;
    if (m_periodMenu) {
        const QSignalBlocker blocker(m_periodMenu);
        m_periodMenu->setCurrentIndex(int(m_period));
    }
    refilter();
}

void SwapDoneView::setSearch(const QString &text)
{
    m_search = text;
    if (m_searchField && m_searchField->text() != text) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->setText(text);
    }
    refilter();
}

void SwapDoneView::setResultFilter(SwapResultFilter filter)
{
    m_result = filter;
    refilter();
}

void SwapDoneView::setPeriodFilter(SwapPeriodFilter period)
{
    m_period = period;
    if (m_periodMenu && m_periodMenu->currentIndex() != int(period)) {
        const QSignalBlocker blocker(m_periodMenu);
        m_periodMenu->setCurrentIndex(int(period));
    }
    refilter();
}

void SwapDoneView::choose(qint64 id)
{
    rowTapped(id);
}

void SwapDoneView::rowTapped(qint64 id)
{
    m_chosen = id;
    if (m_wide) {
        updateChrome();
        return;
    }
    const SwapRequestDto *swap = nullptr;
    for (const SwapRequestDto &candidate : std::as_const(m_swaps))
        if (candidate.id == id)
            swap = &candidate;
    if (!swap || !m_scope)
        return;
    const QPointer<ProviderScope> scope = m_scope;
    const SwapRequestDto chosen = *swap;
    showAdaptiveSheet(this, [scope, chosen](ModalOverlay *, std::function<void()> close) -> QWidget * {
        if (!scope)
            return new QWidget;
        return new SwapDoneDetail(*scope, chosen, std::move(close));
    });
}

QWidget *SwapDoneView::buildFilterHeader(bool wide)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceSM);

    m_searchField = new QLineEdit(header);
    m_searchField->setObjectName(u"swap-done-search"_s);
    m_searchField->setPlaceholderText(u"Person oder Tag suchen"_s);
    m_searchField->setAccessibleName(u"Person oder Tag suchen"_s);
    m_searchField->setClearButtonEnabled(true);
    // The icon is a button to assistive technology: named apart from the
    // administration menu's search beside it.
    QAction *searchMark = m_searchField->addAction(tintedIcon(Icon::Search, tokens.textSecondary()),
        QLineEdit::LeadingPosition);
    searchMark->setText(u"Erledigte Tauschanfragen suchen"_s);
    m_searchField->setText(m_search);
    m_searchField->setMinimumHeight(DesignTokens::kControlHeightM);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) { setSearch(text); });

    m_periodMenu = new QComboBox(header);
    m_periodMenu->setObjectName(u"swap-done-period"_s);
    for (const SwapPeriodFilter period : {SwapPeriodFilter::Days30, SwapPeriodFilter::Days90, SwapPeriodFilter::All}) {
        m_periodMenu->addItem(swapPeriodFilterLabel(period));
        m_periodMenu->setItemData(m_periodMenu->count() - 1, u"swap-done-period-"_s + swapPeriodFilterName(period),
                                  Qt::UserRole);
    }
    m_periodMenu->setCurrentIndex(int(m_period));
    m_periodMenu->setMinimumHeight(DesignTokens::kControlHeightM);
    connect(m_periodMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setPeriodFilter(SwapPeriodFilter(index));
    });
    QLabel *periodLabel = swapText(u"Zeitraum"_s, TextRole::BodySmall, tokens.textSecondary(), header);
    periodLabel->setWordWrap(false);

    if (wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(m_searchField, 1);
        row->addWidget(periodLabel);
        row->addWidget(m_periodMenu);
        column->addLayout(row);
    } else {
        column->addWidget(m_searchField);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(periodLabel);
        row->addWidget(m_periodMenu, 1);
        column->addLayout(row);
    }

    m_chips = new QWidget(header);
    // The chips wrap on narrow widths.
    auto *chipRow = new FlowLayout(8, 8, m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const SwapResultFilter filter :
         {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other}) {
        auto *chip = new ChoiceChip(swapResultFilterLabel(filter), m_chips);
        chip->setObjectName(u"swap-result-"_s + swapResultFilterName(filter));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { setResultFilter(filter); });
        chipRow->addWidget(chip);
    }
    column->addWidget(m_chips);
    return header;
}

namespace {

QWidget *emptyNote(bool hasSwaps, SwapDoneView *view)
{
    auto *note = new QWidget;
    note->setObjectName(u"swap-done-empty"_s);
    auto *column = new QVBoxLayout(note);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceXsS);
    QLabel *text = swapText(hasSwaps ? u"Kein Tausch passt zu den Filtern."_s : u"Noch kein Tausch erledigt."_s,
                            TextRole::BodyMedium, DesignTokens::of().textSecondary(), note);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    if (hasSwaps) {
        auto *reset = new QPushButton(u"Filter zurücksetzen"_s, note);
        reset->setObjectName(u"swap-done-reset"_s);
        setThemeVariant(reset, ThemeVariant::TextButton);
        QObject::connect(reset, &QPushButton::clicked, view, [view] { view->reset(); });
        column->addWidget(reset, 0, Qt::AlignHCenter);
    }
    return note;
}

} // namespace

QWidget *SwapDoneView::build(bool wide)
{
    m_wide = wide;
    m_detailShown.reset();
    const SwapColors &colors = swapColors();
    auto *list = new QListView;
    list->setModel(m_model);
    list->setItemDelegate(new SwapDoneDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAccessibleName(u"Erledigte Tauschanfragen"_s);
    connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const std::optional<qint64> id = m_model->swapIdAt(index))
            rowTapped(*id);
    });
    SwapDoneModel *model = m_model;
    exposeListRows(list, {.kind = [model](const QModelIndex &index) {
                              return model->swapIdAt(index) ? ListRowKind::Item : ListRowKind::Heading;
                          },
                          .opens = {},
                          .open = [this](const QModelIndex &index) {
                              if (const std::optional<qint64> id = m_model->swapIdAt(index))
                                  rowTapped(*id);
                          },
                          .selected = [model](const QModelIndex &index) {
                              const std::optional<qint64> id = model->swapIdAt(index);
                              return id && model->chosen() == id;
                          }});
    m_list = list;

    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    if (wide) {
        list->setObjectName(u"swap-done-rows"_s);
        QFrame *card = cardFrame(u"swap-done-card"_s, root);
        m_wideCard = card;
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                DesignTokens::kLineWidth);
        row->setSpacing(0);
        auto *pane = new QWidget(card);
        pane->setObjectName(u"swap-done-list"_s);
        auto *paneColumn = new QVBoxLayout(pane);
        paneColumn->setContentsMargins(0, 0, 0, 0);
        paneColumn->setSpacing(0);
        QWidget *header = buildFilterHeader(true);
        header->setAutoFillBackground(true);
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, colors.doneFilterFill);
        header->setPalette(palette);
        paneColumn->addWidget(header);
        paneColumn->addWidget(divider(Qt::Horizontal, {}, pane));
        m_emptyNote = emptyNote(!m_swaps.isEmpty(), this);
        paneColumn->addWidget(m_emptyNote);
        paneColumn->addWidget(list, 1);
        row->addWidget(pane);
        row->addWidget(divider(Qt::Vertical, {}, card));
        m_detailPane = new QWidget(card);
        m_detailPane->setObjectName(u"swap-done-detail-pane"_s);
        new QVBoxLayout(m_detailPane);
        m_detailPane->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_detailPane, 1);
        rootLayout->addWidget(card);
    } else {
        m_wideCard = nullptr;
        m_detailPane = nullptr;
        list->setObjectName(u"swap-done-list"_s);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFrame *card = cardFrame(u"swap-done-filter-card"_s, root);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        cardColumn->addWidget(buildFilterHeader(false));
        cardColumn->addWidget(divider(Qt::Horizontal, {}, card));
        m_emptyNote = emptyNote(!m_swaps.isEmpty(), this);
        cardColumn->addWidget(m_emptyNote);
        rootLayout->addWidget(card);
        rootLayout->addSpacing(DesignTokens::kSpaceS);
        rootLayout->addWidget(list);
    }
    updateChrome();
    return root;
}

void SwapDoneView::updateChrome()
{
    if (!m_list)
        return;
    // The chips: counts of the period-and-search set; "Sonstige" only with matches or selected.
    if (m_chips) {
        for (ChoiceChip *chip : m_chips->findChildren<ChoiceChip *>()) {
            for (const SwapResultFilter filter :
                 {SwapResultFilter::All, SwapResultFilter::Applied, SwapResultFilter::Rejected, SwapResultFilter::Other}) {
                if (chip->objectName() != u"swap-result-"_s + swapResultFilterName(filter))
                    continue;
                chip->setText(swapResultFilterLabel(filter) + u' ' + QString::number(countFor(filter)));
                chip->setChecked(m_result == filter);
                if (filter == SwapResultFilter::Other)
                    chip->setVisible(countFor(filter) > 0 || m_result == filter);
                chip->updateGeometry();
            }
        }
    }
    // The empty note's text depends on whether any swap was given.
    if (m_emptyNote) {
        const bool empty = m_visible.empty();
        const bool hasReset = m_emptyNote->findChild<QPushButton *>(u"swap-done-reset"_s) != nullptr;
        if (hasReset != !m_swaps.isEmpty()) {
            QWidget *replacement = emptyNote(!m_swaps.isEmpty(), this);
            if (QLayout *layout = m_emptyNote->parentWidget()->layout()) {
                QLayoutItem *old = layout->replaceWidget(m_emptyNote, replacement);
                delete old;
            }
            m_emptyNote->deleteLater();
            m_emptyNote = replacement;
        }
        m_emptyNote->setVisible(empty);
        if (m_list)
            m_list->setVisible(!empty || m_wide);
    }
    m_model->setChosen(m_wide ? shownId() : std::nullopt);
    m_model->setChevrons(!m_wide);
    if (m_list)
        m_list->viewport()->update();
    applyHeight();
    updateDetail();
}

void SwapDoneView::updateDetail()
{
    if (!m_wide || !m_detailPane)
        return;
    const std::optional<qint64> id = shownId();
    const SwapRequestDto *swap = nullptr;
    if (id)
        for (const SwapRequestDto &candidate : std::as_const(m_swaps))
            if (candidate.id == *id)
                swap = &candidate;
    // The same swap of the same data keeps its detail.
    QLayout *layout = m_detailPane->layout();
    if (m_detailShown == id && layout->count() > 0 && m_detailGeneration == m_generation)
        return;
    m_detailShown = id;
    m_detailGeneration = m_generation;
    const ContentSlot slot(layout);
    if (!swap || !m_scope) {
        slot.replace(new EmptyState(Icon::SwapHoriz, u"Kein Tausch ausgewählt"_s, {}, std::nullopt, m_detailPane));
        return;
    }
    auto *detail = new SwapDoneDetail(*m_scope, *swap);
    slot.replace(verticalScrollArea(detail, m_detailPane));
}

void SwapDoneView::applyHeight()
{
    if (m_wide) {
        if (m_wideCard) {
            const int windowHeight = window() ? window()->height() : 820;
            m_wideCard->setFixedHeight(std::clamp(windowHeight - 240, 420, 2000));
        }
        if (QWidget *pane = m_wideCard ? m_wideCard->findChild<QWidget *>(u"swap-done-list"_s) : nullptr)
            pane->setFixedWidth(std::clamp(int(width() * 0.52), 420, 620));
        return;
    }
    if (m_list)
        m_list->setFixedHeight(m_model->contentHeight() + 2);
}

void SwapDoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyHeight();
}

// The wide card's height follows the window's.
void SwapDoneView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    applyHeight();
}

bool SwapDoneView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        applyHeight();
    return QWidget::eventFilter(watched, event);
}
