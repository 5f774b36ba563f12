/*
 * Turns the data of a duty swap into finished Qt widgets. Nearly all the work happens in
 * constructors: they read the items, names and flags once, create child widgets owned by their
 * parent, and keep no copy of the swap, so changed data calls for a new widget. SwapExchange and
 * the other public widgets lay out small pieces from the unnamed namespace, where Frame paints the
 * boxes and ElidingLabel cuts long names; duties are drawn through SwapShiftChip. Object names are
 * built from a prefix and mostly a date, so single entries can be found from outside. After
 * construction only painting, eliding and the direction of SwapPeople still react to events.
 */
#include "features/swaps/swap_displays.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/divider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "features/swaps/swap_parts.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Matches the minWidth of 26 that SwapShiftChip hands to ShiftChip::hex; change both together, or
// an empty side and a short duty label end up with different smallest widths.
constexpr qreal kEmptyChipMinWidth = 26;
constexpr int kMarkerSize = 30;
constexpr int kDayColumnWidth = 72;

// Joins prefix and ISO day, so "swap-gives" becomes "swap-gives-yyyy-MM-dd" with the digits of the
// day. The name is unique only while a list holds one duty per day. An invalid date yields an
// empty day and leaves the bare prefix with its hyphen.
QString dayKey(const QString &prefix, const QDate &date)
{
    return prefix + QLatin1Char('-') + date.toString(u"yyyy-MM-dd"_s);
}

// A label of one line that cuts its text with an ellipsis and keeps the whole text as tooltip.
class ElidingLabel final : public QLabel {
public:
    // The Ignored policy keeps a long text from pushing the surrounding layout wider: the label
    // takes the width it is given and cuts the text to fit. Tooltip and accessible name get the
    // uncut text here, because text() may later hold only the shortened form.
    ElidingLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setPlainToolTip(this, text);
        setAccessibleName(text);
        refit();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // Measures m_full rather than the displayed text; otherwise a label that was once cut
        // would ask for its cut width. The cast drops the fraction, and the 2 px make up for it:
        // an advance of 57.8 gives 57 + 2 = 59.
        return {int(textAdvance(font(), m_full)) + 2, QLabel::sizeHint().height()};
    }
    [[nodiscard]] QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Each new width cuts the text afresh. The setText() inside refit() does not lead to a
        // resize loop, since the text's width has no say in the width the layout assigns.
        QLabel::resizeEvent(event);
        refit();
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // The constructor has already cut the text with the font the label had then.
        // elidingLabel() and SwapPersonTile set another font afterwards, and without this step the
        // ellipsis would still sit where the old font needed it.
        if (event->type() == QEvent::FontChange)
            refit();
    }

private:
    // Starts from m_full each time, never from the text on display, so a label that grows again
    // regains the letters it lost.
    void refit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, width()))); }
    QString m_full;
};

ElidingLabel *elidingLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent)
{
    // The font is set after construction on purpose of order: textStyle().font() builds on the
    // label's own font, and the resulting FontChange event makes the label cut its text again.
    auto *label = new ElidingLabel(text, parent);
    label->setFont(DesignTokens::of().textStyle(role).font(label->font()));
    setTextColor(label, color);
    return label;
}

// A rounded box with a fill and a ring of the given width, painted inside its rectangle.
class Frame : public QWidget {
public:
    // Colours are stored as values when the frame is built, so a frame keeps them until it is
    // replaced. SwapQuote and SwapPersonTile differ here: they look up their box colours at each
    // paint.
    Frame(QColor fill, QColor ring, qreal ringWidth, QWidget *parent, qreal radius = DesignTokens::kRadius)
        : QWidget(parent), m_fill(fill), m_ring(ring), m_ringWidth(ringWidth), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half of the ring would fall outside the widget and be
        // clipped. Moving the box in by half the width prevents that: with a ring of 2 on a widget
        // 100 wide, the path runs from 1 to 99 and the stroke covers 0 to 2 on the left.
        const qreal half = m_ringWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        // Qt draws a pen of width 0 as a hairline, not as nothing, so a frame without a ring needs
        // NoPen. The header cells of SwapAfterTable rely on this.
        painter.setPen(m_ringWidth > 0 ? QPen(m_ring, m_ringWidth) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_ring;
    qreal m_ringWidth;
    qreal m_radius;
};

QVBoxLayout *columnOf(QWidget *widget, QMargins margins, int spacing)
{
    // Passing the widget to the layout's constructor installs it at once, so the widget must not
    // have a layout yet. Margins are set even when they are zero, because the style's default
    // margins would apply otherwise.
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// The dashed grey chip of a side without a duty, as large as the duty chips beside it.
Pill *emptySwapChip(ShiftChipSize size, QWidget *parent)
{
    // Font, padding and radius come from the metrics of the requested chip size, so the dashed
    // chip follows the duty chips when those change. Its text is set 2 smaller than theirs.
    const ShiftChipSizeMetrics chip = shiftChipSizeMetrics(size);
    auto *pill = new Pill({.text = u"leer"_s,
                           .tone = {QColor(), DesignTokens::of().textSecondary(), swapColors().tileBorder},
                           .outline = PillOutline::Dashed,
                           .metrics = PillMetrics{.role = TextRole::LabelLarge,
                                                  .fontSize = chip.fontSize - 2,
                                                  .weight = QFont::Normal,
                                                  .padX = chip.padding.left(),
                                                  .padY = chip.padding.top(),
                                                  .radius = DesignTokens::kRadiusSmall,
                                                  .minWidth = kEmptyChipMinWidth},
                           .dash = PillDash{.dash = 3, .gap = 2}},
                          parent);
    pill->setObjectName(u"swap-empty-chip"_s);
    // Fixed in both directions, so a layout with spare room leaves the dashed outline at its
    // natural size instead of stretching it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// "Kein Dienst" or one entry per given duty: the day, the chip with the time, the hours.
class SwapSideTile final : public Frame {
public:
    // keyPrefix names the tile itself and, with the day appended, each entry in it. highlighted
    // switches fill, ring colour, ring width (1.5 instead of 1) and title colour together;
    // SwapExchange sets it for the side the viewer receives.
    SwapSideTile(const QString &title, const SwapGives &gives, bool highlighted, const QString &keyPrefix, QWidget *parent)
        : Frame(highlighted ? swapColors().highlightFill : DesignTokens::of().canvas(),
                highlighted ? swapColors().highlightRing : swapColors().tileBorder, highlighted ? 1.5 : 1, parent)
    {
        setObjectName(keyPrefix);
        const DesignTokens &tokens = DesignTokens::of();
        QVBoxLayout *column = columnOf(this,
                                       QMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                                DesignTokens::kSpaceM), 8);
        column->addWidget(textLabel(title.toUpper(), TextRole::LabelSmall, this,
                                    {.color = highlighted ? swapColors().highlightTitle : swapColors().tileTitle,
                                     .weight = 700,
                                     .wrap = false}));
        // No return is needed after the placeholder: the loop below runs zero times for an empty
        // list, and the closing stretch is still added.
        if (gives.isEmpty())
            column->addWidget(textLabel(u"Kein Dienst"_s, TextRole::BodyMedium, this,
                                        {.color = tokens.textSecondary(), .wrap = false}));
        for (const SwapGive &give : gives) {
            auto *entry = new QWidget(this);
            entry->setObjectName(dayKey(keyPrefix, give.date));
            QVBoxLayout *lines = columnOf(entry, {}, 4);
            lines->addWidget(textLabel(formatWeekdayDayMonth(give.date), TextRole::LabelMedium, entry,
                                       {.color = tokens.textPrimary(), .wrap = false, .tabular = true}));
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceXsS);
            row->addWidget(new SwapShiftChip(give.shift, ShiftChipSize::Regular, entry));
            const QString range = CustomTime::label(give.shift.startTime, give.shift.endTime);
            // An own-time chip is already built from start and end, so the range beside it would
            // show the same times twice. Without a range the stretch takes over the label's share
            // of the row and keeps the chip at the left.
            if (!give.shift.custom && !range.isEmpty())
                row->addWidget(elidingLabel(range, TextRole::BodySmall, tokens.textSecondary(), entry), 1);
            else
                row->addStretch(1);
            lines->addLayout(row);
            // A duty with no working minutes gets no hours line, rather than one that reads zero.
            if (give.shift.workMinutes > 0)
                lines->addWidget(textLabel(formatMinutes(give.shift.workMinutes, {.withUnit = true}),
                                           TextRole::BodySmall, entry,
                                           {.color = tokens.textSecondary(), .wrap = false, .tabular = true}));
            column->addWidget(entry);
        }
        // Takes up spare height at the bottom. The two tiles of SwapExchange share one row, so the
        // one with fewer duties is stretched and its entries would otherwise drift apart.
        column->addStretch(1);
    }
};

// Everything that differs between the states of ExchangeMarker. key becomes the object name, text
// serves as both tooltip and accessible name, and the colours are used directly by its
// paintEvent().
struct MarkerLook {
    QString key;
    QString text;
    Icon icon;
    QColor fill;
    QColor ring;
    QColor ink;
};

// The order of the checks is the precedence: applied wins over refused, and refused over
// awaitingApproval. With applied and awaitingApproval both true the result is the check mark. With
// all three false the swap arrows remain.
MarkerLook markerLook(bool applied, bool refused, bool awaitingApproval)
{
    const SwapColors &c = swapColors();
    const QColor white = DesignTokens::of().textOnAccent();
    if (applied)
        return {u"swap-done-check"_s, u"getauscht"_s, Icon::Check, c.appliedAccent, c.appliedAccent, white};
    if (refused)
        return {u"swap-rejected-x"_s, u"abgelehnt"_s, Icon::Close, c.refusedAccent, c.refusedAccent, white};
    if (awaitingApproval)
        return {u"swap-review-clock"_s, u"wartet auf die Stationsleitung"_s, Icon::Schedule, c.reviewFill,
                c.reviewAccent, c.reviewText};
    return {u"swap-exchange-arrows"_s, u"tauscht mit"_s, Icon::SwapHoriz, c.exchangeFill, c.exchangeFill,
            c.exchangeIcon};
}

// The round badge between the two tiles.
class ExchangeMarker final : public QWidget {
public:
    // look has been moved from by the time the body runs, so the body must read m_look; reading
    // look here could give empty strings.
    ExchangeMarker(MarkerLook look, QWidget *parent) : QWidget(parent), m_look(std::move(look))
    {
        setObjectName(m_look.key);
        setAccessibleName(m_look.text);
        setPlainToolTip(this, m_look.text);
        setFixedSize(kMarkerSize, kMarkerSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring is 1.5 wide and reaches 0.75 beyond its path, which an inset of 1 keeps inside
        // the widget. Of the 30 px marker this leaves a circle of 28, and the further inset of 6
        // on each side leaves 16 for the icon.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(m_look.ring, 1.5));
        painter.setBrush(m_look.fill);
        painter.drawEllipse(box);
        paintIcon(painter, box.adjusted(6, 6, -6, -6), m_look.icon, m_look.ink);
    }

private:
    MarkerLook m_look;
};

// One party of SwapParties: avatar, name and "gibt ab", the given days on the right.
QWidget *partyBox(const QString &name, const SwapGives &gives, const QString &keyPrefix, QWidget *parent)
{
    // SwapParties calls this once per party with different key prefixes, so that two entries for
    // the same day do not share an object name.
    const DesignTokens &tokens = DesignTokens::of();
    auto *box = new Frame(tokens.canvas(), swapColors().tileBorder, 1, parent);
    box->setObjectName(keyPrefix);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new AvatarInitials(name, 32, std::nullopt, false, box), 0, Qt::AlignVCenter);
    auto *who = new QVBoxLayout;
    who->setSpacing(0);
    auto *nameLabel = elidingLabel(name, TextRole::TitleSmall, tokens.textPrimary(), box);
    who->addWidget(nameLabel);
    who->addWidget(textLabel(u"gibt ab"_s, TextRole::BodySmall, box, {.color = tokens.textSecondary(), .wrap = false}));
    // The name column is the one part of the row with a stretch, so it takes the free width and
    // moves the days to the right edge. When many days need room, the name gives way first and is
    // cut.
    row->addLayout(who, 1);
    if (gives.isEmpty()) {
        row->addWidget(
            textLabel(u"kein Dienst"_s, TextRole::BodySmall, box, {.color = tokens.textSecondary(), .wrap = false}), 0,
            Qt::AlignVCenter);
        return box;
    }
    for (const SwapGive &give : gives) {
        auto *entry = new QWidget(box);
        entry->setObjectName(dayKey(keyPrefix, give.date));
        QVBoxLayout *lines = columnOf(entry, {}, 3);
        lines->addWidget(textLabel(formatWeekdayDayMonth(give.date), TextRole::LabelSmall, entry,
                                   {.color = tokens.textSecondary(), .wrap = false, .tabular = true}),
                         0, Qt::AlignHCenter);
        lines->addWidget(new SwapShiftChip(give.shift, ShiftChipSize::Small, entry), 0, Qt::AlignHCenter);
        row->addWidget(entry, 0, Qt::AlignVCenter);
    }
    return box;
}

// Both parties stacked, the summary line between them: what a lead or another reader sees.
class SwapParties final : public QWidget {
public:
    // Stacks requester, summary and target in this order. No flags are passed in, so this view has
    // no marker for an applied, refused or waiting swap.
    SwapParties(const QString &requesterName, const SwapGives &requester, const QString &targetName,
                const SwapGives &target, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"swap-parties"_s);
        QVBoxLayout *column = columnOf(this, {}, 6);
        column->addWidget(partyBox(requesterName, requester, u"swap-requester-gives"_s, this));
        auto *summary = new QWidget(this);
        summary->setObjectName(u"swap-summary"_s);
        auto *line = new QHBoxLayout(summary);
        line->setContentsMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceM, 0);
        line->setSpacing(DesignTokens::kSpaceXsS);
        line->addWidget(iconLabel(Icon::SwapVert, swapColors().exchangeIcon, 18, summary));
        // Built once and used twice: the label may show it cut, while the surrounding summary
        // widget carries the full sentence as its accessible name.
        const QString text = swapExchangeSummary(requesterName, requester, targetName, target);
        auto *label = elidingLabel(text, TextRole::BodySmall, DesignTokens::of().textSecondary(), summary);
        label->setObjectName(u"swap-summary-text"_s);
        line->addWidget(label, 1);
        summary->setAccessibleName(text);
        column->addWidget(summary);
        column->addWidget(partyBox(targetName, target, u"swap-target-gives"_s, this));
    }
};

// One cell of the after table: the duty (or a grey "–"), ringed when it changes.
QWidget *afterCell(const std::optional<SwapShiftDto> &before, const std::optional<SwapShiftDto> &after,
                   const QString &key, QWidget *parent)
{
    // before serves the comparison alone; what the cell displays is after. The result picks the
    // widget type and is also stored as the "changed" property, so the state can be read without
    // looking at colours.
    const bool changes = swapCellChanges(before, after);
    // An unchanged cell is a plain widget that paints no box of its own, so the canvas of the
    // table's frame shows behind it.
    auto *cell = changes ? new Frame(swapColors().highlightFill, swapColors().highlightRing, 2, parent, DesignTokens::kRadiusSmall)
                         : new QWidget(parent);
    cell->setObjectName(key);
    cell->setProperty("changed", changes);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, DesignTokens::kSpaceXs,
                            DesignTokens::kSpaceXs);
    if (after)
        row->addWidget(new SwapShiftChip(after, ShiftChipSize::Small, cell), 0, Qt::AlignCenter);
    else
        row->addWidget(
            textLabel(u"–"_s, TextRole::BodyMedium, cell, {.color = DesignTokens::of().textSecondary(), .wrap = false}),
            0, Qt::AlignCenter);
    // Holds the row open when its cells contain nothing but the dash, which may be lower than a
    // chip.
    cell->setMinimumHeight(34);
    return cell;
}

// A severity-coloured card with the finding's content.
class SwapFindingCard final : public Frame {
public:
    // fillFor() and borderFor() run while the base class is still being constructed. That works
    // because they are static; as ordinary methods that read members they would run before those
    // members exist.
    SwapFindingCard(const Finding &finding, const std::optional<QString> &personName, const QString &key, QWidget *parent)
        : Frame(fillFor(finding.severity), borderFor(finding.severity), 1, parent)
    {
        setObjectName(key);
        QVBoxLayout *column = columnOf(this,
                                       QMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                                DesignTokens::kSpaceSM), 0);
        column->addWidget(new FindingContent(finding, personName, true, true, this));
    }

private:
    static QColor fillFor(Severity severity)
    {
        // Both helpers test the two severe levels and let every other severity fall through to the
        // neutral colours, so a severity added later appears calm until it gets a branch in each
        // of them.
        if (severity == Severity::Violation)
            return swapColors().findingViolationFill;
        if (severity == Severity::Warning)
            return swapColors().findingWarningFill;
        return DesignTokens::of().canvas();
    }
    static QColor borderFor(Severity severity)
    {
        if (severity == Severity::Violation)
            return swapColors().findingViolationBorder;
        if (severity == Severity::Warning)
            return swapColors().findingWarningBorder;
        return swapColors().findingCalmBorder;
    }
};

// One line of a person tile: the day, the chip and the grey time and hours.
QWidget *personEntry(const SwapGive &give, const QString &key, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *entry = new QWidget(parent);
    // SwapPersonTile passes an empty key for received duties. A day can occur among both the given
    // and the received ones, and naming both would put the same object name into one tile twice.
    if (!key.isEmpty())
        entry->setObjectName(key);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *day = textLabel(formatWeekdayDayMonth(give.date), TextRole::BodySmall, entry,
                          {.color = tokens.textPrimary(), .wrap = false, .tabular = true});
    // Each entry is a widget with its own layout, so nothing aligns one with the next; the fixed
    // day width is what lines the chips up below each other.
    day->setFixedWidth(kDayColumnWidth);
    row->addWidget(day);
    row->addWidget(new SwapShiftChip(give.shift, ShiftChipSize::Small, entry));
    // Collecting the parts first means the separator appears only between two of them: range and
    // hours give "range · hours", a single part stands alone. With neither, the label is empty but
    // still takes the stretch and holds the chip at the left.
    QStringList details;
    const QString range = CustomTime::label(give.shift.startTime, give.shift.endTime);
    if (!range.isEmpty())
        details.append(range);
    if (give.shift.workMinutes != 0)
        details.append(formatMinutes(give.shift.workMinutes, {.withUnit = true}));
    row->addWidget(elidingLabel(details.join(u" · "_s), TextRole::BodySmall, tokens.textSecondary(), entry), 1);
    return entry;
}

} // namespace

// --- SwapStatusPill

Pill *swapStatusPill(SwapStatus status, std::optional<QString> label, bool filled, QWidget *parent)
{
    // The tone starts as the clear variant without a fill. Awaiting approval has to be tested
    // before the general filled case: it only adds its pale fill and keeps the status's text and
    // accent colours, while the other statuses swap to a full fill with light-on-accent text.
    const DesignTokens &tokens = DesignTokens::of(parent);
    const SwapStatusColors tones = swapStatusColors(tokens, status);
    PillTone tone{QColor(), tones.text, tones.accent};
    if (filled && status == SwapStatus::AwaitingApproval)
        tone.fill = swapColors().reviewFill;
    else if (filled)
        tone = {tones.text, tokens.textOnAccent(), tones.text};
    // Only a missing label falls back to the status's own name. A label that is given but empty is
    // used as it is.
    PillData data{.text = label.value_or(enumLabel(status)), .tone = tone, .style = PillStyle::Chip};
    // Role, size and weight must be final before the height is worked out, because the font is
    // measured with them. A line height of 15.4 gives 15.4 + 8 = 23.4, rounded to 23; of the 8, 6
    // are the space around the line and 2 are left for the ring.
    PillMetrics metrics{.role = TextRole::LabelMedium, .fontSize = 12, .weight = filled ? QFont::Bold : QFont::Normal,
                        .padX = 12, .textInset = 9.5};
    // The line's height and 3 px above and below it, inside the ring.
    metrics.height = std::round(QFontMetricsF(roleFont(metrics.role, metrics.fontSize, metrics.weight)).height() + 8);
    data.metrics = metrics;
    // data is moved into the pill and must not be read afterwards, which is why the accessible
    // name and the tooltip take their text from pill->text().
    auto *pill = new Pill(std::move(data), parent);
    pill->setObjectName(u"swap-status-pill"_s);
    pill->setAccessibleName(u"Status: "_s + pill->text());
    setPlainToolTip(pill, pill->text());
    return pill;
}

// --- SwapShiftChip

SwapShiftChip::SwapShiftChip(const std::optional<SwapShiftDto> &shift, ShiftChipSize size, QWidget *parent)
    : QWidget(parent)
{
    // The chip keeps its natural size in any row or grid cell; callers place it by alignment or by
    // a stretch beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Has to come before the first *shift, since dereferencing an empty optional is undefined. An
    // empty side gets an accessible name but no tooltip, as there is no duty to describe.
    if (!shift) {
        row->addWidget(emptySwapChip(size, this));
        setAccessibleName(u"leer"_s);
        return;
    }
    const QString description = describeSwapShift(*shift);
    if (shift->custom) {
        CustomTimeChipData data;
        data.start = shift->startTime;
        data.end = shift->endTime;
        // An own time has no shift type to take a label or colour from, so the category is reduced
        // to this one flag for the chip.
        data.night = shift->category == ShiftCategory::Night;
        data.layout = CustomTimeLayout::Inline;
        data.fontSize = shiftChipSizeMetrics(size).fontSize - 1;
        data.tooltip = description;
        auto *chip = new CustomTimeChip(data, this);
        chip->setObjectName(u"swap-custom-time"_s);
        row->addWidget(chip);
    } else {
        row->addWidget(ShiftChip::hex(shift->label(), shift->color, size,
                                      {.free = shift->category == ShiftCategory::Free, .minWidth = 26,
                                       .tooltip = description},
                                      this));
    }
    // The inner chip received the same description. Setting it on the wrapper too covers the
    // widget that callers actually hold.
    setPlainToolTip(this, description);
}

// --- SwapExchange

SwapExchange::SwapExchange(const QList<SwapItemDto> &items, const QString &requesterName, const QString &targetName,
                           bool viewerIsRequester, bool viewerIsTarget, bool applied, bool awaitingApproval,
                           bool refused, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"swap-exchange"_s);
    const SwapGives requester = requesterGives(items);
    const SwapGives target = targetGives(items);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A reader who is neither party has no "you" to address, so both sides are shown by name. The
    // return skips the marker, which leaves applied, refused and awaitingApproval without effect
    // in this view.
    if (!viewerIsRequester && !viewerIsTarget) {
        layout->addWidget(new SwapParties(requesterName, requester, targetName, target, this));
        return;
    }
    layout->setSpacing(DesignTokens::kSpaceS);
    // If both viewer flags are set, the requester's side counts as the viewer's own. The
    // references point to locals of this constructor, which is enough because the tiles read their
    // lists while being built and keep none of them.
    const SwapGives &mine = viewerIsRequester ? requester : target;
    const SwapGives &theirs = viewerIsRequester ? target : requester;
    // Equal stretches share the spare width evenly between the two tiles, and the marker between
    // them stays at its fixed size.
    layout->addWidget(new SwapSideTile(u"Du gibst ab"_s, mine, false, u"swap-gives"_s, this), 1);
    layout->addWidget(new ExchangeMarker(markerLook(applied, refused, awaitingApproval), this), 0, Qt::AlignVCenter);
    layout->addWidget(new SwapSideTile(u"Du bekommst"_s, theirs, true, u"swap-gets"_s, this), 1);
}

// --- SwapAfterTable

SwapAfterTable::SwapAfterTable(const QList<SwapItemDto> &items, const QString &requesterName,
                               const QString &targetName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"swap-after-table"_s);
    const DesignTokens &tokens = DesignTokens::of();
    QVBoxLayout *column = columnOf(this, {}, 6);
    column->addWidget(textLabel(u"Nach dem Tausch im Plan"_s, TextRole::LabelMedium, this,
                                {.color = tokens.textSecondary(), .wrap = false}));
    auto *frame = new Frame(tokens.canvas(), swapColors().tileBorder, 1, this);
    auto *grid = new QGridLayout(frame);
    // Keeps the cells one line width away from the edge; the header cells are opaque children and
    // would otherwise paint over the frame's ring.
    grid->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                             DesignTokens::kLineWidth);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // Ring width 0 and radius 0 turn Frame into a plain filled rectangle. Together with the zero
    // grid spacing, the corner and the day heads join into one unbroken band.
    auto *corner = new Frame(swapColors().quoteFill, Qt::transparent, 0, frame, 0);
    grid->addWidget(corner, 0, 0);
    for (int i = 0; i < items.size(); ++i) {
        auto *head = new Frame(swapColors().quoteFill, Qt::transparent, 0, frame, 0);
        auto *line = new QHBoxLayout(head);
        line->setContentsMargins(DesignTokens::kSpaceXs, DesignTokens::kSpaceXsS, DesignTokens::kSpaceXs,
                                 DesignTokens::kSpaceXsS);
        line->addWidget(textLabel(formatWeekdayDayMonth(items[i].date), TextRole::LabelSmall, head,
                                  {.color = tokens.textSecondary(), .wrap = false, .tabular = true}),
                        0, Qt::AlignCenter);
        // Column 0 belongs to the names, so item i sits in column i + 1. The heads, the duty cells
        // and the stretches below must all keep this offset.
        grid->addWidget(head, 0, i + 1);
    }
    // Captures by reference and is therefore usable only inside this constructor. Rows 1 and 2,
    // given to it below, must match the rows of the duty cells.
    const auto nameCell = [&](const QString &name, int row) {
        auto *label = elidingLabel(shortNameOf(name), TextRole::BodySmall, tokens.textPrimary(), frame);
        label->setContentsMargins(DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceXsS, 0);
        grid->addWidget(label, row, 0, Qt::AlignVCenter);
    };
    nameCell(requesterName, 1);
    nameCell(targetName, 2);
    for (int i = 0; i < items.size(); ++i) {
        const SwapItemDto &item = items[i];
        const QString day = item.date.toString(u"yyyy-MM-dd"_s);
        // The swap itself is expressed by crossing the arguments: the requester's row goes from
        // requesterShift to targetShift, the target's row the other way round. If only the
        // requester has a duty on a day, the requester's cell shows the dash and the target's cell
        // shows that duty.
        grid->addWidget(afterCell(item.requesterShift, item.targetShift, u"swap-after-requester-"_s + day, frame), 1,
                        i + 1);
        grid->addWidget(afterCell(item.targetShift, item.requesterShift, u"swap-after-target-"_s + day, frame), 2,
                        i + 1);
    }
    // The names' column 1.2 times a day column.
    grid->setColumnStretch(0, 6);
    // Stretches are whole numbers, hence 5 against 6 for the names. With three days the total is 6
    // + 3 × 5 = 21, so a width of 210 splits into 60 for the names and 50 per day, as long as the
    // contents fit.
    for (int i = 0; i < items.size(); ++i)
        grid->setColumnStretch(i + 1, 5);
    column->addWidget(frame);
}

// --- SwapQuote

SwapQuote::SwapQuote(const QString &text, const std::optional<QString> &label, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"swap-quote"_s);
    const DesignTokens &tokens = DesignTokens::of();
    // The left margin must stay wider than the 3 px rule that paintEvent() draws at that edge, or
    // the text would run into it.
    QVBoxLayout *column = columnOf(this, QMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceS, DesignTokens::kSpaceM,
                                                  DesignTokens::kSpaceS), 2);
    // Tests for presence, not for content: an empty string that is passed in still adds a label
    // line.
    if (label)
        column->addWidget(textLabel(*label, TextRole::LabelSmall, this,
                                    {.color = tokens.textSecondary(), .weight = 700, .wrap = false}));
    auto *quote = textLabel(germanQuoted(text), TextRole::BodyMedium, this,
                            {.color = tokens.textPrimary(), .wrap = false});
    quote->setObjectName(u"swap-quote-text"_s);
    quote->setWordWrap(true);
    column->addWidget(quote);
}

// The order matters, as the rule lies on top of the background at the left edge. Both use the
// widget's current size, so they follow the height when the quote wraps onto more lines.
void SwapQuote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), swapColors().quoteFill);
    painter.fillRect(QRect(0, 0, 3, height()), swapColors().quoteRule);
}

// --- SwapFindings

QString SwapFindings::cardKey(const Finding &finding, int index)
{
    // A finding can lack a person or a day. The word "null" keeps the number of parts constant, so
    // a rule r for user 7 without a day at index 0 becomes "swap-finding-r-7-null-0".
    const QString user = finding.userId ? QString::number(*finding.userId) : u"null"_s;
    const QString date = finding.date ? finding.date->toString(u"yyyy-MM-dd"_s) : u"null"_s;
    // The index tells apart findings that agree in rule, person and day. Passing all four strings
    // in one arg() call replaces the markers at once, so a percent sign within ruleId is not taken
    // for a marker.
    return u"swap-finding-%1-%2-%3-%4"_s.arg(finding.ruleId, user, date, QString::number(index));
}

SwapFindings::SwapFindings(const QList<Finding> &findings, const QHash<qint64, QString> &names, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"swap-findings"_s);
    QVBoxLayout *column = columnOf(this, {}, 8);
    // Keys are numbered after sorting, so the index passed to cardKey() is the position on screen
    // and not the one in the caller's list.
    const QList<Finding> sorted = sortedBySeverity(findings);
    for (int i = 0; i < sorted.size(); ++i) {
        const Finding &finding = sorted[i];
        std::optional<QString> name;
        // An id missing from names leaves the optional empty. Calling value() without the check
        // would give an empty string, which counts as a name that is present.
        if (finding.userId && names.contains(*finding.userId))
            name = names.value(*finding.userId);
        column->addWidget(new SwapFindingCard(finding, name, cardKey(finding, i), this));
    }
    // Added after the loop without a condition, so the note also appears when there are no
    // findings at all.
    auto *note = new QWidget(this);
    auto *line = new QHBoxLayout(note);
    line->setContentsMargins(DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs,
                             DesignTokens::kSpaceXxs);
    line->setSpacing(DesignTokens::kSpaceXsS);
    const QColor grey = DesignTokens::of().textSecondary();
    // Aligned to the top so that the icon stays beside the first line once the note wraps.
    line->addWidget(iconLabel(Icon::LockOpen, grey, 16, note), 0, Qt::AlignTop);
    auto *text = textLabel(u"Regeln sperren nicht – die Stationsleitung sieht die Markierung."_s, TextRole::BodySmall,
                           note, {.color = grey, .wrap = false});
    text->setWordWrap(true);
    line->addWidget(text, 1);
    column->addWidget(note);
}

// --- SwapPersonTile

SwapPersonTile::SwapPersonTile(const QString &name, const SwapGives &gives, const SwapGives &gets,
                               const QString &keyPrefix, std::optional<qint64> deltaMinutes, QWidget *parent)
    : QWidget(parent)
{
    // The prefix yields three kinds of names: "-tile" for the widget, the day for given duties and
    // "-hours" for the difference. Two tiles on one screen need different prefixes.
    setObjectName(keyPrefix + u"-tile"_s);
    const DesignTokens &tokens = DesignTokens::of();
    QVBoxLayout *column = columnOf(this, QMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                                                  DesignTokens::kSpaceM), 6);
    auto *title = elidingLabel(name, TextRole::TitleSmall, tokens.textPrimary(), this);
    // Works on a copy of the font, so the size and family of the title role remain. Setting it
    // back makes the label cut the name again, since bold letters run wider.
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    column->addWidget(title);
    // Adds one headed block to the column; calls decide the order on screen. keyed is true for the
    // given duties only, so that a day found in both lists names a single entry.
    const auto section = [&](const QString &heading, const SwapGives &entries, bool keyed) {
        column->addSpacing(DesignTokens::kSpaceXxs);
        column->addWidget(textLabel(heading, TextRole::LabelSmall, this,
                                    {.color = tokens.textSecondary(), .weight = 700, .wrap = false}));
        if (entries.isEmpty())
            column->addWidget(
                textLabel(u"nichts"_s, TextRole::BodySmall, this, {.color = tokens.textSecondary(), .wrap = false}));
        for (const SwapGive &give : entries)
            column->addWidget(personEntry(give, keyed ? dayKey(keyPrefix, give.date) : QString(), this));
    };
    section(u"GIBT AB"_s, gives, true);
    section(u"ERHÄLT"_s, gets, false);
    // A missing difference and a difference of zero are not the same: without a value the divider
    // and the line are left out, while zero is shown in grey instead of the accent colour.
    if (deltaMinutes) {
        column->addSpacing(DesignTokens::kSpaceXs);
        column->addWidget(divider(Qt::Horizontal, {.color = swapColors().tileBorder}, this));
        auto *line = new QHBoxLayout;
        line->setSpacing(DesignTokens::kSpaceS);
        line->addWidget(textLabel(u"Stunden durch den Tausch"_s, TextRole::BodySmall, this,
                                  {.color = tokens.textSecondary(), .wrap = false}),
                        1);
        const QColor ink = *deltaMinutes == 0 ? tokens.textSecondary() : swapColors().hoursDelta;
        auto *value = textLabel(swapHoursText(*deltaMinutes), TextRole::BodySmall, this,
                                {.color = ink, .weight = 700, .wrap = false, .tabular = true});
        value->setObjectName(keyPrefix + u"-hours"_s);
        // Stores the chosen colour on the label as a property, next to the object name, so it can
        // be queried directly.
        value->setProperty("ink", ink);
        line->addWidget(value);
        column->addLayout(line);
    }
    column->addStretch(1);
}

// Paints the box below the child widgets. The inset of 0.5 is half the pen width and keeps the 1
// px ring wholly inside the widget.
void SwapPersonTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(swapColors().tileBorder, 1));
    painter.setBrush(DesignTokens::of().canvas());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesignTokens::kRadius, DesignTokens::kRadius);
}

// --- SwapPeople

SwapPeople::SwapPeople(SwapPersonTile *first, SwapPersonTile *second, qreal breakpoint, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)), m_breakpoint(breakpoint)
{
    setObjectName(u"swap-people"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(DesignTokens::kSpaceS);
    // Must exist before the first decide(), which sets the icon's alignment, pixmap and margins;
    // the member has no initial value until this line.
    m_icon = new QLabel(this);
    m_icon->setObjectName(u"swap-people-icon"_s);
    m_icon->setAlignment(Qt::AlignCenter);
    // Adding the tiles to a layout installed on this widget makes them its children, so SwapPeople
    // owns both from here on. Their equal stretch gives them equal shares of the spare room.
    m_layout->addWidget(first, 1);
    m_layout->addWidget(m_icon, 0);
    m_layout->addWidget(second, 1);
    // Decided on this box's own width: the layout never feeds back into it.
    watchAvailableWidth(this, [this] { decide(); });
    // Sets direction and icon once during construction, without waiting for the first width change
    // to be reported.
    decide();
}

// Runs for each reported width but does work only when the side of the breakpoint changes.
// m_decided is needed for the first run: m_sideBySide starts as false, so a narrow start would
// look unchanged and return before the icon got its pixmap.
void SwapPeople::decide()
{
    const bool beside = reachesWidth(width(), m_breakpoint);
    if (m_decided && beside == m_sideBySide)
        return;
    m_decided = true;
    m_sideBySide = beside;
    m_layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside each other the icon is tied to the top, so its place does not depend on the height of
    // the tiles; the margin set below then lowers it from their upper edge. Stacked, it is simply
    // centred and needs no margin.
    m_layout->setAlignment(m_icon, beside ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignCenter);
    const int size = 22;
    // The size of 22 is in logical pixels; the device pixel ratio is passed along so that the
    // pixmap has enough real pixels to look sharp on a scaled display.
    m_icon->setPixmap(iconPixmap(beside ? Icon::SwapHoriz : Icon::SwapVert, swapColors().highlightRing, size,
                                 devicePixelRatioF()));
    if (beside)
        m_icon->setContentsMargins(0, DesignTokens::kSpaceXl, 0, 0);
    else
        m_icon->setContentsMargins(0, 0, 0, 0);
}
