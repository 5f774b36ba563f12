/*
 * Builds the widgets that show one duty of the user: the coloured square, the colleagues' avatars
 * and chips, the card of a single entry and the larger card of the next or running duty. Both
 * cards read the shift in their constructor and assemble the smaller widgets there, while squares,
 * avatars and chips paint themselves from what they stored. Time comes in from outside, as isPast
 * and isToday or as now, so captions, remaining minutes and progress stand as they were at
 * construction. A tap on either card runs the onTap it was given.
 */
#include "features/my_shifts/widgets/shift_cards.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "features/my_shifts/my_shift_texts.h"
#include "features/time_off/time_off_cell_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShiftRowInset = 3;
constexpr int kShiftTextsGap = 3;
constexpr int kStackAvatar = 20;
// Smaller than the avatar, so neighbours overlap by 6 pixels: three avatars take 2 * 14 + 20 = 48
// pixels.
constexpr int kStackStep = 14;

QFont squareFont(qreal pixelSize)
{
    return styleFont(DesignTokens::of().textStyle(TextRole::TitleMedium), pixelSize, QFont::Bold);
}

// The weekday over the day number, coloured by today, weekend and past.
QWidget *dateColumn(const QDate &date, bool isToday, bool isPast, QWidget *parent)
{
    const MyShiftsColors &c = myShiftColors();
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Qt numbers Saturday 6 and Sunday 7.
    const bool weekend = date.dayOfWeek() >= 6;
    // The two lines rank their states differently: today wins for the weekday, past wins for the
    // number. A duty of today that is already over therefore has an accented weekday above a muted
    // number.
    const QColor weekdayColor = isToday ? c.accent : (weekend ? c.weekendText : c.muted);
    const QColor dayColor = isPast ? c.muted : (isToday ? c.accent : c.ink);
    auto *weekday = lookLabel(weekdayAbbreviation(date), 12, QFont::DemiBold, weekdayColor, column);
    weekday->setObjectName(u"weekday"_s);
    auto *day = lookLabel(QString::number(date.day()), 18, QFont::Bold, dayColor, column, true);
    day->setObjectName(u"day-number"_s);
    for (QLabel *label : {weekday, day}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    // A fixed width keeps the squares beside it in one vertical line when cards are stacked,
    // whether the day has one digit or two.
    column->setFixedWidth(30);
    return column;
}

} // namespace

// Carries the own times over into the data the chip painter takes. The font size is left to the
// caller; ShiftSquare::paintEvent sets it to suit its own size.
CustomTimeChipData ownTimeChipOf(const MyShiftDto &shift, CustomTimeLayout layout)
{
    CustomTimeChipData chip;
    chip.start = shift.start;
    chip.end = shift.end;
    chip.night = shift.category == ShiftCategory::Night;
    chip.additional = shift.additional;
    chip.layout = layout;
    return chip;
}

// --- ShiftSquare

ShiftSquare::ShiftSquare(const MyShiftDto &shift, int size, std::optional<qreal> fontSize, QWidget *parent)
    : QWidget(parent), m_shift(shift), m_size(size), m_fontSize(fontSize.value_or(std::round(0.37 * size))),
      m_look(lookOf(shift))
{
    // Without a given font size the initialiser takes 0.37 of the side, rounded: a square of 38
    // starts at 14. The name tells own times apart from ordinary duties.
    setObjectName(shift.custom ? u"my-shift-custom-time"_s : u"shift-square"_s);
    const qreal badge = size >= 48 ? 16 : 13;
    // The sick badge sticks out over the top left corner by a quarter of its side: 16 gives 4, 13
    // gives 3.25. This has to be set before sizeHint() is asked below, or the widget would have no
    // room for the overhang.
    m_inset = shift.sick ? badge / 4 : 0;
    setFixedSize(sizeHint());
    setAccessibleName(accessibleLabel(shift));
    if (shift.sick) {
        auto *corner = new SickCornerBadge(badge, std::nullopt, this);
        corner->setGeometry(0, 0, int(badge), int(badge));
    }
}

// Picks fill, text colour and label once, for paintEvent to use. Own times leave early: their
// square is painted from the chip data, which also carries the additional flag, so they need
// neither a palette nor the plus sign.
ShiftSquareLook ShiftSquare::lookOf(const MyShiftDto &shift)
{
    const MyShiftsColors &c = myShiftColors();
    ShiftSquareLook look;
    if (shift.custom) {
        look.fill = shift.category == ShiftCategory::Night ? c.ownTimeNightFill : c.ownTimeFill;
        look.text = c.ink;
        look.label = shift.label();
        return look;
    }
    const QString label = shift.label();
    if (shift.category == ShiftCategory::Free) {
        look.fill = c.freeFill;
        look.text = c.muted;
    } else {
        // The palette is looked up with the bare label, before the plus sign is added, so an
        // additional duty keeps the colours of the ordinary one.
        const ShiftChipPalette palette = DesignTokens::of().shiftChipPalette(label, parseHexColor(shift.color));
        look.fill = palette.fill;
        look.text = palette.text;
    }
    // A free entry labelled "x" or "X" shows a dash. The category is checked too, so a duty that
    // happens to be called "X" keeps its letter.
    look.label = shift.category == ShiftCategory::Free && label.toUpper() == u"X"_s ? u"–"_s : label;
    if (shift.additional)
        look.label += u"+"_s;
    return look;
}

// Speaks the shift's own label, not the painted one, so a free "X" is not read out as a dash. An
// additional "F" on a sick day gives "Dienst F (Zusatzdienst) · krank gemeldet". MyShiftCard
// starts its accessible name with the same text.
QString ShiftSquare::accessibleLabel(const MyShiftDto &shift)
{
    QString text = u"Dienst "_s + shift.label();
    if (shift.additional)
        text += u" (Zusatzdienst)"_s;
    if (shift.sick)
        text += u" · krank gemeldet"_s;
    return text;
}

QSize ShiftSquare::sizeHint() const
{
    // Rounds the overhang up to whole pixels, as squareRect() does; the two must agree. A sick
    // square of 38 has an overhang of 3.25, so the widget measures 42 and the square runs from 4
    // to 42, flush with the right and bottom edges.
    const int total = m_size + int(std::ceil(m_inset));
    return {total, total};
}

QRectF ShiftSquare::squareRect() const
{
    const qreal inset = std::ceil(m_inset);
    return QRectF(inset, inset, m_size, m_size);
}

void ShiftSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = squareRect();
    const qreal radius = m_size >= 48 ? 8 : 6;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.fill);
    painter.drawRoundedRect(box, radius, radius);
    if (m_shift.custom) {
        // Own times show start and end in place of a label, so the chip paints the content and the
        // shrinking loop below is skipped.
        CustomTimeChipData chip = ownTimeChipOf(m_shift, CustomTimeLayout::Stacked);
        chip.fontSize = m_size >= 48 ? 13 : 11;
        chip.paint(painter, box.adjusted(3, 3, -3, -3));
        return;
    }
    // One line, made smaller until it fits the square.
    qreal pixelSize = m_fontSize;
    QFont font = squareFont(pixelSize);
    const qreal room = box.width() - 6;
    // The text may use the box less 3 pixels on each side, 32 of 38. Starting at 14, the size
    // drops by 1 per round and stops at 7, where the label is drawn even if it is still too wide.
    while (pixelSize > 7 && textAdvance(font, m_look.label) > room) {
        pixelSize -= 1;
        font = squareFont(pixelSize);
    }
    drawCentredLine(painter, box, m_look.label, font, m_look.text);
}

// --- ColleagueAvatar

ColleagueAvatar::ColleagueAvatar(const ColleagueDto &colleague, int size, bool ringed, QWidget *parent)
    : QWidget(parent), m_colleague(colleague), m_size(size), m_ringed(ringed)
{
    setObjectName(u"colleague-avatar-"_s + QString::number(colleague.userId));
    setFixedSize(size, size);
    // The full name is needed here because the painted face shows initials.
    setAccessibleName(colleague.displayName);
}

void ColleagueAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    // The colour hangs on the user id and not on the name or the position, so a person has the
    // same colour in a stack and in a chip.
    const QColor fill = DesignTokens::of().colleagueAvatar(m_colleague.userId);
    if (!m_ringed) {
        AvatarInitials::paint(painter, box, m_colleague.displayName, fill);
        return;
    }
    // The white ring keeps overlapping avatars apart.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(box);
    // The avatar is drawn 2 pixels smaller on each side than the white disc, so a ringed avatar of
    // 20 has a coloured face of 16.
    AvatarInitials::paint(painter, box.adjusted(2, 2, -2, -2), m_colleague.displayName, fill);
}

// --- ColleagueAvatarStack

ColleagueAvatarStack::ColleagueAvatarStack(const QList<ColleagueDto> &colleagues, bool showRest, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"colleague-avatars"_s);
    // At most three avatars are drawn; an empty list gives 0 and leaves the stack without
    // children. The widths below are worked out from this count, so it is set first.
    m_drawn = int(std::min<qsizetype>(3, colleagues.size()));
    for (int i = 0; i < m_drawn; ++i) {
        // Child widgets created later lie on top, so each avatar covers the right edge of the one
        // before it and its white ring marks the border between them.
        auto *avatar = new ColleagueAvatar(colleagues[i], kStackAvatar, true, this);
        avatar->move(i * kStackStep, 0);
    }
    // Counts those not drawn: five colleagues give "+2". With showRest off the number is left out,
    // as MyShiftCard does because a summary in words stands beside the stack.
    const qsizetype rest = colleagues.size() - m_drawn;
    if (showRest && rest > 0) {
        m_rest = lookLabel(u"+"_s + QString::number(rest), 11, QFont::Medium, myShiftColors().muted, this, true);
        m_rest->setObjectName(u"colleague-rest"_s);
        // The label has no layout, so it must take its own size before its height can be used to
        // centre it on the avatars.
        m_rest->adjustSize();
        m_rest->move(avatarsWidth() + 4, (kStackAvatar - m_rest->height()) / 2);
    }
    // The names stand in the texts beside it.
    setAccessibleName(QString());
    // Comes last because sizeHint() reads both m_drawn and m_rest; fixed any earlier, the width
    // would lack the "+2" and cut it off.
    setFixedSize(sizeHint());
}

int ColleagueAvatarStack::avatarsWidth() const
{
    // Without the case for 0 the formula would give 6 pixels for an empty stack.
    return m_drawn == 0 ? 0 : (m_drawn - 1) * kStackStep + kStackAvatar;
}

QSize ColleagueAvatarStack::sizeHint() const
{
    const int rest = m_rest ? 4 + m_rest->sizeHint().width() : 0;
    return {avatarsWidth() + rest, kStackAvatar};
}

// --- ColleagueChip

ColleagueChip::ColleagueChip(const MyShiftDto &shift, const ColleagueDto &colleague, QWidget *parent)
    : QWidget(parent), m_dashed(colleague.relation != ColleagueRelation::SameShift)
{
    setObjectName(u"colleague-chip-"_s + QString::number(colleague.userId));
    const MyShiftsColors &c = myShiftColors();
    const std::optional<QString> note = colleagueChipNote(shift, colleague);
    // The chip shows the short name to save room, while the accessible name further down has the
    // full name and also puts the relation into words, which the eye gets from the dashed or solid
    // outline.
    m_text = shortNameOf(colleague.displayName) + (note ? u" · "_s + *note : QString());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kShiftRowInset, kShiftRowInset, DesignTokens::kSpaceSM, kShiftRowInset);
    row->setSpacing(DesignTokens::kSpaceXsS);
    row->addWidget(new ColleagueAvatar(colleague, 24, false, this));
    auto *label = new ElidedTextLabel(m_text, this);
    label->setFont(styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodyMedium)), 13,
                             m_dashed ? QFont::Medium : QFont::DemiBold));
    setTextColor(label, m_dashed ? c.chipOverlapText : c.chipText);
    row->addWidget(label, 1);
    QString accessible = colleague.displayName + u", "_s + enumLabel(colleague.relation);
    if (note)
        accessible += u", "_s + *note;
    setAccessibleName(accessible);
    // Maximum lets the chip shrink below its preferred width, where the label elides its text, but
    // does not let it grow beyond it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ColleagueChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MyShiftsColors &c = myShiftColors();
    // The half pixel keeps the 1 pixel outline inside the widget. Half the height as radius makes
    // the ends of the solid chip fully round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    if (m_dashed) {
        DashedRRectPainter::make(c.chipDash, 15, 1, 4, 3, c.chipFill).paint(painter, QRectF(rect()));
        return;
    }
    painter.setPen(QPen(c.chipBorder, 1));
    painter.setBrush(c.chipFill);
    painter.drawRoundedRect(box, radius, radius);
}

// --- MyShiftCard

std::optional<Severity> MyShiftCard::markOf(const MyShiftDto &shift, bool past)
{
    // A past duty gets no mark, whatever its findings, and Info findings are dropped before the
    // worst one is chosen. The constructor uses the result for the frame, the vertical margin and
    // the finding row, so a change here alters all three.
    if (past)
        return std::nullopt;
    QList<Severity> severities;
    for (const Finding &finding : shift.findings) {
        if (finding.severity != Severity::Info)
            severities << finding.severity;
    }
    return worstOf(severities);
}

MyShiftCard::MyShiftCard(const MyShiftDto &shift, MyShiftCardOptions options, std::function<void()> onTap,
                         QWidget *parent)
    : CardButton(parent), m_mark(markOf(shift, options.isPast))
{
    setObjectName(u"my-shift-"_s + dateToJson(shift.date) + u"-"_s + QString::number(shift.stationId));
    const MyShiftsColors &c = myShiftColors();
    const DesignTokens &tokens = DesignTokens::of();
    if (m_mark)
        setFrame(Qt::white, *tokens.cellRing(m_mark), 2, 8);
    else
        setFrame(options.isPast ? c.pastFill : QColor(Qt::white), options.isPast ? c.pastBorder : c.cardBorder, 1, 8);
    // The marked frame is 2 wide and the plain one 1, so the margin gives back the difference: 2 +
    // 11 and 1 + 12 are both 13, and the contents stand at the same height with or without a mark.
    const int vertical = m_mark ? 11 : 12;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, vertical, DesignTokens::kSpaceSM, vertical);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(dateColumn(shift.date, options.isToday, options.isPast, this), 0, Qt::AlignTop);
    row->addWidget(new ShiftSquare(shift, 38, std::nullopt, this), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(kShiftTextsGap);
    const QString details = shiftDetailsLine(shift);
    // Without a details line the shift's name takes its place. Tabular figures are asked for with
    // the details alone, not with the name.
    auto *headline = lookLabel(details.isEmpty() ? shift.name : details, 15,
                               options.isPast ? QFont::DemiBold : QFont::Bold, options.isPast ? c.muted : c.ink, this,
                               !details.isEmpty());
    headline->setObjectName(u"my-shift-headline"_s);
    if (shift.sick) {
        auto [sickRow, line] = keyedRow(u"my-shift-sick"_s, 6, this);
        // The headline was created as a child of the card; on a sick day it moves into a row of
        // its own with the pill, and takes another object name so that the two forms can be told
        // apart by key.
        headline->setParent(sickRow);
        headline->setObjectName(u"my-shift-sick-headline"_s);
        line->addWidget(headline);
        line->addWidget(sickDayPill(false, sickRow));
        line->addStretch(1);
        texts->addWidget(sickRow);
    } else {
        texts->addWidget(headline);
    }
    if (options.showStation) {
        auto *station = new ElidedTextLabel(shift.stationName, this);
        station->setObjectName(u"my-shift-station"_s);
        setTextColor(station, c.muted);
        texts->addWidget(station);
    }
    // Past duties show the "vorbei" row where others show their colleagues, so a card has at most
    // one of the two. isToday and isPast can hold together, for a duty that ended earlier today,
    // and the text then says both.
    if (options.isPast) {
        auto [past, line] = keyedRow(u"my-shift-past"_s, 4, this);
        line->addWidget(iconLabel(Icon::Check, c.muted, 14, past));
        line->addWidget(lookLabel(options.isToday ? u"heute · vorbei"_s : u"vorbei"_s, 12, QFont::Normal, c.muted, past));
        line->addStretch(1);
        texts->addWidget(past);
    } else if (const QList<ColleagueDto> alongside = workingAlongside(shift); !alongside.isEmpty()) {
        auto [colleagues, line] = keyedRow(u"my-shift-colleagues"_s, 6, this);
        line->addWidget(new ColleagueAvatarStack(alongside, false, colleagues));
        auto *summary = new ElidedTextLabel(colleaguesSummary(alongside), colleagues);
        setTextColor(summary, c.muted);
        line->addWidget(summary, 1);
        texts->addWidget(colleagues);
    }
    if (shift.timeOff && !options.isPast)
        texts->addWidget(timeOffMarkerChip(*shift.timeOff, this));
    if (m_mark) {
        // Uses the same filter as markOf, so the title and count in this row come from the
        // findings that gave the card its mark.
        QList<Finding> findings;
        for (const Finding &finding : shift.findings) {
            if (finding.severity != Severity::Info)
                findings << finding;
        }
        // Puts the highest rank first, so the title shown belongs to the icon and colour taken
        // from m_mark. The sort is stable: among findings of equal rank the one that came first in
        // the shift stays first.
        std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
            return severityRank(a.severity) > severityRank(b.severity);
        });
        auto [findingRow, line] = keyedRow(u"my-shift-finding"_s, 4, this);
        const Icon icon = *m_mark == Severity::Violation ? Icon::Error
                          : *m_mark == Severity::Warning ? Icon::Warning
                                                         : Icon::Help;
        line->addWidget(iconLabel(icon, tokens.severityRing(*m_mark), 14, findingRow));
        QString title = findings.first().title;
        // Counts the findings behind the one shown: three in all give " (+2)". Info findings are
        // already left out of the number.
        if (findings.size() > 1)
            title += u" (+"_s + QString::number(findings.size() - 1) + u")"_s;
        auto *text = new ElidedTextLabel(title, findingRow);
        text->setObjectName(u"my-shift-finding-title"_s);
        text->setFont(styleFont(tokens.textStyle(TextRole::BodySmall), 12, QFont::DemiBold));
        setTextColor(text, tokens.severityText(*m_mark));
        line->addWidget(text, 1);
        texts->addWidget(findingRow);
    }
    // The texts take all spare width, which pushes the swap marker and the chevron to the right
    // edge.
    row->addLayout(texts, 1);
    if (options.hasOpenSwap) {
        auto *swap = iconLabel(Icon::SwapHoriz, c.accent, 18, this);
        swap->setObjectName(u"my-shift-swap-marker"_s);
        swap->setAccessibleName(u"offene Tauschanfrage"_s);
        row->addWidget(swap, 0, Qt::AlignVCenter);
    }
    row->addWidget(iconLabel(Icon::ChevronRight, c.muted, 20, this), 0, Qt::AlignVCenter);
    setAccessibleName(ShiftSquare::accessibleLabel(shift) + u", "_s + formatDateWithWeekday(shift.date));
    // The callback is moved into the connection and lives as long as the card. It may be empty,
    // and calling an empty std::function would throw, hence the check.
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// --- MyNextShiftCard

namespace {

// A section of the card's body: named, its own column without margins.
QVBoxLayout *namedColumn(QWidget *section, const QString &name, int spacing)
{
    section->setObjectName(name);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The band on top: "Nächster Dienst" or the running duty with the time it has left.
QWidget *nextShiftBand(const QString &caption, bool running, const std::optional<QDateTime> &end, const QDateTime &now,
                       QWidget *parent)
{
    const MyShiftsColors &c = myShiftColors();
    auto *band = new QWidget(parent);
    band->setObjectName(running ? u"my-next-shift-running"_s : u"my-next-shift-band"_s);
    // A plain QWidget paints no background of its own; the fill has to be switched on for the
    // Window colour set below to show.
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, running ? c.accent : c.nextBandFill);
    band->setPalette(bandPalette);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceS, DesignTokens::kSpaceML,
                                DesignTokens::kSpaceS);
    bandRow->setSpacing(DesignTokens::kSpaceS);
    const QColor bandText = running ? QColor(Qt::white) : c.nextBandText;
    auto *dot = new QLabel(u"●"_s, band);
    dot->setFont(styleFont(DesignTokens::of().textStyle(TextRole::LabelSmall), 9, QFont::Normal));
    QPalette dotPalette = dot->palette();
    dotPalette.setColor(QPalette::WindowText, running ? QColor(Qt::white) : c.nextDot);
    dot->setPalette(dotPalette);
    bandRow->addWidget(dot);
    auto *captionLabel = lookLabel(caption, 13, QFont::Bold, bandText, band);
    captionLabel->setObjectName(u"my-next-shift-caption"_s);
    bandRow->addWidget(captionLabel, 1);
    if (end) {
        // Whole minutes, rounded down: with 90 seconds left the band says 1 minute, and in the
        // last 59 seconds 0.
        const qint64 left = now.secsTo(*end) / 60;
        auto *leftLabel = lookLabel(u"noch "_s + formatMinutes(left, {.withUnit = true}), 13, QFont::DemiBold, bandText,
                                    band, true);
        leftLabel->setObjectName(u"my-next-shift-left"_s);
        bandRow->addWidget(leftLabel);
    }
    return band;
}

// The running duty's progress from its start to its end, with "jetzt" between.
QWidget *progressSection(const MyShiftDto &shift, double progress, const QDateTime &now, QWidget *parent)
{
    // Needs shift.start and shift.end to be set, as both are read for the times under the bar. The
    // caller builds this section for a running duty with a known start and end.
    const MyShiftsColors &c = myShiftColors();
    auto *section = new QWidget(parent);
    QVBoxLayout *sectionColumn = namedColumn(section, u"my-next-shift-progress"_s, DesignTokens::kSpaceXs);
    auto *bar = new QProgressBar(section);
    // A thousand steps move the bar more finely than percent would: a progress of 0.25 becomes
    // 250. The value has to lie between 0 and 1, since QProgressBar ignores one outside its range.
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(progress * 1000)));
    bar->setTextVisible(false);
    // The radius of 3 in the sheet below is half of this height and makes the ends round, so the
    // two belong together.
    bar->setFixedHeight(6);
    bar->setAccessibleName(u"Dienstfortschritt"_s);
    // Own sheet: the thicker progress bar in the card's colours.
    bar->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 3px; }"
                       " QProgressBar::chunk { background: %2; border-radius: 3px; }"_s.arg(c.progressTrack.name(),
                                                                                           c.progressBar.name()));
    sectionColumn->addWidget(bar);
    auto *times = new QHBoxLayout;
    auto *from = lookLabel(shift.start->toString(), 12, QFont::Normal, c.muted, section, true);
    auto *nowLabel = lookLabel(u"jetzt "_s + LocalTime(now.time().hour(), now.time().minute()).toString(), 12,
                               QFont::DemiBold, c.accent, section, true);
    nowLabel->setObjectName(u"my-next-shift-now"_s);
    auto *to = lookLabel(shift.end->toString(), 12, QFont::Normal, c.muted, section, true);
    times->addWidget(from);
    times->addStretch(1);
    // Stands between two equal stretches, so "jetzt" stays in the middle of the row and does not
    // follow the end of the bar.
    times->addWidget(nowLabel);
    times->addStretch(1);
    times->addWidget(to);
    sectionColumn->addLayout(times);
    return section;
}

// The colleagues on duty at the same time, as chips under a hairline.
QWidget *colleaguesSection(const MyShiftDto &shift, const QList<ColleagueDto> &alongside, QWidget *parent)
{
    const MyShiftsColors &c = myShiftColors();
    auto *section = new QWidget(parent);
    QVBoxLayout *sectionColumn = namedColumn(section, u"my-next-shift-colleagues"_s, DesignTokens::kSpaceS);
    sectionColumn->addWidget(divider(Qt::Horizontal, {.color = c.pastBorder}, section));
    sectionColumn->addWidget(lookLabel(u"Mit dir im Dienst"_s, 12, QFont::DemiBold, c.muted, section));
    // Chips that do not fit on one line wrap onto the next, with 6 pixels between them.
    auto *chips = new FlowLayout(6, 6);
    for (const ColleagueDto &colleague : alongside)
        chips->addWidget(new ColleagueChip(shift, colleague, section));
    sectionColumn->addLayout(chips);
    return section;
}

} // namespace

MyNextShiftCard::MyNextShiftCard(const MyShiftDto &shift, const QString &caption, const QDateTime &now,
                                 std::function<void()> onTap, QWidget *parent)
    : CardButton(parent), m_running(isRunningShift(shift, now))
{
    setObjectName(u"my-next-shift"_s);
    const MyShiftsColors &c = myShiftColors();
    setFrame(Qt::white, c.nextBorder, 2, 8);
    auto *column = new QVBoxLayout(this);
    // The band fills its whole rectangle and lies above the card's painted face; the margin holds
    // it off the edge, where the border is drawn.
    column->setContentsMargins(DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs,
                               DesignTokens::kSpaceXxs);
    column->setSpacing(0);

    const std::optional<QDateTime> start = shiftStartsAt(shift);
    const std::optional<QDateTime> end = shiftEndsAt(shift);
    // The end is handed over for a running duty alone. The band shows "noch …" whenever it gets an
    // end, so a coming duty would otherwise display the time until it is over.
    column->addWidget(nextShiftBand(caption, m_running, m_running ? end : std::nullopt, now, this));

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                                   DesignTokens::kSpaceML);
    bodyColumn->setSpacing(DesignTokens::kSpaceM);
    auto *main = new QHBoxLayout;
    main->setSpacing(DesignTokens::kSpaceML);
    // Neither today nor past is passed on, so the number stays in the ordinary ink colour here; a
    // weekend still colours the weekday.
    main->addWidget(dateColumn(shift.date, false, false, body), 0, Qt::AlignVCenter);
    // The given 20 replaces the size the square would work out for itself, 0.37 * 52 rounded to
    // 19.
    main->addWidget(new ShiftSquare(shift, 52, 20, body), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    const QString range = CustomTime::label(shift.start, shift.end);
    // The time range is the title, with the shift's name in its place when there is none. The
    // accessible name at the end makes the same choice, so what is heard matches what is seen.
    auto *title = lookLabel(range.isEmpty() ? shift.name : range, 20, QFont::Bold, c.ink, body, !range.isEmpty());
    title->setObjectName(u"my-next-shift-title"_s);
    texts->addWidget(title);
    QStringList sub;
    if (!shift.stationName.isEmpty())
        sub << shift.stationName;
    if (shift.workMinutes > 0)
        sub << formatMinutes(shift.workMinutes, {.withUnit = true});
    if (!sub.isEmpty()) {
        auto *subline = lookLabel(sub.join(u" · "_s), 13, QFont::Normal, c.muted, body, true);
        subline->setWordWrap(true);
        // Leaves room for two wrapped lines and 2 spare pixels; a longer text is cut off there.
        // The line height is read from the font lookLabel has already set.
        subline->setMaximumHeight(subline->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(subline);
    }
    main->addLayout(texts, 1);
    bodyColumn->addLayout(main);

    if (m_running && start && end) {
        // Both spans are in whole minutes. From 06:00 to 14:00 the total is 480; at 08:00 120 are
        // done, which gives 0.25. A span under one minute has a total of 0, and the check below
        // then gives 0.0 in place of a division by zero.
        const qint64 total = start->secsTo(*end) / 60;
        const qint64 done = start->secsTo(now) / 60;
        m_progress = total > 0 ? double(done) / double(total) : 0.0;
        bodyColumn->addWidget(progressSection(shift, *m_progress, now, body));
    }

    // Does not depend on m_running, so the colleagues are listed for a coming duty as well.
    // Without any the section is left out, hairline and heading included.
    if (const QList<ColleagueDto> alongside = workingAlongside(shift); !alongside.isEmpty()) {
        bodyColumn->addWidget(colleaguesSection(shift, alongside, body));
    }
    column->addWidget(body);
    setAccessibleName(caption + u", "_s + (range.isEmpty() ? shift.name : range));
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}
