#include "features/roster/roster_cell_style.h"

#include "core/format/formatters.h"
#include "core/models/highlight_models.h"
#include "core/models/plan_models.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/sick_marks.h"
#include "features/roster/staffing_rules.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kNeighbourOpacity = 0.6;
constexpr qreal kTextPadding = 8;

const RosterColors &styleColors()
{
    return DesignTokens::of().roster();
}

// Every cell asks for the same few fonts and their heights: made once.
QFont font(qreal size, int weight = QFont::Normal)
{
    thread_local QHash<std::pair<qreal, int>, QFont> fonts;
    const std::pair key{size, weight};
    if (const auto it = fonts.constFind(key); it != fonts.constEnd())
        return *it;
    return *fonts.insert(key, styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodySmall)),
                                        size, weight));
}

qreal lineHeight(const QFont &f)
{
    thread_local QHash<QFont, qreal> heights;
    if (const auto it = heights.constFind(f); it != heights.constEnd())
        return *it;
    return *heights.insert(f, QFontMetricsF(f).height());
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// colour at opacity laid over an opaque base, as one opaque colour.
QColor blended(const QColor &over, const QColor &base, qreal opacity)
{
    const auto mix = [opacity](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()), mix(over.blue(), base.blue()));
}

QRectF centredIn(const QRectF &box, const QSizeF &size)
{
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

CellText text(QString value, const QRectF &rect, const QFont &f, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, QString key = {})
{
    CellText t;
    t.text = std::move(value);
    t.key = std::move(key);
    t.rect = rect;
    t.font = f;
    t.color = color;
    t.alignment = alignment;
    return t;
}

CellMark mark(CellMarkKind kind, const QRectF &rect, CellMarkData data = {}, QString key = {}, qreal opacity = 1)
{
    CellMark m;
    m.kind = kind;
    m.key = std::move(key);
    m.rect = rect;
    m.opacity = opacity;
    m.data = std::move(data);
    return m;
}

CellMark iconMark(Icon icon, const QRectF &rect, const QColor &color, QString key = {})
{
    CellMark m = mark(CellMarkKind::Icon, rect, color, std::move(key));
    m.icon = icon;
    return m;
}

// The edges of a day column: a 2 px separator towards the neighbour month.
void dayEdges(GridCellPainter &p, const std::optional<NeighbourEdge> &edge)
{
    const RosterColors &c = styleColors();
    if (edge == NeighbourEdge::Previous) {
        p.rightEdge = c.separator;
        p.rightEdgeWidth = 2;
    } else {
        p.rightEdge = c.line;
        p.rightEdgeWidth = 1;
    }
    if (edge == NeighbourEdge::Next) {
        p.leftEdge = c.separator;
        p.leftEdgeWidth = 2;
    }
}

// The area of a neighbour day's layers: inset by 1 towards the separator.
QRectF fadedArea(const QRectF &area, const std::optional<NeighbourEdge> &edge)
{
    if (edge == NeighbourEdge::Previous)
        return area.adjusted(0, 0, -1, 0);
    if (edge == NeighbourEdge::Next)
        return area.adjusted(1, 0, 0, 0);
    return area;
}

QString boolText(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

// What a custom-time chip's text and size depend on, in numbers: cheaper than its lines.
QString customChipText(const CustomTimeChipData &chip)
{
    const auto minutes = [](const std::optional<LocalTime> &time) {
        return time ? QString::number(time->hour() * 60 + time->minute()) : u"?"_s;
    };
    return minutes(chip.start) + u'-' + minutes(chip.end) + u'|' + boolText(chip.additional) +
           QString::number(int(chip.layout)) + (chip.fontSize ? u'|' + QString::number(*chip.fontSize) : QString());
}

} // namespace

// -- Marks ---------------------------------------------------------------------

ChipCacheKey CellMark::cacheKey() const
{
    QString inputs;
    switch (kind) {
    case CellMarkKind::ShiftChip: {
        const auto &chip = std::get<ShiftChipData>(data);
        inputs = chip.code + u'|' + QString::number(chip.color.rgba(), 16) + u'|' + boolText(chip.free) +
                 boolText(chip.additional) + boolText(chip.strikethrough) + QString::number(int(chip.size)) +
                 (chip.bold ? boolText(*chip.bold) : u"-"_s);
        break;
    }
    case CellMarkKind::CustomTimeChip: {
        const auto &chip = std::get<CustomTimeChipData>(data);
        inputs = customChipText(chip) + u'|' + boolText(chip.night);
        break;
    }
    case CellMarkKind::TimeOffBadge: {
        const auto &badge = std::get<TimeOffCellBadge>(data);
        inputs = badge.text + u'|' + boolText(badge.requested) + boolText(badge.compact);
        break;
    }
    case CellMarkKind::SwapMark: {
        const auto &swap = std::get<SwapMark>(data);
        inputs = boolText(swap.open) + QString::number(swap.iconSize);
        break;
    }
    case CellMarkKind::RowTag: inputs = QString::number(int(std::get<RowTagLabel>(data).tag)); break;
    case CellMarkKind::PoolDutyChip: {
        const auto &chip = std::get<PoolDutyChip>(data);
        inputs = chip.text + u'|' + boolText(chip.ownTime) + boolText(chip.dense);
        break;
    }
    case CellMarkKind::GapButton: {
        const auto &gap = std::get<GapButton>(data);
        inputs = boolText(gap.fullyOffered) + boolText(gap.focused);
        break;
    }
    case CellMarkKind::Icon:
        inputs = QString::number(int(icon)) + u'|' + QString::number(std::get<QColor>(data).rgba(), 16);
        break;
    case CellMarkKind::ColourDot:
    case CellMarkKind::SickCorner:
    case CellMarkKind::Bar:
        if (const auto *color = std::get_if<QColor>(&data))
            inputs = QString::number(color->rgba(), 16);
        break;
    case CellMarkKind::NoteCorner:
    case CellMarkKind::ViolationBadge:
    case CellMarkKind::AfterReleaseDot:
    case CellMarkKind::InfoDot:
    case CellMarkKind::GhostPlus: break;
    }
    return ChipCacheKey{quint16(kind), inputs, rect.size()};
}

void CellMark::paint(QPainter &painter, const QRectF &box) const
{
    switch (kind) {
    case CellMarkKind::ShiftChip: std::get<ShiftChipData>(data).paint(painter, box); break;
    case CellMarkKind::CustomTimeChip: std::get<CustomTimeChipData>(data).paint(painter, box); break;
    case CellMarkKind::TimeOffBadge: std::get<TimeOffCellBadge>(data).paint(painter, box); break;
    case CellMarkKind::NoteCorner: NoteCorner::paint(painter, box); break;
    case CellMarkKind::SickCorner: SickCornerBadge::paint(painter, box, std::get<QColor>(data)); break;
    case CellMarkKind::ViolationBadge: ViolationBadge::paint(painter, box); break;
    case CellMarkKind::AfterReleaseDot: AfterReleaseDot::paint(painter, box); break;
    case CellMarkKind::InfoDot: InfoDot::paint(painter, box); break;
    case CellMarkKind::SwapMark: std::get<SwapMark>(data).paint(painter, box); break;
    case CellMarkKind::ColourDot: ColourDot::paint(painter, box, std::get<QColor>(data)); break;
    case CellMarkKind::RowTag: std::get<RowTagLabel>(data).paint(painter, box); break;
    case CellMarkKind::PoolDutyChip: std::get<PoolDutyChip>(data).paint(painter, box); break;
    case CellMarkKind::GhostPlus: GhostPlus::paint(painter, box); break;
    case CellMarkKind::GapButton: std::get<GapButton>(data).paint(painter, box); break;
    case CellMarkKind::Icon: paintIcon(painter, box, icon, std::get<QColor>(data)); break;
    case CellMarkKind::Bar: painter.fillRect(box, std::get<QColor>(data)); break;
    }
}

// -- Inputs from the plan --------------------------------------------------------

EmployeeNameInput EmployeeNameInput::of(const MonthPlanDto &plan, const PlanEmployeeDto &employee,
                                        const RosterCellContext &context, bool bottomEdge)
{
    EmployeeNameInput input;
    input.employee = &employee;
    const bool grouped = std::any_of(plan.writingOrder().cbegin(), plan.writingOrder().cend(),
                                     [](const WritingTurnDto &turn) { return turn.group.has_value(); });
    if (!grouped) {
        if (employee.writingPosition) {
            input.writingPosition = int(*employee.writingPosition);
        } else {
            const auto &people = plan.employees();
            for (qsizetype i = 0; i < people.size(); ++i) {
                if (people[i].userId == employee.userId) {
                    input.writingPosition = int(i) + 1;
                    break;
                }
            }
        }
    }
    input.tag = rowTagOf(plan, employee.userId);
    input.ownRow = employee.userId == context.currentUserId;
    input.bottomEdge = bottomEdge;
    input.tappable = context.rowTaps;
    return input;
}

MemberCellInput MemberCellInput::of(const MonthPlanDto *dayPlan, qint64 userId, const RosterDay &day,
                                    const RosterCellContext &context, bool bottomEdge)
{
    MemberCellInput input;
    input.highlights = context.highlights;
    input.nonWorkingDay = day.day.isNonWorkingDay();
    input.ownRow = userId == context.currentUserId;
    input.bottomEdge = bottomEdge;
    input.edge = day.edge;
    input.missing = day.missingPlan;
    // A neighbour month still loading takes no taps; one without a plan does.
    input.tappable = context.cellTaps && (dayPlan || day.missingPlan);
    if (!dayPlan)
        return input;
    const QDate date = day.day.date;
    input.assignment = dayPlan->assignmentFor(userId, date);
    if (input.assignment)
        input.shiftType = dayPlan->shiftTypeById(input.assignment->shiftTypeId);
    input.timeOff = dayPlan->timeOffFor(userId, date);
    input.sick = dayPlan->isSick(userId, date);
    const QList<Finding> &findings = dayPlan->validation().findingsForCell(userId, date);
    std::optional<Severity> worst;
    for (const Finding &f : findings) {
        if (f.severity == Severity::Info) {
            input.infoMark = true;
            continue;
        }
        worst = worst ? worstOf({*worst, f.severity}) : std::optional<Severity>(f.severity);
    }
    input.worstSeverity = worst;
    if (input.assignment && input.assignment->outOfTurn)
        input.infoMark = true;
    const auto touches = [&](const QList<OpenSwapDto> &swaps) {
        return std::any_of(swaps.cbegin(), swaps.cend(),
                           [&](const OpenSwapDto &swap) { return swap.touches(userId, date); });
    };
    input.openSwap = touches(dayPlan->openSwaps());
    input.appliedSwap = touches(dayPlan->appliedSwaps());
    return input;
}

// -- The style -----------------------------------------------------------------

RosterCellStyle::RosterCellStyle(RosterMetrics metrics)
    : m_metrics(metrics)
{
}

RosterCellKind RosterCellStyle::cellKindOf(RosterRowKind row, RosterColumnKind column, bool neighbourDay)
{
    switch (row) {
    case RosterRowKind::Header:
        return column == RosterColumnKind::Name         ? RosterCellKind::Corner
               : column == RosterColumnKind::Difference ? RosterCellKind::DifferenceHeader
                                                        : RosterCellKind::DayHeader;
    case RosterRowKind::Heading: return RosterCellKind::GroupHeading;
    case RosterRowKind::Member:
        return column == RosterColumnKind::Name         ? RosterCellKind::EmployeeName
               : column == RosterColumnKind::Difference ? RosterCellKind::Difference
                                                        : RosterCellKind::Member;
    case RosterRowKind::Pool:
        return column == RosterColumnKind::Name         ? RosterCellKind::PoolName
               : column == RosterColumnKind::Difference ? RosterCellKind::PoolCount
                                                        : RosterCellKind::PoolDuty;
    case RosterRowKind::AddPool:
        return column == RosterColumnKind::Name ? RosterCellKind::PoolAddName : RosterCellKind::PoolAdd;
    case RosterRowKind::Footer:
        if (column == RosterColumnKind::Name)
            return RosterCellKind::StaffingLabel;
        if (column == RosterColumnKind::Difference)
            return RosterCellKind::StaffingSpacer;
        return neighbourDay ? RosterCellKind::NeighbourStaffing : RosterCellKind::Staffing;
    }
    return RosterCellKind::Member;
}

QString RosterCellStyle::monthAbbreviation(int month)
{
    static const std::array<QString, 12> names = {u"Jän"_s, u"Feb"_s, u"Mär"_s, u"Apr"_s, u"Mai"_s, u"Jun"_s,
                                                  u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Okt"_s, u"Nov"_s, u"Dez"_s};
    return month >= 1 && month <= 12 ? names[size_t(month - 1)] : QString();
}

QString RosterCellStyle::staffingLabelText(int people, int poolPeople, bool dense)
{
    if (dense)
        return u"Besetzung"_s;
    if (poolPeople > 0)
        return u"Besetzung ("_s + QString::number(people) + u" + "_s + QString::number(poolPeople) + u" Pool)"_s;
    return u"Besetzung ("_s + QString::number(people) + (people == 1 ? u" Person)"_s : u" Personen)"_s);
}

QString RosterCellStyle::poolCountText(qint64 duties)
{
    return duties == 1 ? u"1 Dienst"_s : QString::number(duties) + u" Dienste"_s;
}

QSizeF RosterCellStyle::chipSize(const ShiftChipData &chip) const
{
    const QString key = chip.code + u'|' + QString::number(int(chip.size)) + boolText(chip.free) +
                        boolText(chip.additional);
    if (const auto found = m_chipSizes.constFind(key); found != m_chipSizes.constEnd())
        return *found;
    const QSizeF size = chip.measure();
    m_chipSizes.insert(key, size);
    return size;
}

QSizeF RosterCellStyle::customChipSize(const CustomTimeChipData &chip) const
{
    const QString key = customChipText(chip);
    if (const auto found = m_customChipSizes.constFind(key); found != m_customChipSizes.constEnd())
        return *found;
    const QSizeF size = chip.measure();
    m_customChipSizes.insert(key, size);
    return size;
}

namespace {

// The two constant cells of the header row: a grey label at the bottom.
CellLook headerLabelCell(const QSizeF &size, const QString &label, Qt::Alignment side)
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.background.fill = c.plainFill;
    look.background.rightEdge = c.frame;
    look.background.bottomEdge = c.frame;
    const QRectF area(kTextPadding, 0, size.width() - 2 * kTextPadding, size.height() - 1 - 6);
    look.texts.push_back(text(label, area, font(11), c.headerText, side | Qt::AlignBottom));
    return look;
}

} // namespace

CellLook RosterCellStyle::corner(const QSizeF &size) const
{
    return headerLabelCell(size, m_metrics.compact ? u"Team"_s : u"Reihenfolge · Name"_s, Qt::AlignLeft);
}

CellLook RosterCellStyle::differenceHeader(const QSizeF &size) const
{
    return headerLabelCell(size, u"Soll ±"_s, Qt::AlignRight);
}

CellLook RosterCellStyle::dayHeader(const DayHeaderInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const bool compact = m_metrics.compact;
    const bool dense = m_metrics.dense;
    CellLook look;
    look.tappable = input.tappable;
    GridCellPainter &p = look.background;
    p.bottomEdge = c.frame;
    const QDate date = input.day.date;

    if (input.edge) {
        p.fill = c.neighbourFill;
        dayEdges(p, input.edge);
        GridCellPainter selected = p;
        selected.fill = c.selectedDayFill;
        look.alternate = selected;
        const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size));
        // The inner rectangle leaves out the separator; one more pixel stays
        // free on the side away from it (the next month has its line there).
        const QRectF content = *input.edge == NeighbourEdge::Previous ? inner.adjusted(1, 0, 0, 0) : inner;
        const QFont small = font(dense ? 9 : 10);
        const QFont bold = font(dense ? 9 : 10, QFont::DemiBold);
        const qreal h1 = lineHeight(small);
        const qreal h3 = lineHeight(bold);
        const qreal top = content.top() + (content.height() - (2 * h1 + h3)) / 2;
        const QRectF line1(content.left(), top, content.width(), h1);
        look.texts.push_back(text(monthAbbreviation(date.month()), line1, small, c.neighbourText, Qt::AlignCenter,
                                  u"neighbour-month-hint"_s));
        look.texts.push_back(text(weekdayShortName(int(input.day.weekday)), line1.translated(0, h1), small,
                                  c.neighbourText, Qt::AlignCenter));
        look.texts.push_back(text(formatDayMonth(date), QRectF(content.left(), top + 2 * h1, content.width(), h3),
                                  bold, c.neighbourText, Qt::AlignCenter));
        return look;
    }

    const bool nonWorking = input.day.isNonWorkingDay();
    p.fill = nonWorking ? c.holidayFill : c.plainFill;
    p.rightEdge = c.line;
    if (nonWorking) {
        p.band = c.holidayBand;
        p.bandHeight = 3;
    } else if (input.today) {
        p.band = c.todayBlue;
        p.bandHeight = 2;
    }
    GridCellPainter selected = p;
    selected.fill = c.selectedDayFill;
    selected.band = c.todayBlue;
    selected.bandHeight = 3;
    look.alternate = selected;

    const QFont weekdayFont = font(compact ? 10 : 11, input.today ? QFont::DemiBold : QFont::Medium);
    const QFont dayFont = font(dense ? 12 : compact ? 13 : 14, QFont::DemiBold);
    const qreal h1 = lineHeight(weekdayFont);
    const qreal h2 = lineHeight(dayFont);
    const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size)).adjusted(0, 0, 0, -3);
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    const QColor weekdayColor = input.today ? c.todayBlue : nonWorking ? c.holidayRed : c.headerText;
    look.texts.push_back(text(weekdayShortName(int(input.day.weekday)), QRectF(inner.left(), top, inner.width(), h1),
                              weekdayFont, weekdayColor, Qt::AlignCenter));
    CellText day = text(QString::number(date.day()), QRectF(inner.left(), top + h1, inner.width(), h2), dayFont,
                        input.today ? c.todayBlue : c.dayNumber, Qt::AlignCenter);
    day.alternateColor = c.todayBlue;
    look.texts.push_back(day);
    return look;
}

CellLook RosterCellStyle::groupHeading(bool bottomEdge, const QSizeF &) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    if (bottomEdge)
        look.background.bottomEdge = c.line;
    return look;
}

CellText RosterCellStyle::groupHeadingLabel(const QString &label, int rowExtent, qreal width) const
{
    return text(label, QRectF(kTextPadding, 0, qMax<qreal>(0, width - 2 * kTextPadding), rowExtent - 1),
                font(m_metrics.dense ? 10 : 11, QFont::Bold), styleColors().headingText, Qt::AlignLeft | Qt::AlignVCenter,
                u"group-heading-"_s + label);
}

CellLook RosterCellStyle::employeeName(const EmployeeNameInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const PlanEmployeeDto &e = *input.employee;
    const bool compact = m_metrics.compact;
    CellLook look;
    look.tappable = input.tappable;
    look.background.fill = input.ownRow ? c.ownRowFill : c.plainFill;
    look.background.rightEdge = c.frame;
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));

    const QString name = compact ? shortNameOf(e.displayName) : e.displayName;
    const QString subtitle = employeeQualificationLine(e, !compact, input.ownRow);
    const QFont nameFont = font(compact ? 12 : 13, QFont::DemiBold);
    const QFont subtitleFont = font(compact ? 10 : 11);
    const qreal dot = compact ? 7 : 8;
    qreal left = inner.left() + (compact ? 6 : kTextPadding);
    qreal right = inner.right() - (compact ? 4 : kTextPadding);

    if (!compact && input.writingPosition) {
        look.texts.push_back(text(QString::number(*input.writingPosition), QRectF(left, inner.top(), 18, inner.height()),
                                  font(11), c.positionText));
        left += 18;
    }
    if (e.color) {
        look.marks.push_back(mark(CellMarkKind::ColourDot,
                                  QRectF(left, inner.center().y() - dot / 2 - (compact && !subtitle.isEmpty() ? 6 : 0),
                                         dot, dot),
                                  parseHexColor(e.color), u"employee-color-"_s + QString::number(e.userId)));
        left += dot + 6;
    }
    if (!compact && input.tag != RowTag::None) {
        const RowTagLabel tag{input.tag};
        const QSizeF tagSize = tag.measure();
        const QRectF rect(right - tagSize.width(), inner.center().y() - tagSize.height() / 2, tagSize.width(),
                          tagSize.height());
        look.marks.push_back(mark(CellMarkKind::RowTag, rect, tag));
        right = rect.left() - 6;
    }
    const qreal h1 = lineHeight(nameFont);
    const qreal h2 = subtitle.isEmpty() ? 0 : lineHeight(subtitleFont);
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    look.texts.push_back(text(name, QRectF(left, top, qMax<qreal>(0, right - left), h1), nameFont, c.nameText));
    if (!subtitle.isEmpty()) {
        // The compact subtitle starts under the dot, as wide as the cell allows.
        const qreal subLeft = compact ? inner.left() + 6 : left;
        look.texts.push_back(text(subtitle, QRectF(subLeft, top + h1, qMax<qreal>(0, right - subLeft), h2),
                                  subtitleFont, c.subtitleText));
    }
    return look;
}

CellLook RosterCellStyle::difference(const DifferenceInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.tappable = input.tappable;
    const QColor rowFill = input.ownRow ? c.ownRowFill : c.plainFill;
    QColor fill = rowFill;
    QColor ink = c.toneText;
    int weight = QFont::Normal;
    switch (input.tone) {
    case DifferenceTone::Plain: break;
    case DifferenceTone::Pending: ink = c.pendingText; break;
    case DifferenceTone::Warning:
        fill = c.warningToneFill;
        ink = c.warningToneText;
        weight = QFont::Bold;
        break;
    case DifferenceTone::Violation:
        fill = c.violationToneFill;
        ink = c.violationToneText;
        weight = QFont::Bold;
        break;
    }
    look.background.fill = fill;
    look.background.rightEdge = c.frame;
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    if (input.summary) {
        const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));
        look.texts.push_back(text(formatDifference(input.summary->differenceMinutes),
                                  inner.adjusted(4, 0, -kTextPadding, 0), font(12, weight), ink,
                                  Qt::AlignRight | Qt::AlignVCenter));
    }
    return look;
}

HighlightMarks HighlightMarks::of(const HighlightRuleDto &rule)
{
    HighlightMarks marks;
    if (rule.ringStyle != LineStyle::None) {
        marks.ring = parseHexColor(rule.ringColor);
        marks.dashedRing = rule.ringStyle == LineStyle::Dashed;
    }
    if (rule.hatchStyle != LineStyle::None) {
        marks.stripes = withOpacity(parseHexColor(rule.hatchColor), 0.6);
        marks.dashedStripes = rule.hatchStyle == LineStyle::Dashed;
    }
    return marks;
}

CellLook RosterCellStyle::member(const MemberCellInput &in, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const DesignTokens &tokens = DesignTokens::of();
    const HighlightRules &rules = in.highlights ? *in.highlights : builtInHighlightRules();
    const bool dense = m_metrics.dense;
    const bool compact = m_metrics.compact;
    const bool neighbour = in.edge.has_value();
    const qreal fade = neighbour ? kNeighbourOpacity : 1;
    const ShiftChipSize chipSize = dense ? ShiftChipSize::Dense : compact ? ShiftChipSize::Small : ShiftChipSize::Regular;
    const AssignmentDto *a = in.assignment;
    const std::optional<qint64> typeId = a ? a->shiftTypeId : std::nullopt;

    CellLook look;
    look.tappable = in.tappable;

    // 1–2: severity and fill.
    const std::optional<QColor> severityFill = tokens.cellFill(in.worstSeverity);
    const std::optional<QColor> severityRing = tokens.cellRing(in.worstSeverity);
    QColor fill;
    if (neighbour)
        fill = severityFill ? blended(*severityFill, c.neighbourFill, kNeighbourOpacity) : c.neighbourFill;
    else
        fill = severityFill ? *severityFill : in.nonWorkingDay ? c.weekendFill : in.ownRow ? c.ownRowFill : c.plainFill;

    // 3–6: highlight rules, the time-off badge, sickness.
    std::optional<HighlightRuleDto> h;
    if (in.timeOff && in.timeOff->status == TimeOffStatus::Requested)
        h = rules.resolve(in.timeOff->isVacation() ? HighlightKind::VacationRequested : HighlightKind::TimeOffRequested,
                          typeId);
    bool badge = false;
    if (in.timeOff) {
        if (in.timeOff->status == TimeOffStatus::Requested)
            badge = h ? h->badge : true;
        else
            badge = in.timeOff->kind == TimeOffKind::EarlyEnd || !a;
    }
    std::optional<ShiftCategory> category = a ? a->effectiveCategory() : std::nullopt;
    if (!category && in.shiftType)
        category = in.shiftType->category;
    const bool sickDuty = in.sick && a &&
                          (category == ShiftCategory::Day || category == ShiftCategory::Night ||
                           category == ShiftCategory::Training);
    const bool sickFree = in.sick && (!a || (category == ShiftCategory::Free && !badge));
    std::optional<HighlightRuleDto> s;
    if (in.sick)
        s = rules.resolve(sickFree ? HighlightKind::SickFree : HighlightKind::SickDuty, typeId);
    if (sickDuty || sickFree)
        h = s;

    // 7–8: ring and hatch.
    const HighlightMarks marks = h ? HighlightMarks::of(*h) : HighlightMarks{};
    std::optional<QColor> ring = marks.ring;
    bool dashedRing = marks.dashedRing;
    if (severityRing) {
        ring = severityRing;
        dashedRing = in.worstSeverity == Severity::Unclear;
    }
    if (ring && neighbour)
        ring = withOpacity(*ring, kNeighbourOpacity);
    GridCellPainter &p = look.background;
    p.fill = fill;
    dayEdges(p, in.edge);
    if (in.bottomEdge)
        p.bottomEdge = c.line;
    if (in.missing) {
        p.stripes = c.missingHatch;
    } else if (marks.stripes) {
        p.stripes = marks.stripes;
        p.dashedStripes = marks.dashedStripes;
    }
    p.outline = ring;
    p.dashedOutline = ring && dashedRing;

    // The layers' area: above the bottom line, inset towards a separator.
    const qreal bottomInset = in.bottomEdge ? 1 : 0;
    const QRectF area = fadedArea(QRectF(0, 0, size.width(), size.height() - bottomInset), in.edge);

    // 9: content.
    std::optional<CellMark> content;
    if (sickFree) {
        ShiftChipData chip;
        chip.code = u"K"_s;
        chip.color = s ? parseHexColor(s->ringColor) : c.sickRed;
        chip.size = chipSize;
        content = mark(CellMarkKind::ShiftChip, QRectF(QPointF(), this->chipSize(chip)), chip, u"sick-day-chip"_s, fade);
    } else if (a && a->custom) {
        CustomTimeChipData chip;
        chip.start = a->startTime;
        chip.end = a->endTime;
        chip.night = a->effectiveCategory() == ShiftCategory::Night;
        chip.additional = a->additional;
        chip.layout = dense ? CustomTimeLayout::Compact : CustomTimeLayout::Stacked;
        const QRectF box = area.adjusted(1, 1, -1, -1);
        const QSizeF natural = customChipSize(chip);
        content = mark(CellMarkKind::CustomTimeChip,
                       QRectF(QPointF(), QSizeF(qMin(natural.width(), box.width()), qMin(natural.height(), box.height()))),
                       chip, u"cell-custom-time"_s, fade);
    } else if (a) {
        ShiftChipData chip;
        chip.code = a->label();
        chip.color = in.shiftType ? parseHexColor(in.shiftType->color) : c.noteCorner;
        chip.free = in.shiftType && in.shiftType->category == ShiftCategory::Free;
        chip.additional = a->additional;
        chip.size = chipSize;
        content = mark(CellMarkKind::ShiftChip, QRectF(QPointF(), this->chipSize(chip)), chip, QString(), fade);
    }

    // 10: the layers in their order.
    if (content) {
        const QSizeF s0 = content->rect.size();
        const QSizeF sz(qMin(s0.width(), area.width()), qMin(s0.height(), area.height()));
        QRectF r;
        if (badge)
            r = QRectF(area.center().x() - sz.width() / 2, area.bottom() - (dense ? 2 : 3) - sz.height(), sz.width(),
                       sz.height());
        else
            r = centredIn(area, sz);
        content->rect = r;
        look.marks.push_back(*content);
        look.layers |= LayerContent;
    }
    if (a && a->note && !a->note->isEmpty() && !badge && !in.sick) {
        look.marks.push_back(mark(CellMarkKind::NoteCorner, QRectF(area.topLeft(), QSizeF(6, 6)), {}, {}, fade));
        look.layers |= LayerNoteCorner;
    }
    if (badge) {
        const TimeOffCellBadge timeOff = TimeOffCellBadge::of(*in.timeOff, dense);
        const QSizeF bs = timeOff.measure();
        const QRectF r = content ? QRectF(area.center().x() - bs.width() / 2, area.top() + (dense ? 1.5 : 2.5),
                                          bs.width(), bs.height())
                                 : centredIn(area, bs);
        look.marks.push_back(mark(CellMarkKind::TimeOffBadge, r, timeOff, u"cell-time-off-badge"_s, fade));
        look.layers |= LayerTimeOffBadge;
    }
    if (in.sick && !sickFree && content && (!s || s->badge)) {
        const qreal side = dense ? 9 : compact ? 10 : 11;
        const qreal off = dense ? 1 : 2;
        const QColor color = s ? parseHexColor(s->ringColor) : c.sickRed;
        look.marks.push_back(mark(CellMarkKind::SickCorner,
                                  QRectF(area.left() + off, area.top() + off, side, side), color,
                                  u"sick-corner-badge"_s, fade));
        look.layers |= LayerSickCorner;
    }
    const bool violation = in.worstSeverity == Severity::Violation;
    if (violation) {
        const qreal side = dense ? 10 : compact ? 11 : 12;
        look.marks.push_back(mark(CellMarkKind::ViolationBadge,
                                  QRectF(area.right() - (dense ? 2 : 3) - side, area.top() + (dense ? 1 : 2), side,
                                         side),
                                  {}, {}, fade));
        look.layers |= LayerViolationBadge;
    }
    if (a && a->changedAfterRelease) {
        const qreal d = dense ? 5 : 6;
        const qreal fromRight = (dense ? 2 : 3) + (violation ? (dense ? 12 : 14) : 0);
        look.marks.push_back(mark(CellMarkKind::AfterReleaseDot,
                                  QRectF(area.right() - fromRight - d, area.top() + (dense ? 2 : 3), d, d), {},
                                  u"cell-after-release-dot"_s, fade));
        look.layers |= LayerAfterReleaseDot;
    }
    if (in.infoMark) {
        look.marks.push_back(mark(CellMarkKind::InfoDot,
                                  QRectF(area.right() - (dense ? 3 : 4) - 6, area.bottom() - (dense ? 2 : 3) - 6, 6, 6),
                                  {}, {}, fade));
        look.layers |= LayerInfoDot;
    }
    if (in.openSwap || in.appliedSwap) {
        const SwapMark swap{in.openSwap, dense ? 9.0 : compact ? 10.0 : 12.0};
        const QSizeF ss = swap.measure();
        look.marks.push_back(mark(CellMarkKind::SwapMark,
                                  QRectF(area.left() + 1, area.bottom() - 1 - ss.height(), ss.width(), ss.height()),
                                  swap, in.openSwap ? u"cell-swap-marker"_s : u"cell-swapped-marker"_s, fade));
        look.layers |= LayerSwapMark;
    }
    return look;
}

GridCellPainter RosterCellStyle::selected(const GridCellPainter &background) const
{
    GridCellPainter p = background;
    p.ring = styleColors().selection;
    p.ringInset = m_metrics.dense ? 3 : 4;
    return p;
}

// -- Pool rows -----------------------------------------------------------------

namespace {

// Over the first pool row the lilac bar lies across the top of every
// column, over the content: added last.
void poolBar(CellLook &look, const QSizeF &size, bool firstPoolRow)
{
    if (firstPoolRow)
        look.marks.push_back(mark(CellMarkKind::Bar, QRectF(0, 0, size.width(), 2), styleColors().poolBar));
}

// The name and count columns of the pool rows: lilac with the name column's line.
void poolNameFrame(CellLook &look, bool bottomEdge)
{
    const RosterColors &c = styleColors();
    look.background.fill = c.poolFill;
    look.background.rightEdge = c.frame;
    if (bottomEdge)
        look.background.bottomEdge = c.line;
}

QRectF poolContent(const GridCellPainter &p, const QSizeF &size, bool firstPoolRow)
{
    return p.innerRect(QRectF(QPointF(0, 0), size)).adjusted(0, firstPoolRow ? 2 : 0, 0, 0);
}

} // namespace

CellLook RosterCellStyle::poolName(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const PoolPersonRow &person = *input.person;
    CellLook look;
    poolNameFrame(look, input.bottomEdge);
    const QRectF inner = poolContent(look.background, size, input.firstPoolRow);
    const QString qualification = enumLabel(person.qualification) + u" · extern"_s;
    qreal left = inner.left() + (m_metrics.compact ? 6 : kTextPadding);
    const qreal right = inner.right() - 4;
    QFont nameFont = font(m_metrics.compact ? 11 : 13, QFont::DemiBold);
    QFont subFont = font(m_metrics.compact ? 10 : 11);
    QString name = person.displayName;
    if (m_metrics.compact) {
        name = poolShortName(person);
    } else {
        look.marks.push_back(iconMark(Icon::Group, QRectF(left, inner.center().y() - 8, 16, 16), c.poolText));
        left += 22;
    }
    const qreal h1 = lineHeight(nameFont);
    const qreal h2 = lineHeight(subFont);
    const qreal top = inner.top() + (inner.height() - h1 - h2) / 2;
    look.texts.push_back(text(name, QRectF(left, top, qMax<qreal>(0, right - left), h1), nameFont, c.poolText));
    look.texts.push_back(text(qualification, QRectF(left, top + h1, qMax<qreal>(0, right - left), h2), subFont,
                              c.subtitleText));
    poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolCount(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    poolNameFrame(look, input.bottomEdge);
    const QRectF inner = poolContent(look.background, size, input.firstPoolRow);
    poolBar(look, size, input.firstPoolRow);
    look.texts.push_back(text(poolCountText(input.person ? input.person->dutyCount : 0), inner.adjusted(2, 0, -2, 0),
                              font(11), c.subtitleText, Qt::AlignCenter));
    return look;
}

CellLook RosterCellStyle::poolDuty(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const bool neighbour = input.edge.has_value();
    CellLook look;
    look.tappable = input.tappable && !neighbour;
    look.background.fill = neighbour ? c.neighbourFill : c.poolFill;
    dayEdges(look.background, input.edge);
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    if (look.tappable) {
        GridCellPainter hovered = look.background;
        hovered.fill = c.poolHoverFill;
        look.alternate = hovered;
    }
    const QRectF inner = poolContent(look.background, size, input.firstPoolRow);
    if (input.duty && !neighbour) {
        const PoolDutyChip chip = PoolDutyChip::of(*input.duty, m_metrics.dense);
        look.marks.push_back(mark(CellMarkKind::PoolDutyChip, centredIn(inner, chip.measure()), chip));
    }
    poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolAddName(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    poolNameFrame(look, input.bottomEdge);
    const QRectF inner = poolContent(look.background, size, input.firstPoolRow);
    qreal left = inner.left() + (m_metrics.compact ? 6 : kTextPadding);
    look.marks.push_back(iconMark(Icon::Add, QRectF(left, inner.center().y() - 8, 16, 16), c.poolText));
    left += 20;
    const qreal right = inner.right() - 4;
    if (m_metrics.compact) {
        look.texts.push_back(text(u"Pool"_s, QRectF(left, inner.top(), qMax<qreal>(0, right - left), inner.height()),
                                  font(11, QFont::DemiBold), c.poolText));
    } else {
        const QFont strong = font(12, QFont::DemiBold);
        const QString lead = u"Pool-Dienst "_s;
        const qreal leadWidth = textAdvance(strong, lead);
        look.texts.push_back(text(lead, QRectF(left, inner.top(), qMin(leadWidth + 1, qMax<qreal>(0, right - left)),
                                               inner.height()),
                                  strong, c.poolText));
        const qreal rest = left + leadWidth;
        look.texts.push_back(text(u"· Tag anklicken"_s,
                                  QRectF(rest, inner.top(), qMax<qreal>(0, right - rest), inner.height()), font(12),
                                  c.subtitleText));
    }
    poolBar(look, size, input.firstPoolRow);
    return look;
}

CellLook RosterCellStyle::poolAdd(const PoolCellInput &input, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const bool neighbour = input.edge.has_value();
    CellLook look;
    look.tappable = input.tappable && !neighbour && input.date.has_value();
    look.background.fill = neighbour ? c.neighbourFill : c.poolFill;
    if (!input.date) {
        look.background.rightEdge = c.frame;
    } else {
        dayEdges(look.background, input.edge);
    }
    if (input.bottomEdge)
        look.background.bottomEdge = c.line;
    if (look.tappable) {
        look.alternate = look.background;
        if (!m_metrics.dense) {
            const QRectF inner = poolContent(look.background, size, input.firstPoolRow);
            CellMark ghost = mark(CellMarkKind::GhostPlus, centredIn(inner, GhostPlus::measure()));
            ghost.alternateOnly = true;
            look.marks.push_back(ghost);
        }
    }
    poolBar(look, size, input.firstPoolRow);
    return look;
}

// -- Staffing footer -----------------------------------------------------------

CellLook RosterCellStyle::staffingLabel(int people, int poolPeople, bool overflowing, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    look.background.rightEdge = c.frame;
    if (overflowing)
        look.background.topEdge = c.line;
    const QRectF inner = look.background.innerRect(QRectF(QPointF(0, 0), size));
    look.texts.push_back(text(staffingLabelText(people, poolPeople, m_metrics.dense),
                              inner.adjusted(m_metrics.compact ? 6 : kTextPadding, 0, -4, 0), font(11),
                              c.headerText));
    return look;
}

CellLook RosterCellStyle::staffingSpacer(bool overflowing, const QSizeF &) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.background.fill = c.bandFill;
    look.background.rightEdge = c.frame;
    if (overflowing)
        look.background.topEdge = c.line;
    return look;
}

CellLook RosterCellStyle::neighbourStaffing(NeighbourEdge edge, bool overflowing, const QSizeF &) const
{
    const RosterColors &c = styleColors();
    CellLook look;
    look.background.fill = c.neighbourFill;
    dayEdges(look.background, edge);
    if (overflowing)
        look.background.topEdge = c.line;
    return look;
}

CellLook RosterCellStyle::staffing(const StaffingCellInput &input, bool overflowing, const QSizeF &size) const
{
    const RosterColors &c = styleColors();
    const DesignTokens &tokens = DesignTokens::of();
    const bool dense = m_metrics.dense;
    const int dayOfMonth = input.day.date.day();
    CellLook look;
    look.tappable = input.tappable;

    const QList<StaffingStatusDto> statuses = input.summary ? input.summary->staffing : QList<StaffingStatusDto>();
    const QList<StaffingStatusDto> gaps = staffingGaps(statuses);
    std::optional<StaffingStatusDto> shown;
    if (!gaps.isEmpty()) {
        shown = gaps.first();
    } else {
        for (const StaffingStatusDto &status : statuses) {
            if (isOverMaximum(status)) {
                shown = status;
                break;
            }
        }
    }
    const Severity tone = gaps.isEmpty() ? Severity::Warning : Severity::Violation;

    GridCellPainter &p = look.background;
    p.fill = shown ? tokens.severityFill(tone) : c.bandFill;
    if (shown)
        p.innerBorder = tokens.severityRing(tone);
    p.rightEdge = c.line;
    if (overflowing)
        p.topEdge = c.line;
    const QRectF inner = p.innerRect(QRectF(QPointF(0, 0), size));

    if (statuses.isEmpty()) {
        look.texts.push_back(text(u"–"_s, inner, font(12), c.staffingEmpty, Qt::AlignCenter));
        return look;
    }
    if (!shown) {
        const qreal side = dense ? 13 : 14;
        const bool pool = input.poolDuties && !dense;
        const QFont poolFont = font(9, QFont::DemiBold);
        const qreal poolHeight = pool ? lineHeight(poolFont) : 0;
        const qreal top = inner.top() + (inner.height() - side - poolHeight) / 2;
        look.marks.push_back(iconMark(Icon::Check, QRectF(inner.center().x() - side / 2, top, side, side),
                                      c.staffingMet));
        if (pool)
            look.texts.push_back(text(u"Pool"_s, QRectF(inner.left(), top + side, inner.width(), poolHeight), poolFont,
                                      c.poolText, Qt::AlignCenter, u"staffing-pool-"_s + QString::number(dayOfMonth)));
        return look;
    }
    const QFont labelFont = font(dense ? 10 : 11, QFont::Bold);
    const qreal labelHeight = lineHeight(labelFont);
    std::optional<GapButton> button;
    if (!gaps.isEmpty() && !dense && input.gapAction)
        button = GapButton{gapFullyOffered(gaps.first(), input.offers), false};
    // "Markt" may be wider than a narrow day column: it keeps a pixel to each side.
    const QSizeF buttonSize = button ? QSizeF(qMin(button->measure().width(), inner.width() - 2), button->measure().height())
                                     : QSizeF();
    const qreal blockHeight = labelHeight + (button ? 2 + buttonSize.height() : 0);
    const qreal top = inner.top() + (inner.height() - blockHeight) / 2;
    CellText label = text(staffingShortLabel(*shown), QRectF(inner.left() + 2, top, inner.width() - 4, labelHeight),
                          labelFont, tokens.severityText(tone), Qt::AlignCenter);
    label.fit = true;
    look.texts.push_back(label);
    if (button) {
        const QString key = (button->fullyOffered ? u"staffing-market-"_s : u"staffing-gap-"_s) +
                            QString::number(dayOfMonth);
        look.marks.push_back(mark(CellMarkKind::GapButton,
                                  QRectF(inner.center().x() - buttonSize.width() / 2, top + labelHeight + 2,
                                         buttonSize.width(), buttonSize.height()),
                                  *button, key));
    }
    return look;
}
