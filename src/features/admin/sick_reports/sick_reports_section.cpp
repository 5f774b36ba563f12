/*
 * Shows a station's sick reports to its lead: four counters above a tabbed list, with the chosen
 * report beside the list when there is room and on a page of its own otherwise. Provider values
 * enter through take(), which stores them and calls refresh(); refresh() swaps the body only when
 * its kind changes, then refills the list and updates the detail. The tab, the selection and the
 * width flag are shared state read by those steps, so handlers set them first and refresh
 * afterwards. A report id placed in sickReportFocusProvider is opened from a zero timer once
 * reports are loaded. Reporting a colleague sick runs as a coroutine that loads the members, lets
 * the lead pick one and opens the sick report for that person.
 */
#include "features/admin/sick_reports/sick_reports_section.h"

#include "features/admin/admin_providers.h"
#include "features/admin/sick_reports/sick_report_lead_view.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/api_exception.h"
#include "core/models/station_models.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/count_tab.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_report_screen.h"
#include "features/sick/sick_texts.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <any>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTabHeight = 42;
constexpr int kTabPadX = 16;
constexpr int kFigureHeight = 76;
constexpr int kPickWidth = 360;
constexpr int kPickHeight = 420;

// Splits the reports into the two tabs: Active is current, and a report with any other status
// counts as done. The figures, the tab counts, the red dot and the choice of tab for a focused
// report all rest on this one test.
bool isCurrent(const SickReportDto &report)
{
    return report.status == SickReportStatus::Active;
}

// Tabular figures give digits equal width, so a number drawn with this font does not shift
// sideways when its digits change.
QFont weighted(TextRole role, int weight, bool tabular = false)
{
    TextStyle style = DesignTokens::of().textStyle(role).withWeight(weight);
    style.tabularFigures = tabular;
    return style.font();
}

// The red dot of an unseen report; "neu" for assistive technology.
class NewMark final : public QWidget {
public:
    NewMark(bool shown, QWidget *parent) : QWidget(parent), m_shown(shown)
    {
        setFixedSize(8, 8);
        // The name is set only on a visible dot; the invisible placeholder in seen rows must not
        // be announced as new.
        if (shown)
            setAccessibleName(u"neu"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_shown)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sickColors().newDot);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_shown;
};

// "Wer ist krank?": the active members; the chosen one's index, or nothing.
QCoro::Task<std::optional<StationMemberDto>> pickSickMember(QWidget *context, QList<StationMemberDto> members)
{
    const DesignTokens &t = DesignTokens::of();
    auto *content = new QWidget;
    content->setObjectName(u"sick-pick-person"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *title = new QLabel(u"Wer ist krank?"_s, content);
    title->setTextFormat(Qt::PlainText);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    column->addWidget(title);

    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(DesignTokens::kSpaceXxs);
    // Created before the rows because their click handlers capture the overlay and also use it as
    // the connection context.
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = kPickWidth + 48});
    for (int index = 0; index < members.size(); ++index) {
        const StationMemberDto &member = members[index];
        auto *row = new ContentButton(rows);
        row->setObjectName(u"sick-pick-"_s + QString::number(member.userId));
        setThemeVariant(row, ThemeVariant::TextButton);
        row->setAccessibleName(member.displayName);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXsS, DesignTokens::kSpaceS,
                                 DesignTokens::kSpaceXsS);
        line->setSpacing(DesignTokens::kSpaceM);
        line->addWidget(new AvatarInitials(member.displayName, 32, std::nullopt, false, row));
        auto *name = new ElidedTextLabel(member.displayName, row);
        name->setFont(t.textStyle(TextRole::BodyMedium).font(name->font()));
        line->addWidget(name, 1);
        // The overlay is closed with the row's position, not the member; the position stays valid
        // because the coroutine owns its copy of the list and does not change it while waiting.
        QObject::connect(row, &QPushButton::clicked, overlay, [overlay, index] { overlay->finish(index); });
        rowColumn->addWidget(row);
    }
    rowColumn->addStretch(1);
    QScrollArea *area = verticalScrollArea(rows, content);
    area->setFixedSize(kPickWidth, kPickHeight);
    column->addWidget(area);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Abbrechen"_s, content);
    setThemeVariant(cancel, ThemeVariant::TextButton);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->requestDismiss(); });
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    overlay->setContent(content);
    overlay->open();

    QCoro::Task<std::any> closed = awaitModalOverlay(overlay);
    const std::any result = co_await std::move(closed);
    // Turns the position back into a member. A cancelled dialog yields no int and falls through to
    // nullopt; the range check keeps the list access within bounds.
    if (const auto index = sheetResult<int>(result); index && *index >= 0 && *index < members.size())
        co_return members[*index];
    co_return std::nullopt;
}

} // namespace

// --- rules

SickReportFigures sickReportFigures(const QList<SickReportDto> &reports, const QDate &today)
{
    // Done reports are skipped before anything is counted. Example for today = 10 March: an active
    // report starting 12 March with 2 understaffed shifts, unacknowledged and without certificate,
    // leaves sickToday at 0 but adds 2 to openShifts, 1 to unseen and 1 to noCertificate.
    SickReportFigures figures;
    for (const SickReportDto &report : reports) {
        if (!isCurrent(report))
            continue;
        if (report.from <= today)
            ++figures.sickToday;
        // Adds up shifts while the other three figures count reports, so two reports with 2 and 3
        // short shifts give 5 here.
        figures.openShifts += int(report.understaffedShifts);
        if (!report.acknowledgedAt)
            ++figures.unseen;
        // Either a received confirmation or a single attachment is enough to take the report out
        // of this figure.
        if (!report.confirmationReceivedAt && report.attachmentCount == 0)
            ++figures.noCertificate;
    }
    return figures;
}

// One shift is written without its number: 1 gives "Dienst offen", 3 gives "3 Dienste offen". Zero
// would read "0 Dienste offen", so the tile asks for this text only when the count is above zero.
QString sickOpenShiftsText(qint64 count)
{
    return count == 1 ? u"Dienst offen"_s : QString::number(count) + u" Dienste offen"_s;
}

// --- SickFigure

SickFigure::SickFigure(const QString &label, bool alert, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_alert(alert)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The ignored horizontal hint lets the grid's column stretch alone set the width, so a long
    // label does not make its box wider than the others. The height is fixed by the size hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Goes through the setter so that the accessible name exists before the first figures arrive.
    setCount(0);
}

// The number and the label are painted, not held by child labels, so the accessible name has to be
// renewed with each new count for assistive technology to learn it.
void SickFigure::setCount(int count)
{
    m_count = count;
    setAccessibleName(m_label + u": "_s + QString::number(count));
    update();
}

// Zero wins over the alert flag: an alert figure at 0 stays neutral and turns red from 1 on, while
// a figure without the flag turns amber.
SickFigure::Tone SickFigure::tone() const
{
    if (m_count <= 0)
        return Tone::Zero;
    return m_alert ? Tone::Alert : Tone::Warning;
}

QSize SickFigure::sizeHint() const
{
    return {140, kFigureHeight};
}

QSize SickFigure::minimumSizeHint() const
{
    return {60, kFigureHeight};
}

void SickFigure::paintEvent(QPaintEvent *)
{
    const SickColors &colors = sickColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px border on whole pixels; without it the antialiased
    // line would blur over two and be cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = colors.cardFill;
    QColor text = colors.grey.text;
    QPen border(colors.figureBorder, 1);
    switch (tone()) {
    case Tone::Alert:
        fill = colors.red.fill;
        text = colors.red.text;
        border = Qt::NoPen;
        break;
    case Tone::Warning:
        fill = colors.amber.fill;
        text = colors.amber.text;
        border = Qt::NoPen;
        break;
    case Tone::Zero:
        break;
    }
    painter.setPen(border);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, DesignTokens::kRadius + 2, DesignTokens::kRadius + 2);
    // Of the 76 px height, 60 remain after the 8 px insets at top and bottom. The count takes its
    // font height and the label gets the rest: with a count line of 30 px and label lines of 16
    // px, the label box is min(30, 32) = 30 px high.
    const QRect inner = rect().adjusted(12, 8, -10, -8);
    painter.setPen(text);
    const QFont countFont = weighted(TextRole::HeadlineSmall, 700, true);
    painter.setFont(countFont);
    const int countHeight = QFontMetrics(countFont).height();
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), countHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(m_count));
    const QFont labelFont = weighted(TextRole::LabelMedium, 500);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    const QRect labelBox(inner.left(), inner.top() + countHeight, inner.width(),
                         std::min(inner.height() - countHeight, metrics.lineSpacing() * 2));
    // Two lines at most: the box holds no more.
    painter.setClipRect(labelBox);
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_label);
    // The clip must be lifted before the focus ring, which runs around the whole box and would
    // otherwise show only where it crosses the label.
    painter.setClipping(false);
    if (hasFocus())
        paintFocusRing(painter, box, DesignTokens::kRadius + 1);
}

// --- SickFigureGrid

SickFigureGrid::SickFigureGrid(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(u"sick-kpis"_s);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kGap);
    // The order of these entries is a contract with setFigures(), which assigns its counts by
    // position. A new figure needs its entry and its count at the same index in both places.
    const struct {
        const char16_t *key;
        const char16_t *label;
        bool alert;
    } kinds[] = {{u"sick-kpi-active", u"Heute krank", true},
                 {u"sick-kpi-understaffed", u"Dienste offen", true},
                 {u"sick-kpi-unseen", u"Noch nicht gesehen", true},
                 {u"sick-kpi-certificate", u"Ohne Bestätigung", false}};
    for (const auto &kind : kinds) {
        auto *figure = new SickFigure(QString::fromUtf16(kind.label), kind.alert, this);
        figure->setObjectName(QString::fromUtf16(kind.key));
        connect(figure, &QAbstractButton::clicked, this, [onTap] {
            if (onTap)
                onTap();
        });
        m_figures.append(figure);
    }
    watchAvailableWidth(this, [this] { decide(); });
    // Puts the figures into the grid for the first time; until decide() has run they are children
    // of this widget but in no layout.
    decide();
}

void SickFigureGrid::setFigures(const SickReportFigures &figures)
{
    const int counts[] = {figures.sickToday, figures.openShifts, figures.unseen, figures.noCertificate};
    for (int index = 0; index < m_figures.size(); ++index)
        m_figures[index]->setCount(counts[index]);
}

// Lays the four figures out in one row or in two rows of two. The early return keeps resizes
// within the same column count cheap, and it means that m_columns must start with neither 2 nor 4,
// or the first call would place nothing.
void SickFigureGrid::decide()
{
    const int columns = reachesWidth(availableWidthOf(this), kBreakpoint) ? 4 : 2;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Takes the figures only out of the layout; they remain children of this widget and are added
    // again below at their new cells.
    for (SickFigure *figure : std::as_const(m_figures))
        m_grid->removeWidget(figure);
    // Runs over all four columns even when two are used: columns 2 and 3 have to drop back to
    // stretch 0, or they would keep claiming width while empty.
    for (int column = 0; column < 4; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Fills row by row: index 3 lands in row 0, column 3 with four columns, and in row 1, column 1
    // with two.
    for (int index = 0; index < m_figures.size(); ++index)
        m_grid->addWidget(m_figures[index], index / columns, index % columns);
}

// --- SickListTabs

SickListTabs::SickListTabs(int current, int done, bool showsDone, std::function<void(bool)> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"sick-tabs"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char16_t *key;
        QString text;
        bool done;
    } tabs[] = {{u"sick-tab-active", u"Aktuell "_s + QString::number(current), false},
                {u"sick-tab-done", u"Erledigt "_s + QString::number(done), true}};
    // Bold blue with a 2 px underline while selected.
    const SickColors &colors = sickColors();
    const CountTabLook look{.font = weighted(TextRole::LabelLarge, 500),
                            .selectedFont = weighted(TextRole::LabelLarge, 700),
                            .text = colors.tabIdle,
                            .selectedText = colors.tabSelected,
                            .underline = colors.tabUnderline,
                            .placement = CountTabLook::Placement::Centre,
                            .height = kTabHeight,
                            .underlineHeight = 2,
                            .padX = kTabPadX};
    for (const auto &tab : tabs) {
        auto *button = new CountTab(look, this);
        button->setObjectName(QString::fromUtf16(tab.key));
        button->setLabel(tab.text);
        // Exactly one tab matches showsDone. The widget has no setter for it here; fillList()
        // builds new tabs with the current counts and choice.
        button->setChecked(tab.done == showsDone);
        // A copy for the handler, since the loop variable refers to an array that is gone once the
        // constructor returns.
        const bool flag = tab.done;
        connect(button, &QAbstractButton::clicked, this, [onTap, flag] {
            if (onTap)
                onTap(flag);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
}

// A parent paints before its children, so this hairline lies beneath whatever the tabs draw along
// the bottom edge.
void SickListTabs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), sickColors().figureBorder);
}

// --- SickReportTile

SickReportTile::SickReportTile(const SickReportDto &report, bool selected, bool chevron, std::function<void()> onTap,
                               QWidget *parent)
    : AdminListTile(std::move(onTap), selected, false, parent), m_id(report.id), m_marked(selected)
{
    setObjectName(u"sick-report-"_s + QString::number(report.id));
    // Both marks are limited to current reports: a done report shows neither the dot nor the red
    // subtitle, even if it was never acknowledged or still carries understaffed shifts.
    const bool fresh = isCurrent(report) && !report.acknowledgedAt;
    const bool shortOfStaff = isCurrent(report) && report.understaffedShifts > 0;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM,
                            chevron ? DesignTokens::kSpaceS : DesignTokens::kSpaceML, DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceSM);
    // The dot's place is kept in every row, so the names line up.
    auto *mark = new NewMark(fresh, this);
    if (fresh)
        mark->setObjectName(u"sick-report-new-"_s + QString::number(report.id));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *name = new ElidedTextLabel(report.user.displayName, this);
    name->setObjectName(u"sick-report-name"_s);
    name->setFont(weighted(TextRole::TitleSmall, 700));
    texts->addWidget(name);
    QString subtitle = sickPeriod(report);
    if (shortOfStaff)
        subtitle += u" · "_s + sickOpenShiftsText(report.understaffedShifts);
    auto *line = textLabel(subtitle, DesignTokens::of().textStyle(TextRole::BodySmall), this,
                           {.color = shortOfStaff ? sickColors().red.text : sickColors().hintText});
    line->setObjectName(u"sick-report-subtitle"_s);
    // Caps the wrapped subtitle at two text lines, with 2 px to spare, so a long period plus the
    // open shifts cannot stretch the row further.
    line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    if (chevron)
        row->addWidget(iconLabel(Icon::ChevronRight, sickColors().hintText, 20, this), 0, Qt::AlignVCenter);
    // Gathers the row into one spoken name, such as "name, period · 2 Dienste offen, neu", because
    // the state is otherwise carried by colour and a dot.
    QString spoken = report.user.displayName + u", "_s + subtitle;
    if (fresh)
        spoken += u", neu"_s;
    setAccessibleName(spoken);
}

// Lets the section move the highlight without building the tiles anew; markSelection() calls it
// for each tile, and the unchanged ones return without a repaint.
void SickReportTile::setSelected(bool selected)
{
    if (selected == m_marked)
        return;
    m_marked = selected;
    update();
}

void SickReportTile::paintEvent(QPaintEvent *)
{
    const SickColors &colors = sickColors();
    QPainter painter(this);
    // Selection takes precedence over hover, so the chosen row looks the same with the pointer on
    // it.
    if (m_marked) {
        painter.fillRect(rect(), colors.rowSelectedFill);
        painter.fillRect(QRect(0, 0, 3, height()), colors.rowSelectedBar);
    } else if (underMouse()) {
        painter.fillRect(rect(), DesignTokens::of().hoverOverlay());
    }
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.hairline);
    paintFocusRing(painter, *this, 0);
}

// --- SickReportsSection

SickReportsSection::SickReportsSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId)
{
    setObjectName(u"sick-reports-section"_s);
    // Must exist before the split builder below, since build() puts this action's button into the
    // section header.
    m_refresh = RefreshAction::forProvider(this, scope, stationSickReportsProvider(stationId));
    m_refresh->button()->setObjectName(u"sick-reports-refresh"_s);
    m_refresh->button()->setToolTip(u"Neu laden"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceL);
    m_split = new SplitBuilder([this](bool wide) { return build(wide); }, this);
    column->addWidget(m_split, 1);

    // Watched for the life of the section, independent of the layout: a value may come before
    // build() has made a body, which refresh() allows for.
    watchProvider(this, scope, stationSickReportsProvider(stationId),
                  [this](const AsyncValue<QList<SickReportDto>> &value) { take(value); });
    watchProvider(this, scope, sickReportFocusProvider, [this](const std::optional<qint64> &) { scheduleFocus(); });
}

SickReportsSection::~SickReportsSection() = default;

QWidget *SickReportsSection::build(bool wide)
{
    // Stored before anything else because the refresh() at the end of this method picks the body
    // by this flag.
    m_wide = wide;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    QList<QWidget *> actions;
    QAbstractButton *contacts = nullptr;
    if (wide) {
        auto *button = new QPushButton(u"Erreichbarkeit"_s, content);
        button->setIcon(tintedIcon(Icon::ContactPhone, DesignTokens::of().scheme().primary));
        contacts = button;
    } else {
        auto *button = new QToolButton(content);
        button->setIcon(tintedIcon(Icon::ContactPhone, DesignTokens::of().textSecondary()));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(u"Erreichbarkeit"_s);
        button->setAccessibleName(u"Erreichbarkeit"_s);
        contacts = button;
    }
    contacts->setObjectName(u"sick-edit-contacts"_s);
    // The menu beside has a section of that name: this one edits it.
    contacts->setAccessibleName(u"Erreichbarkeit bearbeiten"_s);
    contacts->setCursor(Qt::PointingHandCursor);
    connect(contacts, &QAbstractButton::clicked, this, [this] {
        m_scope.read(appRouterProvider)->go(AppRoutes::adminSection(u"contacts"_s));
    });
    auto *reportFor = new QPushButton(u"Krank melden für …"_s, content);
    reportFor->setObjectName(u"sick-report-for"_s);
    setThemeVariant(reportFor, ThemeVariant::FilledButton);
    reportFor->setIcon(tintedIcon(Icon::Add, DesignTokens::of().textOnAccent()));
    connect(reportFor, &QPushButton::clicked, this, [this] { this->reportFor(); });
    actions << m_refresh->button() << contacts << reportFor;
    column->addWidget(new SectionHeader(u"Krankmeldungen"_s, {}, actions, {}, content));

    m_figures = new SickFigureGrid([this] { showCurrent(); }, content);
    column->addWidget(m_figures);

    auto *body = new QWidget(content);
    m_bodySlot = new QVBoxLayout(body);
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    // The previous body belonged to the previous content. Resetting the kind forces refresh() to
    // build a new one; without it, a width change while still loading would compare Loading with
    // Loading and leave the new slot empty.
    m_body = nullptr;
    m_bodyKind = Body::None;
    refresh();
    return content;
}

// A state without a value, such as a failed reload, leaves the last reports in place, so the list
// stays on screen. Before the first value m_reports is empty and the loading view shows the state
// instead.
void SickReportsSection::take(const AsyncValue<QList<SickReportDto>> &value)
{
    m_state = value;
    if (value.hasValue())
        m_reports = value.value();
    refresh();
}

// Keeps the provider's order. The comparison selects by tab: with m_done false the current reports
// pass, with m_done true the others. Before the first load the result is empty.
QList<SickReportDto> SickReportsSection::shownList() const
{
    QList<SickReportDto> shown;
    if (m_reports)
        for (const SickReportDto &report : *m_reports)
            if (isCurrent(report) != m_done)
                shown.append(report);
    return shown;
}

// Searches the reports of both tabs, which lets actOnFocus() find a report that the open tab does
// not show.
std::optional<SickReportDto> SickReportsSection::reportById(qint64 id) const
{
    if (m_reports)
        for (const SickReportDto &report : *m_reports)
            if (report.id == id)
                return report;
    return std::nullopt;
}

// The report to show beside the list. An explicit choice wins even if the open tab does not
// contain it; otherwise it is the first report shown. That fallback is not stored, so it follows
// the list when a reload changes its first entry.
std::optional<qint64> SickReportsSection::effectiveSelection() const
{
    if (m_selected)
        return m_selected;
    const QList<SickReportDto> shown = shownList();
    if (shown.isEmpty())
        return std::nullopt;
    return shown.first().id;
}

// Brings the body in line with m_reports, m_wide and m_done, and may be called at any time. The
// body is replaced only when its kind changes, so a plain reload refills the list but leaves the
// split row and its open detail alone.
void SickReportsSection::refresh()
{
    if (!m_bodySlot)
        return;
    const bool hasReports = m_reports && !m_reports->isEmpty();
    m_figures->setVisible(hasReports);
    if (hasReports)
        m_figures->setFigures(sickReportFigures(*m_reports, programNow(m_scope).date()));

    // No reports loaded yet means Loading at any width; a loaded but empty list already counts as
    // loaded and gets Split or List.
    const Body kind = !m_reports ? Body::Loading : (m_wide ? Body::Split : Body::List);
    if (kind != m_bodyKind) {
        if (m_body) {
            m_bodySlot->removeWidget(m_body);
            retireContent(m_body);
        }
        m_bodyKind = kind;
        m_row = nullptr;
        // Tells updateDetail() that the new row has no detail yet, even if the selection is still
        // the same.
        m_detailShown = false;
        if (kind == Body::Loading) {
            using View = AsyncValueView<QList<SickReportDto>>;
            const QPointer<ProviderScope> scope(&m_scope);
            const qint64 station = m_stationId;
            // The builder hands back the current widget untouched, because this view never
            // presents reports: the first value fills m_reports and moves the body on to List or
            // Split. The second callback drops the provider's state so that it loads again.
            auto *view = new View([](const QList<SickReportDto> &, QWidget *current) { return current; },
                                  [scope, station] {
                                      if (scope)
                                          scope->invalidate(stationSickReportsProvider(station));
                                  });
            view->setObjectName(u"sick-reports-loading"_s);
            view->setLoadingLabel(u"Krankmeldungen werden geladen …"_s);
            m_body = view;
        } else {
            auto *pane = new QWidget;
            pane->setObjectName(u"sick-list-pane"_s);
            m_listColumn = new QVBoxLayout(pane);
            m_listColumn->setContentsMargins(0, 0, 0, 0);
            m_listColumn->setSpacing(0);
            if (kind == Body::Split) {
                m_row = new MasterDetailRow(pane, new QWidget, kListWidth);
                m_body = m_row;
            } else {
                m_body = pane;
            }
        }
        m_bodySlot->addWidget(m_body);
    }
    if (kind == Body::Loading) {
        // The cast relies on the Loading branch above being the only place that sets this kind,
        // and on it always storing this view type.
        static_cast<AsyncValueView<QList<SickReportDto>> *>(m_body.data())->setValue(m_state);
    } else {
        fillList();
        updateDetail();
    }
    // Catches a focus that was set before the reports had arrived; scheduleFocus() ignores it
    // until they are loaded.
    scheduleFocus();
}

// Rebuilds the tabs and the tiles from m_reports. With no reports at all, one empty state replaces
// both; with reports but none in the open tab, the tabs stay and a short text takes the place of
// the rows.
void SickReportsSection::fillList()
{
    if (!m_listColumn || !m_reports)
        return;
    // Has to be read before the slot is cleared, as the old scroll area goes with it.
    int scrolled = 0;
    if (m_listArea)
        scrolled = m_listArea->verticalScrollBar()->value();
    ContentSlot(m_listColumn).clear();
    m_tiles.clear();
    m_listArea = nullptr;
    if (m_reports->isEmpty()) {
        auto *empty = new EmptyState(Icon::Sick, u"Niemand krank gemeldet"_s,
                                     u"Neue Krankmeldungen erscheinen hier – du wirst auch benachrichtigt."_s);
        empty->setObjectName(u"sick-reports-empty"_s);
        m_listColumn->addWidget(empty, 1);
        return;
    }
    int current = 0;
    for (const SickReportDto &report : *m_reports)
        current += isCurrent(report) ? 1 : 0;
    // The second count is the remainder: of 5 reports with 3 active, the tabs read "Aktuell 3" and
    // "Erledigt 2".
    m_listColumn->addWidget(new SickListTabs(current, int(m_reports->size()) - current, m_done,
                                             [this](bool done) { selectTab(done); }));
    const QList<SickReportDto> shown = shownList();
    auto *list = new QWidget;
    list->setObjectName(u"sick-reports-list"_s);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (shown.isEmpty()) {
        auto *text = textLabel(
            m_done ? u"Noch keine erledigte Krankmeldung."_s : u"Derzeit ist niemand krank gemeldet."_s,
            DesignTokens::of().textStyle(TextRole::BodyMedium), list, {.color = sickColors().hintText});
        text->setObjectName(u"sick-list-empty"_s);
        text->setAlignment(Qt::AlignCenter);
        rows->addSpacing(DesignTokens::kSpaceXxl);
        rows->addWidget(text);
    }
    const std::optional<qint64> selection = effectiveSelection();
    for (const SickReportDto &report : shown) {
        const bool wide = m_wide;
        // Only the wide layout marks a row, because only there is a detail beside it; the narrow
        // one shows a chevron instead. The handler keeps its own copy of the report, independent
        // of the list that the next load replaces.
        auto *tile = new SickReportTile(report, wide && selection == report.id, !wide,
                                        [this, report] { open(report, m_wide); }, list);
        m_tiles.append(tile);
        rows->addWidget(tile);
    }
    rows->addStretch(1);
    m_listArea = verticalScrollArea(list);
    m_listColumn->addWidget(m_listArea, 1);
    // A reload keeps the place in a long list.
    if (scrolled > 0) {
        // Waits for the event loop because the new scroll bar has no range until the rows are laid
        // out; a value set now would be clamped to it and lost.
        QTimer::singleShot(0, m_listArea, [area = m_listArea, scrolled] {
            if (area)
                area->verticalScrollBar()->setValue(scrolled);
        });
    }
}

void SickReportsSection::markSelection()
{
    const std::optional<qint64> selection = effectiveSelection();
    for (const QPointer<SickReportTile> &tile : std::as_const(m_tiles))
        if (tile)
            tile->setSelected(m_wide && selection == tile->reportId());
}

// Replaces the detail only when the selection has changed, so a reload of the list does not throw
// away the view the lead is reading. Without a split row there is nothing to update.
void SickReportsSection::updateDetail()
{
    if (!m_row)
        return;
    const std::optional<qint64> selection = effectiveSelection();
    // The extra flag is needed because an empty m_detailFor also stands for "no selection":
    // comparing alone would take a fresh row without selection as up to date and never show the
    // placeholder.
    if (m_detailShown && m_detailFor == selection)
        return;
    m_detailShown = true;
    m_detailFor = selection;
    if (!selection) {
        m_row->setDetail(new DetailPlaceholder(Icon::Sick, u"Keine Krankmeldung ausgewählt"_s));
        return;
    }
    // The list's copy may be missing when a focused id is not among the loaded reports; the view
    // then starts from the id alone.
    m_row->setDetail(new SickReportLeadView(m_scope, *selection, reportById(*selection), true));
}

void SickReportsSection::selectTab(bool done)
{
    m_done = done;
    // The new tab shows its first report.
    m_selected.reset();
    refresh();
}

void SickReportsSection::showCurrent()
{
    // A figure counts current reports; the chosen report stays in the detail.
    m_done = false;
    refresh();
}

void SickReportsSection::open(const SickReportDto &report, bool wide)
{
    if (wide) {
        // Moves the highlight and the detail without refresh(), so the tiles, including the one
        // being clicked, and the scroll position stay as they are.
        m_selected = report.id;
        markSelection();
        updateDetail();
        return;
    }
    openSickReportLeadScreen(this, m_scope, report.id, report);
}

// Defers the work to the next turn of the event loop, because refresh() ends here and actOnFocus()
// itself calls refresh(). The pending flag allows one timer at a time, and without loaded reports
// nothing is scheduled.
void SickReportsSection::scheduleFocus()
{
    if (!m_reports || m_focusPending)
        return;
    const std::optional<qint64> focus = m_scope.read(sickReportFocusProvider);
    if (!focus)
        return;
    m_focusPending = true;
    const QPointer<SickReportsSection> self(this);
    const qint64 seen = *focus;
    QTimer::singleShot(0, this, [self, seen] {
        if (!self)
            return;
        // Reset before acting so that the follow-up call can schedule again. If the focus changes
        // from 7 to 9 while the timer waits, actOnFocus(7) returns false and the next round takes
        // 9; if it was cleared, that round finds nothing and ends.
        self->m_focusPending = false;
        // A newer focus came meanwhile: it gets a frame of its own.
        if (!self->actOnFocus(seen))
            self->scheduleFocus();
    });
}

// Returns false only if the focus is no longer the id the timer was started for, and true once the
// report has been opened.
bool SickReportsSection::actOnFocus(qint64 seen)
{
    if (m_scope.read(sickReportFocusProvider) != std::optional<qint64>(seen))
        return false;
    // Cleared first: a rebuild while the report opens must not open it again.
    m_scope.controller(sickReportFocusProvider).clear();
    if (const std::optional<SickReportDto> report = reportById(seen)) {
        // Switches to the tab that holds the report, so the list matches what is opened.
        m_done = !isCurrent(*report);
        if (m_wide) {
            m_selected = report->id;
            refresh();
        } else {
            // The list is refreshed first so that it already shows the right tab when the page
            // laid over it is closed.
            refresh();
            open(*report, false);
        }
        return true;
    }
    if (m_wide) {
        // An id that is not in the list is still selected: no tile gets marked and the tab stays,
        // while updateDetail() builds the view for that id.
        m_selected = seen;
        refresh();
        return true;
    }
    openSickReportLeadScreen(this, m_scope, seen);
    return true;
}

void SickReportsSection::reportFor()
{
    const QPointer<SickReportsSection> self(this);
    // The handler only starts the static coroutine and hands it a guarded pointer by value. That
    // copy lives in the coroutine's own frame, so nothing depends on the handler's captures after
    // it returns.
    runReported(this, [self] { return reportForTask(self); });
}

QCoro::Task<void> SickReportsSection::reportForTask(QPointer<SickReportsSection> self)
{
    if (!self)
        co_return;
    // Taken from the section before the first wait, since the section may be gone when the
    // coroutine resumes.
    const QPointer<ProviderScope> scope(&self->m_scope);
    const qint64 stationId = self->m_stationId;
    QList<StationMemberDto> members;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<StationMemberDto>> loading = scope->future(stationMembersProvider(stationId));
        members = co_await std::move(loading);
    } catch (...) {
        // Kept for later because the message needs the section, and whether that still exists is
        // checked only after the handler.
        failure = std::current_exception();
    }
    // Either object can be destroyed during a wait, so both pointers are tested again after each
    // one before they are used.
    if (!self || !scope)
        co_return;
    if (failure) {
        showErrorSnackBar(self, failure);
        co_return;
    }
    QList<StationMemberDto> active;
    for (const StationMemberDto &member : std::as_const(members))
        if (member.active)
            active.append(member);
    QCoro::Task<std::optional<StationMemberDto>> picking = pickSickMember(self, std::move(active));
    const std::optional<StationMemberDto> chosen = co_await std::move(picking);
    // Cancelling the dialog ends the task here without a message.
    if (!chosen || !self || !scope)
        co_return;
    openSickReport(self, *scope, UserRef{chosen->userId, chosen->displayName, chosen->gender}, stationId);
}
