/*
 * Turns one server state of the calculator into cards made of labels, a proportional bar and a
 * target/actual table. The row helpers build and name the widgets; the setState and setResult
 * methods fill a fresh content widget with them and swap it into a slot of the card, so a new
 * state replaces the old body as a whole. Requirement, reduction and shares are printed as they
 * come in the DTOs, and arithmetic is limited to the bar's weights and one fallback target. Bar
 * and legend rows share their colours, and table header and rows share their column widths, so
 * these must change together.
 */
#include "features/admin/staffing/calculator/calculator_results.h"

#include "features/admin/staffing/calculator/calculator_legal.h"
#include "features/admin/widgets/admin_card.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The calculator's own colours: the mix bar's three groups and the check marks.
const QColor kDgkpBlue(0xFF1666C2u);
const QColor kCareBlue(0xFF9CC3F0u);
const QColor kSupportGrey(0xFFEEF1F4u);
const QColor kCheckGreen(0xFF2E8B57u);
const QColor kCheckAmber(0xFFF0A020u);

// The table's column widths are fixed because the header and each row are separate layouts: equal
// widths are what makes their columns line up. The mark's width is also the size of the blank that
// stands in for an absent mark.
constexpr int kCheckMarkWidth = 22;
constexpr int kTableTargetWidth = 92;
constexpr int kTableActualWidth = 64;
// Upper end for one weight. Three weights of 2^30 sum to about 3.2 billion, which a qint64 holds
// easily though a 32-bit int would not.
constexpr qint64 kMixMaxWeight = qint64(1) << 30;

// The typographic minus, U+2212, not the ASCII hyphen. The reduction line uses it both in its
// label and before its figure.
const QChar kMinusSign(0x2212);

// Hands the same label back, so a label can be created, named and added to a layout in one
// expression.
QLabel *keyedResult(QLabel *label, const QString &key)
{
    label->setObjectName(key);
    return label;
}

// A figure on one line, right-aligned so that figures below each other end at the same edge. The
// colour and weight given to plainLabel are followed by a new font from the BodyMedium style with
// the numeric variant; since setFont replaces the whole font, bold has to be set on the new one
// again.
QLabel *resultNumber(const QString &value, QWidget *parent, const QColor &color, bool bold = false)
{
    QLabel *label = plainLabel(value, parent, color, 0, bold);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = DesignTokens::numeric(DesignTokens::of(parent).textStyle(TextRole::BodyMedium)).font(label->font());
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Only exactly 1 takes the singular; 0 goes through formatCount and gets the plural like 2 or
// more.
QString personCount(qint64 count)
{
    return count == 1 ? u"1 Person"_s : formatCount(count) + u" Personen"_s;
}

// Used where figures stand in the table or in the list of uncounted staff. It adds no unit, so a
// caller that wants one appends it, as unmappedQualificationLine does with VZÄ.
QString twoDecimals(double value)
{
    return formatDecimal(value, 2);
}

// A calculation line: label (and a grey detail) on the left, the value on the right.
QWidget *resultLine(const QString &label, const QString &detail, const QString &value, const QString &key,
                         bool muted, bool bold, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    const QColor color = muted ? tokens.textDisabled() : tokens.textPrimary();
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(plainLabel(label, line, color, 0, bold));
    // An empty detail creates no second label, so the line keeps the height of its label alone.
    if (!detail.isEmpty()) {
        QLabel *small = textLabel(detail, TextRole::BodySmall, line, {.color = DesignTokens::of(line).textSecondary()});
        // A muted line is grey throughout: the detail starts in the secondary colour and is moved
        // to the disabled one here, to match label and figure.
        if (muted)
            setTextColor(small, tokens.textDisabled());
        labels->addWidget(small);
    }
    row->addLayout(labels, 1);
    QLabel *number = resultNumber(value, line, color, bold);
    // With an empty key the figure keeps no object name; the callers here all pass one.
    if (!key.isEmpty())
        number->setObjectName(key);
    row->addWidget(number, 0, Qt::AlignTop);
    return line;
}

// An amount added or taken off: the sign before the figure, or 0 in grey without one.
QWidget *signedResultLine(const QString &label, double amount, QChar sign, const QString &key, QWidget *parent)
{
    // The comparison is exact. A tiny amount such as 0.0001 still counts as an addition or
    // deduction and gets its sign, even where the formatted figure has no digit to show for it.
    const bool zero = amount == 0;
    // The sign comes from the caller alone. With the minus sign passed in, 1.5 and -1.5 both show
    // as a minus followed by the formatted 1.5, so a negative amount cannot produce two signs.
    const QString value = zero ? formatFte(0) : QString(sign) + formatFte(std::abs(amount));
    return resultLine(label, {}, value, key, zero, false, parent);
}

// Looks the check up by its id and gives one of three results: a green mark, an amber mark, or an
// empty widget when the state holds no such check. The caller gets a widget in each case and need
// not treat a missing check apart.
QWidget *checkStatusMark(const StaffingCalculatorDto &state, const QString &checkId, QWidget *parent)
{
    const std::optional<CalculatorCheckDto> check = state.check(checkId);
    if (!check) {
        auto *space = new QWidget(parent);
        // As wide as a real mark, so that the target and actual columns stay in place in a row
        // without a check.
        space->setFixedSize(kCheckMarkWidth, 18);
        return space;
    }
    QLabel *mark = iconLabel(check->ok ? Icon::CheckCircle : Icon::Warning, check->ok ? kCheckGreen : kCheckAmber, 18,
                             parent);
    // The outcome is part of the object name: a passed TOTAL check is found as
    // calc-check-TOTAL-ok, a failed one as calc-check-TOTAL-failed.
    mark->setObjectName(u"calc-check-"_s + checkId + u"-"_s + (check->ok ? u"ok"_s : u"failed"_s));
    // The icon alone does not say what was checked, so the check's message serves as tool tip and
    // again as accessible name.
    setPlainToolTip(mark, check->message);
    mark->setAccessibleName(check->message);
    mark->setFixedWidth(kCheckMarkWidth);
    return mark;
}

// One row of the target/actual table: label and detail, target, actual, mark.
QWidget *targetActualRow(const QString &key, const QString &label, const QString &detail, const QString &target,
                  const QString &actual, QWidget *mark, bool bold, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *row = new QWidget(parent);
    row->setObjectName(key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    line->setSpacing(DesignTokens::kSpaceS);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(plainLabel(label, row, tokens.textPrimary(), 0, bold));
    if (!detail.isEmpty())
        labels->addWidget(
            textLabel(detail, TextRole::BodySmall, row, {.color = DesignTokens::of(row).textSecondary()}));
    line->addLayout(labels, 1);
    QLabel *targetLabel = resultNumber(target, row, tokens.textPrimary(), bold);
    // The two figures derive their names from the row's key, so the row calc-actual-total holds
    // calc-actual-total-target and calc-actual-total-actual. Keys must therefore differ between
    // rows of one table.
    targetLabel->setObjectName(key + u"-target"_s);
    targetLabel->setFixedWidth(kTableTargetWidth);
    line->addWidget(targetLabel, 0, Qt::AlignTop);
    QLabel *actualLabel = resultNumber(actual, row, tokens.textPrimary(), bold);
    actualLabel->setObjectName(key + u"-actual"_s);
    actualLabel->setFixedWidth(kTableActualWidth);
    line->addWidget(actualLabel, 0, Qt::AlignTop);
    // A null mark means the row has no check of its own. The blank takes its place, as the columns
    // to the left would otherwise move right in this row.
    if (!mark) {
        mark = new QWidget(row);
        mark->setFixedSize(kCheckMarkWidth, 18);
    }
    // Callers create the mark under the card's content widget, before the row exists. From here on
    // the row is its parent and deletes it.
    mark->setParent(row);
    line->addWidget(mark, 0, Qt::AlignTop);
    return row;
}

// One legend row below the mix bar: swatch, title with detail, and the full-time equivalents above
// the weekly hours. The bound is the word before the figure and tells a minimum from a maximum, so
// it must fit the value passed in.
QWidget *staffMixRow(const QColor &swatchColor, const QString &title, const QString &detail, const QString &bound,
                double fte, double weeklyHours, const QString &key, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceSM);
    // Framed, so that the near-white support colour shows on the card.
    auto *swatch = new QFrame(row);
    swatch->setFixedSize(12, 12);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without auto fill a child widget does not paint its Window colour, and the swatch would be
    // an empty frame.
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, swatchColor);
    // A plain box frame is drawn in the WindowText colour, so this entry sets the outline rather
    // than any text.
    palette.setColor(QPalette::WindowText, tokens.border());
    swatch->setPalette(palette);
    line->addWidget(swatch, 0, Qt::AlignTop);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(plainLabel(title, row, DesignTokens::of(row).textPrimary(), 0, true));
    labels->addWidget(textLabel(detail, TextRole::BodySmall, row, {.color = DesignTokens::of(row).textSecondary()}));
    line->addLayout(labels, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    QLabel *amount = resultNumber(bound + u" "_s + formatFte(fte), row, tokens.textPrimary(), true);
    amount->setObjectName(key);
    figures->addWidget(amount);
    QLabel *hours = textLabel(formatDecimalHours(weeklyHours) + u"/Woche"_s, TextRole::BodySmall, row,
                              {.color = DesignTokens::of(row).textSecondary()});
    // The hours stay on one line and end at the same right edge as the amount above them.
    hours->setWordWrap(false);
    hours->setAlignment(Qt::AlignRight);
    figures->addWidget(hours);
    line->addLayout(figures);
    return row;
}

// A large figure with its caption below, used side by side in the card with the guide values per
// day.
QWidget *perDayFigure(const QString &figure, const QString &caption, const QString &key, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *number = plainLabel(figure, box, tokens.textPrimary(), 20, true);
    number->setObjectName(key);
    number->setWordWrap(false);
    column->addWidget(number);
    column->addWidget(textLabel(caption, TextRole::BodySmall, box, {.color = DesignTokens::of(box).textSecondary()}));
    // Takes up spare height at the bottom. When a neighbour's caption wraps to a second line, the
    // figures still start at the same height.
    column->addStretch(1);
    return box;
}

}  // namespace

QString _percent(double percent)
{
    return formatDecimalCompact(percent, 2) + u" %"_s;
}

// --- mix bar -------------------------------------------------------------------------------------

QList<StaffMixSegment> staffMixSegments(const CalculatorResultDto &result)
{
    const double values[] = {result.dgkpMinFte, result.careMinFte, result.supportMaxFte};
    const QColor colors[] = {kDgkpBlue, kCareBlue, kSupportGrey};
    QList<StaffMixSegment> segments;
    // Written as a negated comparison so that a NaN ends here too: any comparison with NaN is
    // false, whereas a test for "<= 0" would let it pass. The test is on the sum, so 1, -2 and 0.5
    // also give an empty list.
    if (!(values[0] + values[1] + values[2] > 0))
        return segments;
    for (int i = 0; i < 3; ++i) {
        // Drops a single group without staff, since a zero-wide segment has nothing to paint. With
        // 2, 0 and 0.5 the list holds the first and the third group, each still in its own colour.
        if (!(values[i] > 0))
            continue;
        // Weights are whole thousandths: 2.5 becomes 2500. A value of 0.0003 would round to 0 and
        // is lifted to 1, so a group above 0 keeps a segment.
        const double scaled = std::round(values[i] * 1000);
        // The limit is tested while the value is still a double, because converting a double that
        // is too large for qint64 is undefined. The cap takes effect from about 1,073,742
        // full-time equivalents.
        const qint64 weight = scaled >= double(kMixMaxWeight) ? kMixMaxWeight : std::max<qint64>(1, qint64(scaled));
        segments.append({colors[i], weight});
    }
    return segments;
}

StaffMixBar::StaffMixBar(QList<StaffMixSegment> segments, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments))
{
    setObjectName(u"calc-mix-bar"_s);
    setMinimumHeight(14);
    // Expands in width but keeps the height of the size hint, so the layout cannot stretch the bar
    // vertically.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colours mean nothing to a screen reader, so the name lists the groups in the order in
    // which staffMixSegments gives them.
    setAccessibleName(u"Aufteilung DGKP, Pflege, Betreuung/Hilfe"_s);
}

QSize StaffMixBar::sizeHint() const
{
    return {200, 14};
}

// Paints the segments from left to right, each as wide as its part of the summed weights. Weights
// of 3000, 1000 and 1000 in a bar 200 wide give 120, 40 and 40.
void StaffMixBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(bar, 4, 4);
    // The segments are plain rectangles; the clip rounds the outer corners of the whole bar and
    // leaves the joints between segments straight.
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    // This return also keeps the division below away from an empty list, whose total would be 0.
    // Lists from staffMixSegments have weights of at least 1, so with any segment the total is
    // above 0.
    if (m_segments.isEmpty()) {
        painter.fillRect(bar, kSupportGrey);
        return;
    }
    qint64 total = 0;
    for (const StaffMixSegment &segment : m_segments)
        total += segment.weight;
    qreal x = bar.left();
    for (const StaffMixSegment &segment : m_segments) {
        const qreal width = bar.width() * qreal(segment.weight) / qreal(total);
        painter.fillRect(QRectF(x, bar.top(), width, bar.height()), segment.color);
        // The position stays a fraction and is not rounded per segment, so rounding errors do not
        // add up to a gap at the right end.
        x += width;
    }
}

// --- required staff ------------------------------------------------------------------------------

RequiredStaffCard::RequiredStaffCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"calc-required-card"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceS);
    // Stands until the first setState, which names the regulation carried by the state.
    m_heading = plainLabel(u"Personalbedarf nach § 4 WWPG-DVO"_s, content, DesignTokens::of(content).textPrimary(), 15,
                           true);
    m_heading->setObjectName(u"calc-required-heading"_s);
    head->addWidget(m_heading, 1);
    // The ring starts idle and hidden; setUpdating switches both properties together.
    m_updating = new BusyRing({}, content);
    m_updating->setObjectName(u"calc-updating"_s);
    m_updating->setAccessibleName(u"Wird berechnet"_s);
    m_updating->setBusy(false);
    m_updating->hide();
    head->addWidget(m_updating, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // Three separate slots, because they change at different times: figures and lines with a new
    // state, the stale notice between them also while the figures stay as they are.
    m_figures = new QVBoxLayout;
    m_figures->setSpacing(DesignTokens::kSpaceXs);
    column->addLayout(m_figures);
    m_stale = new QVBoxLayout;
    m_stale->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_stale);
    column->addWidget(divider(Qt::Horizontal, {}, content));
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(m_lines);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdminCard(content, 16, this));
}

void RequiredStaffCard::setState(const StaffingCalculatorDto &state, double fullTimeHours)
{
    // The regulation the server computed by, as the rest of the screen names it.
    m_heading->setText(u"Personalbedarf nach § 4 "_s + legalShortTitle(state.legal));
    const CalculatorResultDto &result = state.result;
    // Built detached and put into the slot when finished, so no half-filled content is on show.
    auto *figures = new QWidget;
    auto *figureColumn = new QVBoxLayout(figures);
    figureColumn->setContentsMargins(0, 0, 0, 0);
    figureColumn->setSpacing(2);
    auto *required = new QHBoxLayout;
    required->setSpacing(DesignTokens::kSpaceS);
    QLabel *lead = plainLabel(u"Mindestens "_s, figures, DesignTokens::of(figures).textPrimary());
    // Lead and amount must stay side by side on one line; the stretch after them takes the rest of
    // the width.
    lead->setWordWrap(false);
    required->addWidget(lead, 0, Qt::AlignBottom);
    QLabel *amount = keyedResult(
        plainLabel(formatFte(result.requiredFte), figures, DesignTokens::of(figures).textPrimary(), 28, true),
        u"calc-required-fte"_s);
    amount->setWordWrap(false);
    required->addWidget(amount, 0, Qt::AlignBottom);
    required->addStretch(1);
    figureColumn->addLayout(required);
    // The full-time hours are passed in by the caller, while weekly hours and residents come from
    // the result.
    figureColumn->addWidget(
        keyedResult(textLabel(formatDecimalHours(result.weeklyHours) + u" pro Woche · Vollzeit "_s
                                  + formatDecimalCompact(fullTimeHours, 3) + u" h · "_s
                                  + formatCount(result.totalResidents) + u" Bewohner"_s,
                              TextRole::BodySmall, figures, {.color = DesignTokens::of(figures).textSecondary()}),
                    u"calc-weekly-hours"_s));
    ContentSlot(m_figures).replace(figures);

    auto *lines = new QWidget;
    auto *lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(0, 0, 0, 0);
    lineColumn->setSpacing(DesignTokens::kSpaceS);
    // The lines read as a sum from minimum to requirement, for instance 10 less 1 plus 0.5 is 9.5.
    // Nothing is added up here: all four figures come from the result, so the last line is the
    // result's own requirement.
    lineColumn->addWidget(resultLine(u"Mindestpersonal nach § 4 Abs. 1"_s,
                                          u"Σ Bewohner ÷ Verhältnis je Pflegegeldstufe"_s, formatFte(result.minFte),
                                          u"calc-min-fte"_s, false, false, lines));
    // The percentage in the label and the amount at the right are two separate fields of the
    // result; neither is derived from the other. An amount of 0 greys the whole line.
    lineColumn->addWidget(signedResultLine(QString(kMinusSign) + u" Unterschreitung § 4 Abs. 2 ("_s
                                         + _percent(result.reductionPercent) + u")"_s,
                                     result.reductionFte, kMinusSign, u"calc-reduction-fte"_s, lines));
    lineColumn->addWidget(signedResultLine(u"+ Mehrbedarf § 5"_s, result.additionalFte, u'+',
                                     u"calc-additional-fte-result"_s, lines));
    lineColumn->addWidget(divider(Qt::Horizontal, {}, lines));
    // Repeats the requirement shown large at the top, under its own object name.
    lineColumn->addWidget(resultLine(u"= Bedarf"_s, {}, formatFte(result.requiredFte), u"calc-required-sum"_s,
                                          false, true, lines));
    ContentSlot(m_lines).replace(lines);
}

void RequiredStaffCard::setUpdating(bool updating)
{
    m_updating->setBusy(updating);
    // Hidden as well as idle, so that the heading gets the ring's space back between calculations.
    m_updating->setVisible(updating);
}

void RequiredStaffCard::setStale(const std::optional<QString> &text)
{
    // The page calls this on each redraw, so an unchanged text must leave the standing notice
    // alone instead of rebuilding it. Two empty optionals are equal as well, which makes the first
    // call without a text do nothing.
    if (text == m_staleText)
        return;
    m_staleText = text;
    if (!text) {
        ContentSlot(m_stale).clear();
        return;
    }
    auto *notice = new NoticeBox(*text, NoticeTone::Warning);
    notice->setObjectName(u"calc-stale"_s);
    ContentSlot(m_stale).replace(notice);
}

// --- staff mix -----------------------------------------------------------------------------------

StaffMixCard::StaffMixCard(QWidget *parent)
    : CalculatorCard(u"Welche Kräfte"_s,
                     u"Aufteilung des Bedarfs nach § 6 – DGKP mindestens, Betreuung/Hilfe höchstens, dazwischen Pflege."_s,
                     Icon::StackedBarChart, parent)
{
    setObjectName(u"calc-mix-card"_s);
}

// Draws the bar and its three legend rows. The two shares only fill the wording; the amounts come
// from the result, so passing another share does not change a figure. A group at 0 has no segment
// in the bar but still gets its row.
void StaffMixCard::setState(const StaffingCalculatorDto &state, double dgkpMinShare, double supportMaxShare)
{
    const CalculatorResultDto &result = state.result;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(new StaffMixBar(staffMixSegments(result), content));
    column->addWidget(staffMixRow(kDgkpBlue, u"DGKP (gehobener Dienst)"_s,
                             u"mindestens "_s + _percent(dgkpMinShare) + u" · § 6 Abs. 1"_s, u"mind."_s,
                             result.dgkpMinFte, result.dgkpMinWeeklyHours, u"calc-dgkp-min"_s, content));
    column->addWidget(staffMixRow(kCareBlue, u"Pflege (PFA, PA)"_s, u"der Rest – oder weitere DGKP über dem Minimum"_s,
                             u"mind."_s, result.careMinFte, result.careMinWeeklyHours, u"calc-care-min"_s, content));
    column->addWidget(staffMixRow(kSupportGrey, u"Betreuung und Hilfe"_s,
                             u"höchstens "_s + _percent(supportMaxShare) + u" · § 6 Abs. 2 · z. B. Heimhilfe"_s,
                             u"höchst."_s, result.supportMaxFte, result.supportMaxWeeklyHours, u"calc-support-max"_s,
                             content));
    ContentSlot(body()).replace(content);
}

namespace {

// One qualification the actual figures leave out: what it is, how many, and why.
QWidget *unmappedQualificationLine(const UnmappedQualificationDto &entry, const DesignTokens &tokens, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // An entry without a qualification is named calc-unmapped-NONE.
    line->setObjectName(u"calc-unmapped-"_s + entry.qualification.value_or(u"NONE"_s));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::Block, tokens.textSecondary(), 16, line), 0, Qt::AlignTop);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(plainLabel(entry.label + u" · "_s + personCount(entry.members) + u" · "_s
                                     + twoDecimals(entry.fte) + u" VZÄ ("_s + formatDecimalHours(entry.weeklyHours)
                                     + u"/Woche)"_s,
                                 line, tokens.textPrimary()));
    if (!entry.hint.isEmpty())
        labels->addWidget(textLabel(entry.hint, TextRole::BodySmall, line, {.color = tokens.textSecondary()}));
    row->addLayout(labels, 1);
    return line;
}

} // namespace

// --- target and actual ---------------------------------------------------------------------------

TargetActualCard::TargetActualCard(QWidget *parent)
    : CalculatorCard(u"Soll / Ist im Stationsteam"_s,
                     u"Ist = vertragliches Wochenausmaß der aktiven Stationsmitglieder, ohne Abwesenheiten (in VZÄ)."_s,
                     Icon::Group, parent)
{
    setObjectName(u"calc-actual-card"_s);
}

void TargetActualCard::setState(const StaffingCalculatorDto &state, const QList<CalculatorHintDto> &hints)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const CalculatorResultDto &result = state.result;
    const CalculatorActualDto &actual = state.actual;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceS);
    head->addWidget(
        textLabel(u"Gruppe"_s, TextRole::BodySmall, content, {.color = DesignTokens::of(content).textSecondary()}), 1);
    // Builds the two number headings with the widths the rows use. A third fixed column needs an
    // entry here and a label in targetActualRow.
    for (const auto &[caption, width] : {std::pair{u"Soll"_s, kTableTargetWidth}, std::pair{u"Ist"_s, kTableActualWidth}}) {
        QLabel *label = textLabel(caption, TextRole::BodySmall, content,
                                  {.color = DesignTokens::of(content).textSecondary()});
        label->setAlignment(Qt::AlignRight);
        label->setFixedWidth(width);
        head->addWidget(label);
    }
    // Stands for the column of marks, which has no heading. Without it the headings would sit too
    // far right above the figures.
    head->addSpacing(kCheckMarkWidth);
    column->addLayout(head);
    column->addSpacing(DesignTokens::kSpaceXs);

    for (qsizetype i = 0; i < actual.groups.size(); ++i) {
        const ActualGroupDto &group = actual.groups.at(i);
        if (i > 0)
            column->addWidget(divider(Qt::Horizontal, {}, content));
        QString target;
        // Target and mark start empty, so a group with another code is still listed with its
        // actual staff, but with no target and a blank in place of the mark.
        QWidget *mark = nullptr;
        if (group.group == u"DGKP"_s) {
            target = u"mind. "_s + twoDecimals(result.dgkpMinFte);
            mark = checkStatusMark(state, u"DGKP_MIN"_s, content);
        } else if (group.group == u"CARE"_s) {
            // Care and support rows show a target without a mark. The support limit is judged in
            // the nursing row below, which carries the SUPPORT_MAX mark.
            target = u"mind. "_s + twoDecimals(result.careMinFte);
        } else if (group.group == u"SUPPORT"_s) {
            target = u"höchst. "_s + twoDecimals(result.supportMaxFte);
        }
        column->addWidget(targetActualRow(u"calc-actual-"_s + group.group, group.label,
                                   personCount(group.members) + u" · "_s + formatDecimalHours(group.weeklyHours)
                                       + u"/Woche"_s,
                                   target, twoDecimals(group.fte), mark, false, content));
    }

    column->addWidget(divider(Qt::Horizontal, {.color = tokens.border(), .thickness = 2}, content));
    // Only the wording uses this share; the full-time equivalents compared below do not depend on
    // it. The 20 applies when the input leaves the share unset.
    const double supportShare = state.input.supportMaxShare.value_or(20);
    const std::optional<CalculatorCheckDto> supportCheck = state.check(u"SUPPORT_MAX"_s);
    // The check's own target wins, so the row shows the number its mark was judged by. Without the
    // check it is what support may not cover: a requirement of 10 with at most 2 from support
    // leaves 8 for nursing staff.
    const double nursingTarget = supportCheck ? supportCheck->target : result.requiredFte - result.supportMaxFte;
    column->addWidget(targetActualRow(u"calc-actual-nursing"_s, u"Pflegepersonal (DGKP, PFA, PA)"_s,
                               u"Betreuung/Hilfe deckt höchstens "_s + _percent(supportShare) + u" des Bedarfs"_s,
                               u"mind. "_s + twoDecimals(nursingTarget), twoDecimals(actual.nursingFte),
                               checkStatusMark(state, u"SUPPORT_MAX"_s, content), false, content));
    column->addWidget(divider(Qt::Horizontal, {}, content));
    // The actual here is the countable figure, not the sum of the group rows above.
    column->addWidget(targetActualRow(u"calc-actual-total"_s, u"Gesamt anrechenbar"_s,
                               u"Betreuung/Hilfe zählt höchstens bis "_s + formatFte(result.supportMaxFte),
                               u"mind. "_s + twoDecimals(result.requiredFte), twoDecimals(actual.countableFte),
                               checkStatusMark(state, u"TOTAL"_s, content), true, content));

    column->addSpacing(DesignTokens::kSpaceS);
    const double dgkpShare = state.input.dgkpMinShare.value_or(30);
    // The percentage is absent when there is no requirement to relate it to, and the text says so
    // instead of showing 0 %.
    const QString share = actual.dgkpSharePercent
        ? u"DGKP-Anteil: "_s + formatDecimal(*actual.dgkpSharePercent, 1) + u" % des Bedarfs (Soll mind. "_s
            + _percent(dgkpShare) + u")"_s
        : u"DGKP-Anteil: – (kein Bedarf berechnet)"_s;
    column->addWidget(keyedResult(
        textLabel(share, TextRole::BodySmall, content, {.color = DesignTokens::of(content).textSecondary()}),
        u"calc-dgkp-share-actual"_s));

    // Failed checks get their message written out. A passed one is left to its green mark and the
    // tool tip there.
    for (const CalculatorCheckDto &check : state.checks) {
        if (check.ok)
            continue;
        column->addSpacing(DesignTokens::kSpaceS);
        auto *notice = new NoticeBox(check.message, NoticeTone::Warning, {}, std::nullopt, content);
        notice->setObjectName(u"calc-check-message-"_s + check.id);
        column->addWidget(notice);
    }

    // The heading appears together with the entries, so an empty list leaves neither a title nor a
    // gap.
    if (!actual.unmapped.isEmpty()) {
        column->addSpacing(DesignTokens::kSpaceM);
        column->addWidget(plainLabel(u"Nicht gezählt"_s, content, DesignTokens::of(content).textPrimary(), 0, true));
        for (const UnmappedQualificationDto &entry : actual.unmapped)
            column->addWidget(unmappedQualificationLine(entry, tokens, content));
    }

    for (const CalculatorHintDto &hint : hints) {
        column->addSpacing(DesignTokens::kSpaceS);
        auto *line = new HintLine(hint, {}, content);
        line->setObjectName(u"calc-hint-"_s + hint.id);
        column->addWidget(line);
    }
    ContentSlot(body()).replace(content);
}

// --- per day -------------------------------------------------------------------------------------

PerDayCard::PerDayCard(QWidget *parent)
    : CalculatorCard(u"Richtwert pro Tag"_s, u"Grobe Orientierung – keine Rechtsgrundlage."_s, Icon::Today, parent)
{
    setObjectName(u"calc-per-day-card"_s);
    // Added once to the card's frame. It belongs in the constructor because setResult runs again
    // for later states and would add another pill each time.
    addTrailing(new Pill({.text = u"Richtwert"_s, .tone = PillTone::soft(kCheckAmber.darker(130)),
                          .style = PillStyle::Tag}));
}

// Rebuilds the guide values and, with an action given, the button to adopt them. Whether adopting
// makes sense is decided by the caller, which passes an empty function to leave the button out.
void PerDayCard::setResult(const CalculatorResultDto &result, std::function<void()> adopt)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(DesignTokens::kSpaceL);
    // The three figures share the width equally through the same stretch of 1.
    figures->addWidget(perDayFigure(u"≈ "_s + formatDecimalHours(result.perDayHours), u"pro Tag"_s,
                                 u"calc-per-day-hours"_s, content), 1);
    figures->addWidget(perDayFigure(u"≈ "_s + formatDecimal(result.perDay8h, 1), u"Personen bei 8-h-Diensten"_s,
                                 u"calc-per-day-8h"_s, content), 1);
    figures->addWidget(perDayFigure(u"≈ "_s + formatDecimal(result.perDay12h, 1), u"Personen bei 12-h-Diensten"_s,
                                 u"calc-per-day-12h"_s, content), 1);
    column->addLayout(figures);
    if (!result.perDayNote.isEmpty()) {
        auto *note = new QHBoxLayout;
        note->setSpacing(DesignTokens::kSpaceS);
        note->addWidget(iconLabel(Icon::Info, tokens.textSecondary(), 16, content), 0, Qt::AlignTop);
        note->addWidget(keyedResult(textLabel(result.perDayNote, TextRole::BodySmall, content,
                                              {.color = DesignTokens::of(content).textSecondary()}),
                                    u"calc-per-day-note"_s),
                        1);
        column->addLayout(note);
    }
    if (adopt) {
        QPushButton *button = outlinedButton(u"Als Besetzungsvorgabe übernehmen"_s, DesignTokens::kControlHeight, content);
        button->setObjectName(u"calc-adopt"_s);
        button->setAccessibleName(button->text());
        // The connection has the new content as its context and the lambda owns the action, so
        // both end with this body. The function is moved here, so nothing below may call adopt any
        // more.
        connect(button, &QPushButton::clicked, content, [adopt = std::move(adopt)] { adopt(); });
        column->addWidget(button, 0, Qt::AlignLeft);
        column->addWidget(
            textLabel(u"Fügt in „Besetzung“ einen Vorschlag zum Bearbeiten ein – gespeichert wird erst dort."_s,
                      TextRole::BodySmall, content, {.color = DesignTokens::of(content).textSecondary()}));
    }
    ContentSlot(body()).replace(content);
}
