/*
 * Loads a station's plan of one month and shows how the drafted requirements work out in it, a
 * small cell per day. A new plan state and new requirements both end in the card's rebuild(),
 * which computes the load once, chooses the body (a hint, a loading skeleton or the strip) and
 * brings subtitle, legend and summary in line with it. The strip lays out its cells for the width
 * it gets, and a cell paints from its own copy of the day's figures, so neither a resize nor a
 * paint computes the load again. Cells and legend squares take their colours from the same
 * function and therefore agree.
 */
#include "features/admin/staffing/staffing_preview.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/repositories/plan_repository.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/skeletons.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The station's plan summaries are searched first, so a month without a plan ends in a null
// pointer, which the card words as a hint, and not in a request for a plan that isn't listed.
QCoro::Task<StaffingPreviewPlan> loadPreviewPlan(Ref ref, PlanKey key)
{
    const auto repository = ref.watch(planRepositoryProvider);
    const QList<PlanSummaryDto> plans = co_await repository->getPlans(key.stationId);
    const bool exists = std::any_of(plans.cbegin(), plans.cend(),
                                    [&](const PlanSummaryDto &plan) { return plan.yearMonth() == key.month; });
    if (!exists)
        co_return StaffingPreviewPlan();
    co_return co_await repository->getMonthPlan(key.stationId, key.month.year(), key.month.month());
}

// Tabular figures over the widget's font; 0 keeps its size or weight.
QFont tabularFont(const QFont &base, qreal pixelSize = 0, int weight = 0)
{
    TextStyle style;
    style.tabularFigures = true;
    if (pixelSize > 0)
        style.pixelSize = pixelSize;
    if (weight > 0)
        style.weight = weight;
    return style.font(base);
}

// Pixels between neighbouring cells, both across and down. The two limits below bound the cell
// width, and the lower one is also the strip's minimum width, that of a single cell.
constexpr int kStripGap = 4;
constexpr int kCellMin = 16;
constexpr int kCellMax = 48;

// One day: its colours, the day and, unless compact, count and limit.
class StripCell final : public QWidget {
public:
    // Tooltip and accessible name carry the same text, so count and limit can still be read in a
    // compact strip, whose cells paint just the day number. A day with 2 entries of 2 allowed
    // reads "<date>: 2/2 voll"; an off day has no count and goes straight to its label.
    StripCell(const StaffingDayCount &day, bool compact, QWidget *parent) : QWidget(parent), m_day(day), m_compact(compact)
    {
        setObjectName(u"staffing-strip-"_s + QString::number(day.date.day()));
        QString tip = formatDateWithWeekday(day.date) + u": "_s;
        if (day.count)
            tip += QString::number(*day.count) + u'/' + QString::number(day.limit.value_or(0)) + u' ';
        tip += day.load.label();
        setPlainToolTip(this, tip);
        setAccessibleName(tip);
        // The day number's colour: red for an off day on a weekend.
        const bool weekend = day.date.dayOfWeek() >= Qt::Saturday;
        // The colour is kept in the palette and read back by paintEvent() for the day number. The
        // figures below it use the tone's own text colour, so the weekend red touches the number
        // alone.
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, day.load == StaffingDayLoad::Off && weekend
                                                  ? staffingColors().alert
                                                  : staffingLoadColors(day.load).text);
        setPalette(colors);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StaffingLoadTone tone = staffingLoadColors(m_day.load);
        painter.setPen(QPen(tone.border, 1));
        painter.setBrush(tone.fill);
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the border inside the widget and on whole pixels instead of blurring or clipping it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::kRadiusSmall,
                                DesignTokens::kRadiusSmall);
        painter.setFont(tabularFont(font(), m_compact ? 11.0 : 12.0, 600));
        painter.setPen(palette().color(QPalette::WindowText));
        const QString number = QString::number(m_day.date.day());
        if (m_compact) {
            painter.drawText(rect(), Qt::AlignCenter, number);
            return;
        }
        // The number sits at the bottom of the upper area and the figures at the top of the lower
        // one, so the two lines meet around the middle. At a height of 38 the areas cover the
        // pixel rows 2 to 20 and 18 to 36.
        const QRect top(0, 2, width(), height() / 2);
        const QRect bottom(0, height() / 2 - 1, width(), height() / 2);
        painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, number);
        painter.setFont(tabularFont(font(), 10.0));
        painter.setPen(tone.text);
        const QString figures = m_day.count ? QString::number(*m_day.count) + u'/' + QString::number(m_day.limit.value_or(0))
                                            : u"–"_s;
        painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, figures);
    }

private:
    StaffingDayCount m_day;
    bool m_compact;
};

// The cells in rows of up to 16 (11 compact), each as wide as the width allows.
class Strip final : public QWidget {
public:
    // The cells are made once, as children of the strip, and are deleted with it. Their number
    // doesn't change afterwards; a new load gets a new strip.
    Strip(const StaffingMonthLoad &load, bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
    {
        setObjectName(u"staffing-strip-cells"_s);
        for (const StaffingDayCount &day : load.days)
            m_cells << new StripCell(day, compact, this);
        // The height isn't free but follows from the width: a narrower strip needs more rows. The
        // flag tells the layout to ask heightForWidth().
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Must use the same geometry as resizeEvent(), or the last rows would be cut off or leave a
    // gap. The division rounds up: 31 cells at 16 per row give (31 + 15) / 16 = 2 rows, and in the
    // larger form 2 * 38 + 4 = 80 pixels.
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const auto [cell, perRow] = geometryFor(width);
        const int rows = (int(m_cells.size()) + perRow - 1) / perRow;
        return rows * cellHeight() + std::max(0, rows - 1) * kStripGap;
    }
    // Asks for sixteen cells of 28 pixels with their gaps, 508 pixels in width, and the height
    // that belongs to it.
    [[nodiscard]] QSize sizeHint() const override { return {16 * 28 + 15 * kStripGap, heightForWidth(16 * 28 + 15 * kStripGap)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {kCellMin, cellHeight()}; }

protected:
    // Fills the rows from left to right by index, so the order of the load's days is the order on
    // screen.
    void resizeEvent(QResizeEvent *event) override
    {
        const auto [cell, perRow] = geometryFor(event->size().width());
        for (int i = 0; i < m_cells.size(); ++i) {
            const int row = i / perRow;
            const int column = i % perRow;
            m_cells[i]->setGeometry(column * (cell + kStripGap), row * (cellHeight() + kStripGap), cell, cellHeight());
        }
    }

private:
    // The compact cell holds one line of text, the other one two.
    [[nodiscard]] int cellHeight() const { return m_compact ? 26 : 38; }
    // The cell width and how many fit in a row.
    [[nodiscard]] std::pair<int, int> geometryFor(int width) const
    {
        // The aimed number of cells per row sets the cell width, and the limits then decide how
        // many really fit. In the larger form a width of 508 gives 448 / 16 = 28 and 16 per row;
        // 300 gives 15, raised to 16, and 15 per row; 1000 gives 58, lowered to 48, and 19 per
        // row.
        const int aim = m_compact ? 11 : 16;
        const int cell = std::clamp((width - (aim - 1) * kStripGap) / aim, kCellMin, kCellMax);
        // One gap is added to the width because the last cell of a row has none after it. The
        // lower bound of 1 keeps the divisions by this number defined while the strip has no width
        // yet.
        const int perRow = std::max(1, (width + kStripGap) / (cell + kStripGap));
        return {cell, perRow};
    }

    bool m_compact;
    QList<StripCell *> m_cells;
};

// Shows the states that fit the kind of limit: enough or short for a pure minimum, otherwise free,
// full and over. Off days get no square in either case.
QWidget *legendOf(bool minimumOnly, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(u"staffing-strip-legend"_s);
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    const QList<StaffingDayLoad> states = minimumOnly
                                              ? QList<StaffingDayLoad>{StaffingDayLoad::Enough, StaffingDayLoad::Short}
                                              : QList<StaffingDayLoad>{StaffingDayLoad::Free, StaffingDayLoad::Full,
                                                                       StaffingDayLoad::Over};
    for (const StaffingDayLoad state : states) {
        const StaffingLoadTone tone = staffingLoadColors(state);
        auto *square = new QFrame(legend);
        square->setFixedSize(10, 10);
        setBoxLook(square, DesignTokens::of().cardDecoration(tone.fill, tone.border, 2));
        row->addWidget(square);
        auto *label = plainLabel(state.label(), legend, staffingColors().hint, 11);
        label->setWordWrap(false);
        row->addWidget(label);
    }
    return legend;
}

} // namespace

const FutureProviderFamily<StaffingPreviewPlan, PlanKey> staffingPreviewPlanProvider(u"staffingPreviewPlan"_s,
                                                                                     loadPreviewPlan);

// Over and Short leave the switch and share the last return, which also gives the function a
// result after it. Without a default branch, a compiler that checks switches can point out a newly
// added state here.
StaffingLoadTone staffingLoadColors(StaffingDayLoad load)
{
    const StaffingColors &colors = staffingColors();
    switch (load) {
    case StaffingDayLoad::Off: return colors.loadOff;
    case StaffingDayLoad::Free:
    case StaffingDayLoad::Enough: return colors.loadFine;
    case StaffingDayLoad::Full: return colors.loadFull;
    case StaffingDayLoad::Over:
    case StaffingDayLoad::Short: break;
    }
    return colors.loadWrong;
}

// The watch is declared as the last member, so it is set up after the fields its callback uses and
// destroyed before them. The labels made here stay empty until rebuild() fills them.
StaffingLoadCard::StaffingLoadCard(ProviderScope &scope, qint64 stationId, YearMonth month,
                                   QList<std::shared_ptr<StaffingRuleDraft>> requirements,
                                   QList<ShiftTypeDto> shiftTypes, bool compact, QWidget *parent)
    : QFrame(parent), m_month(month), m_compact(compact), m_requirements(std::move(requirements)),
      m_shiftTypes(std::move(shiftTypes)),
      m_watch(scope, staffingPreviewPlanProvider, [this](const AsyncValue<StaffingPreviewPlan> &plan) { planChanged(plan); })
{
    setObjectName(u"staffing-strip"_s);
    setThemeVariant(this, ThemeVariant::Card);
    const int pad = compact ? DesignTokens::kSpaceM : DesignTokens::kSpaceL;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(compact ? DesignTokens::kSpaceS : DesignTokens::kSpaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    const QColor ink = DesignTokens::of(parent).textPrimary();
    auto *lead = plainLabel(u"So wirkt es im "_s, this, ink, 14);
    lead->setWordWrap(false);
    auto *monthLabel = plainLabel(monthName(month.month()), this, ink, 14, true);
    monthLabel->setWordWrap(false);
    monthLabel->setObjectName(u"staffing-strip-title"_s);
    titleRow->addWidget(lead);
    titleRow->addWidget(monthLabel);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    m_subtitle = plainLabel(QString(), this, staffingColors().hint, 12);
    m_subtitle->setObjectName(u"staffing-strip-unit"_s);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    m_legendRow = header;

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body);

    m_summary = plainLabel(QString(), this, ink, compact ? 12 : 13);
    m_summary->setObjectName(u"staffing-strip-summary"_s);
    m_summary->setFont(tabularFont(m_summary->font()));
    column->addWidget(m_summary);

    // Following starts after the labels and layouts exist, since rebuild() touches them. If the
    // watch reports a state at once, planChanged() has already built the card and m_built prevents
    // a second pass; otherwise the card is built here from the initial loading state.
    m_watch.follow(PlanKey(stationId, month));
    if (!m_built)
        rebuild();
}

StaffingLoadCard::~StaffingLoadCard() = default;

// The drafts are shared, not copied, and the card isn't told of edits to them. After an edit this
// has to be called for the preview to follow; the plan already read is used again.
void StaffingLoadCard::setRequirements(QList<std::shared_ptr<StaffingRuleDraft>> requirements,
                                       QList<ShiftTypeDto> shiftTypes)
{
    m_requirements = std::move(requirements);
    m_shiftTypes = std::move(shiftTypes);
    rebuild();
}

// The state is stored even while the body doesn't exist, so that the first rebuild() finds it.
void StaffingLoadCard::planChanged(const AsyncValue<StaffingPreviewPlan> &plan)
{
    m_plan = plan;
    if (m_body)
        rebuild();
}

QLabel *StaffingLoadCard::hint(const QString &text)
{
    auto *label = plainLabel(text, this, staffingColors().hint, 13);
    label->setObjectName(u"staffing-strip-hint"_s);
    return label;
}

// The load is cleared first, so a branch that shows a hint or the skeleton leaves none behind, and
// the lines after the branches hide unit, legend and summary by that alone.
void StaffingLoadCard::rebuild()
{
    m_built = true;
    m_load.reset();
    const ContentSlot body(m_body);
    const bool window = std::any_of(m_requirements.cbegin(), m_requirements.cend(), [](const auto &draft) {
        return draft && draft->target == StaffingTarget::Window;
    });
    // A plan once read stays in use while a reload of it fails.
    const bool hasPlan = m_plan.hasValue();
    // Windows are asked about before the plan, as they have no preview whatever its state. Without
    // this branch they would yield no load and end at the last hint, which asks for a shift type.
    if (window) {
        body.replace(hint(u"Die Vorschau gibt es nur für Dienstarten und Tag- oder Nachtdienste."_s));
    } else if (hasPlan && !m_plan.value()) {
        body.replace(hint(u"Für "_s + formatYearMonth(m_month)
                          + u" gibt es noch keinen Plan – die Vorschau erscheint mit den ersten Einträgen."_s));
    } else if (!hasPlan && m_plan.hasError()) {
        body.replace(hint(u"Der Plan für "_s + formatYearMonth(m_month) + u" konnte nicht geladen werden."_s));
    } else if (!hasPlan) {
        auto *skeleton = new SkeletonRows(2, false, 0, this);
        skeleton->setObjectName(u"staffing-strip-loading"_s);
        body.replace(skeleton);
    } else if ((m_load = StaffingMonthLoad::of(*m_plan.value(), m_requirements, m_shiftTypes))) {
        // The condition above has both stored and tested the load. The plan can be dereferenced
        // there because an earlier branch took the null one. The strip copies the days it needs,
        // so a later reset of m_load doesn't affect it.
        body.replace(new Strip(*m_load, m_compact, this));
    } else {
        // Reached with a plan but no load: the set is empty or a shift type is still missing.
        body.replace(hint(u"Bitte zuerst eine Dienstart wählen."_s));
    }

    // The compact card goes without the unit line and the legend, even when it has a load.
    const bool showUnit = m_load && !m_compact;
    m_subtitle->setText(m_load && m_load->minimumOnly ? u"eingetragen / nötig"_s : u"eingetragen / erlaubt"_s);
    m_subtitle->setVisible(showUnit);
    // The legend is made anew because an edit can turn a pure minimum into a maximum, which
    // changes its states. Deleting the widget also takes it out of the header row, and the null
    // pointer keeps the next rebuild() from deleting it twice.
    delete m_legend;
    m_legend = nullptr;
    if (showUnit) {
        m_legend = legendOf(m_load->minimumOnly, this);
        m_legendRow->addWidget(m_legend, 0, Qt::AlignTop);
    }
    m_summary->setText(m_load ? (m_compact ? m_load->shortSummary() : m_load->sentence()) : QString());
    m_summary->setVisible(m_load.has_value());
}

// The texts are put together once and there is no setter, so changed notes need a new widget.
StaffingHolidayNotes::StaffingHolidayNotes(const QList<StaffingHolidayNote> &notes, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"staffing-holiday-notes"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXsS);
    const QColor red = staffingColors().alert;
    row->addWidget(iconLabel(Icon::Event, red, DesignTokens::kIconXs, this), 0, Qt::AlignTop);
    QStringList texts;
    for (const StaffingHolidayNote &note : notes)
        texts << note.text();
    auto *label = plainLabel(texts.join(u" · "_s), this, red, 12);
    label->setObjectName(u"staffing-holiday-notes-text"_s);
    label->setFont(tabularFont(label->font()));
    row->addWidget(label, 1);
    // Hiding it explicitly keeps an empty line hidden when its parent is shown later.
    setVisible(!notes.isEmpty());
}
