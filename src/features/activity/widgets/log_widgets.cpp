/*
 * Turns a PlanChange into a painted summary line and supplies the pills, badges, tiles and chips
 * around it. logChangeLineItems() picks chips and styled text by status and kind.
 * LogLineLayout::of() cuts them into tokens, wraps these to a width and stores positioned pieces,
 * which LogLineLayout::paint() later draws without wrapping again. The data structs measure and
 * paint on a given QPainter, and the widgets near the end are thin shells over them. Measuring and
 * painting must use the same fonts, or the stored rectangles no longer fit the text.
 */
#include "features/activity/widgets/log_widgets.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kItemGap = 4;   // between a chip and the text beside it
constexpr qreal kRowGap = 3;    // between wrapped rows

const LogColors &colors()
{
    return DesignTokens::of().log();
}

QFont bodyFont(qreal size, int weight)
{
    return logFont(size, weight);
}

// The three styles of a summary line, made once per line at its size.
struct LineStyles {
    QFont normal;
    QFont struck;
    QColor normalColor;
    QColor struckColor;
    QColor mutedColor;

    // Members initialise in declaration order, so struck can copy normal only because normal is
    // declared before it.
    explicit LineStyles(qreal fontSize)
        : normal(bodyFont(fontSize, QFont::Normal)), struck(normal), normalColor(colors().lineText),
          struckColor(colors().lineStruck), mutedColor(colors().lineMuted)
    {
        struck.setStrikeOut(true);
    }

    // Muted text differs from normal text in colour alone; only struck text has a font of its own.
    [[nodiscard]] const QFont &font(LogSpanStyle style) const { return style == LogSpanStyle::Struck ? struck : normal; }
    [[nodiscard]] QColor color(LogSpanStyle style) const
    {
        switch (style) {
        case LogSpanStyle::Struck:
            return struckColor;
        case LogSpanStyle::Muted:
            return mutedColor;
        case LogSpanStyle::Normal:
            break;
        }
        return normalColor;
    }
};

// An empty code counts as no code. After a true result both the value and its code may be
// dereferenced.
bool hasCode(const std::optional<PlanCellValue> &value)
{
    return value && value->code && !value->code->isEmpty();
}

// Gives an empty string for a missing value as well as for one without a code, so two values
// without codes compare as equal.
QString codeOf(const std::optional<PlanCellValue> &value)
{
    return hasCode(value) ? *value->code : QString();
}

// Needs both ends; a value with only a start or only an end counts as untimed. Callers dereference
// start and end on the strength of this.
bool timed(const std::optional<PlanCellValue> &value)
{
    return value && value->start && value->end;
}

// The number of days is added from two days on; a single day shows the bare range.
QString rangeText(const QDate &from, const std::optional<QDate> &to, qint64 days)
{
    QString text = logRange(from, to);
    if (days >= 2)
        text += QStringLiteral(" · ") + logDays(days);
    return text;
}

class LineBuilder {
public:
    // Adds the chip and its text as two items, so the layout can put a gap between them or wrap
    // the text below the chip. Without spans there is no text item.
    void add(const std::optional<PlanCellValue> &value, bool struck = false, QList<LogLineSpan> spans = {})
    {
        m_items.push_back(LogLineItem{LogCellChipData{value, struck, ShiftChipSize::Small}, {}});
        if (!spans.isEmpty())
            m_items.push_back(LogLineItem{std::nullopt, std::move(spans)});
    }
    void muted(const QString &text) { m_items.push_back(LogLineItem{std::nullopt, {{text, LogSpanStyle::Muted}}}); }
    void chip(const std::optional<PlanCellValue> &value) { add(value); }
    // Moves the items out, so the builder is spent afterwards; call it last.
    [[nodiscard]] QList<LogLineItem> take() { return std::move(m_items); }

private:
    QList<LogLineItem> m_items;
};

// The times of a value as one span; none for an own time, whose chip shows them.
QList<LogLineSpan> times(const std::optional<PlanCellValue> &value, bool struck = false)
{
    // A missing value passes this test and goes on to logTimes(); only a present value without a
    // code stops here.
    if (value && !hasCode(value))
        return {};
    const QString text = logTimes(value);
    if (text.isEmpty())
        return {};
    return {{text, struck ? LogSpanStyle::Struck : LogSpanStyle::Normal}};
}

// Takes the spans by value and returns the extended list. When times() gave nothing, the result is
// the added span alone; its leading blank then separates it from the chip instead of from the
// times.
QList<LogLineSpan> operator+(QList<LogLineSpan> spans, const LogLineSpan &span)
{
    spans.push_back(span);
    return spans;
}

LogLineSpan mutedSpan(const QString &text)
{
    return {text, LogSpanStyle::Muted};
}

// An invalid border colour, such as a default QColor(), means no outline.
void paintRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &fill, const QColor &border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (border.isValid())
        painter.setPen(QPen(border, 1));
    else
        painter.setPen(Qt::NoPen);
    // A one-pixel pen straddles the path, so the half-pixel inset keeps the outline inside the
    // box: a box from 0 to 42 is drawn from 0.5 to 41.5 and its stroke covers 0 to 42.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

QFont chipTextFont(ShiftChipSize size)
{
    return bodyFont(shiftChipSizeMetrics(size).fontSize, QFont::DemiBold);
}

} // namespace

// Takes family and other traits from the numeric variant of the BodySmall style and overrides only
// size and weight.
QFont logFont(qreal pixelSize, int weight)
{
    return styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodySmall)), pixelSize, weight);
}

QLabel *logLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // With the default format QLabel guesses whether a text is rich text; plain text shows names
    // and notes with angle brackets as they were typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(logFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

void paintElidedLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    // Measures with the same font that draws below; with another one the ellipsis could end up
    // outside the rect or cut the text too early.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

// Deleted and Rejected share one set of colours. Neutral leaves the switch and takes the final
// return.
LogToneColors logToneColors(LogTone tone)
{
    const LogColors &c = colors();
    switch (tone) {
    case LogTone::More:
        return {c.moreFill, c.moreBorder, c.moreText};
    case LogTone::Shortened:
        return {c.shortenedFill, c.shortenedBorder, c.shortenedText};
    case LogTone::Deleted:
    case LogTone::Rejected:
        return {c.deletedFill, c.deletedBorder, c.deletedText};
    case LogTone::TimeOff:
        return {c.timeOffFill, c.timeOffBorder, c.timeOffText};
    case LogTone::Vacation:
        return {c.vacationFill, c.vacationBorder, c.vacationText};
    case LogTone::Sick:
        return {c.sickFill, c.sickBorder, c.sickText};
    case LogTone::Neutral:
        break;
    }
    return {c.neutralFill, c.neutralBorder, c.neutralText};
}

// Groups the kinds into fewer colours than there are kinds. Revoked time off and unknown kinds
// leave the switch and get the quiet colour.
QColor logKindColor(PlanChangeKind kind)
{
    const LogColors &c = colors();
    switch (kind) {
    case PlanChangeKind::Entered:
    case PlanChangeKind::Changed:
    case PlanChangeKind::Cover:
        return c.kindEntered;
    case PlanChangeKind::Extended:
    case PlanChangeKind::SickEnded:
    case PlanChangeKind::PlanReleased:
        return c.kindExtended;
    case PlanChangeKind::Shortened:
        return c.kindShortened;
    case PlanChangeKind::Deleted:
    case PlanChangeKind::Sick:
        return c.kindDeleted;
    case PlanChangeKind::Swapped:
        return c.kindSwapped;
    case PlanChangeKind::TimeOff:
        return c.kindTimeOff;
    case PlanChangeKind::Vacation:
        return c.kindVacation;
    case PlanChangeKind::TimeOffRevoked:
    case PlanChangeKind::Unknown:
        break;
    }
    return c.kindQuiet;
}

// Gives each kind its own icon, so kinds that share a colour in logKindColor(), such as Deleted
// and Sick, can still be told apart.
Icon logKindIcon(PlanChangeKind kind)
{
    switch (kind) {
    case PlanChangeKind::Entered:
        return Icon::Add;
    case PlanChangeKind::Extended:
        return Icon::ArrowForward;
    case PlanChangeKind::Shortened:
        return Icon::ArrowBack;
    case PlanChangeKind::Deleted:
        return Icon::Delete;
    case PlanChangeKind::Changed:
        return Icon::Edit;
    case PlanChangeKind::Swapped:
        return Icon::SwapHoriz;
    case PlanChangeKind::TimeOff:
        return Icon::Nightlight;
    case PlanChangeKind::Vacation:
        return Icon::WbSunny;
    case PlanChangeKind::TimeOffRevoked:
        return Icon::Undo;
    case PlanChangeKind::Sick:
        return Icon::Sick;
    case PlanChangeKind::Cover:
        return Icon::VolunteerActivism;
    case PlanChangeKind::SickEnded:
        return Icon::Healing;
    case PlanChangeKind::PlanReleased:
        return Icon::Flag;
    case PlanChangeKind::Unknown:
        break;
    }
    return Icon::EditCalendar;
}

// --- pill, badge, tile, tag ----------------------------------------------------

PillData logPillData(const QString &text, LogTone tone, qreal fontSize)
{
    const LogToneColors colors = logToneColors(tone);
    return {.text = text,
            .tone = {.fill = colors.fill, .text = colors.text, .border = colors.border},
            .style = PillStyle::Chip,
            .metrics = PillMetrics{.role = TextRole::BodySmall, .fontSize = fontSize, .weight = QFont::Bold,
                                   .padX = 8, .padY = 2}};
}

void paintTintedIconCircle(QPainter &painter, const QRectF &circle, Icon icon, const QColor &color, qreal iconShare)
{
    QColor tint = color;
    // The circle is the icon's own colour at 14 % opacity, so whatever lies beneath shines through
    // and one colour argument serves both.
    tint.setAlphaF(0.14);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(circle);
    painter.restore();
    // Rounded to whole pixels: a circle 22 wide with a share of 0.68 gives 14.96, hence an icon of
    // 15. The painter is already restored, so the circle's brush and missing pen don't reach
    // paintIcon().
    const qreal size = std::round(circle.width() * iconShare);
    paintIcon(painter, QRectF(circle.center().x() - size / 2, circle.center().y() - size / 2, size, size), icon, color);
}

void LogKindBadgeData::paint(QPainter &painter, const QRectF &box) const
{
    // The circle keeps its diameter and sits in the middle of the box, however large the box is.
    const QRectF circle(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter);
    paintTintedIconCircle(painter, circle, logKindIcon(kind), logKindColor(kind), 0.68);
}

QString LogDateTileData::weekdayText() const
{
    return weekdayShortName(date.dayOfWeek()).toUpper();
}

QString LogDateTileData::dayText() const
{
    return QString::number(date.day());
}

bool LogDateTileData::weekend() const
{
    // QDate counts from Monday as 1 to Sunday as 7, so 6 and 7 are the weekend. An invalid date
    // gives 0 and counts as a weekday.
    return date.dayOfWeek() >= 6;
}

QColor LogDateTileData::weekdayColor() const
{
    return weekend() ? colors().dateTileWeekend : colors().dateTileWeekday;
}

QSizeF LogDateTileData::measure() const
{
    return {42, 46};
}

void LogDateTileData::paint(QPainter &painter, const QRectF &box) const
{
    const QSizeF size = measure();
    // Unlike the badge, the tile is anchored at the top left of the box and is not centred in it.
    const QRectF tile(box.left(), box.top(), size.width(), size.height());
    paintRoundedBox(painter, tile, DesignTokens::kRadius, colors().dateTileFill, QColor());
    // The height of 46 is split into 5 above, 13 for the weekday, 24 for the day number and 4
    // below: the weekday spans 5 to 18, the number 18 to 42.
    const QRectF top(tile.left(), tile.top() + 5, tile.width(), 13);
    const QRectF bottom(tile.left(), top.bottom(), tile.width(), tile.bottom() - top.bottom() - 4);
    drawCentredLine(painter, top, weekdayText(), bodyFont(10, QFont::Bold), weekdayColor());
    drawCentredLine(painter, bottom, dayText(), bodyFont(19, QFont::Bold), colors().dateTileDay);
}

PillData logAfterReleaseTagData()
{
    const LogToneColors colors = logToneColors(LogTone::Shortened);
    return {.text = QStringLiteral("nach Freigabe"),
            .tone = {.fill = colors.fill, .text = colors.text, .border = colors.border},
            .style = PillStyle::Badge,
            .metrics = PillMetrics{.role = TextRole::BodySmall, .fontSize = 11, .weight = QFont::DemiBold,
                                   .padX = 6, .padY = 1, .radius = DesignTokens::kRadiusSmall}};
}

// --- cell chip ------------------------------------------------------------------

LogCellChipData::Form LogCellChipData::form() const
{
    // Tested before the code, so a value that logIsFreeDash() accepts becomes free text whether or
    // not it has a code.
    if (logIsFreeDash(value))
        return Form::FreeText;
    return hasCode(value) ? Form::Shift : Form::OwnTime;
}

QString LogCellChipData::text() const
{
    switch (form()) {
    case Form::FreeText:
        return QStringLiteral("frei");
    case Form::OwnTime:
        // The plus of an additional entry is part of the text here, so measure() makes room for
        // it. A shift chip gets the flag through shiftChipOf() instead.
        return CustomTime::entryName(value->start, value->end) + (value->additional ? QStringLiteral("+") : QString());
    case Form::Shift:
        break;
    }
    // Only Shift gets here, and form() returns that only after hasCode() found a code, so the
    // dereference holds.
    return *value->code;
}

namespace {

// Call it only when form() is Shift: it dereferences both the value and its code.
ShiftChipData shiftChipOf(const LogCellChipData &chip)
{
    ShiftChipData data = ShiftChipData::hex(*chip.value->code, chip.value->color, chip.size,
                                            {.free = chip.value->category == ShiftCategory::Free});
    data.additional = chip.value->additional;
    data.strikethrough = chip.struck;
    return data;
}

} // namespace

QSizeF LogCellChipData::measure() const
{
    if (form() == Form::Shift)
        return shiftChipOf(*this).measure();
    // The other two forms are measured by hand with the shift chip's font size and padding.
    const ShiftChipSizeMetrics metrics = shiftChipSizeMetrics(size);
    const QFontMetricsF fm(chipTextFont(size));
    const qreal height = std::ceil(fm.height() + metrics.padding.top() + metrics.padding.bottom());
    // Free text has no box and so no side padding, but it keeps the vertical padding in its
    // height.
    if (form() == Form::FreeText)
        return {std::ceil(fm.horizontalAdvance(text())), height};
    return {std::ceil(fm.horizontalAdvance(text()) + metrics.padding.left() + metrics.padding.right()), height};
}

void LogCellChipData::paint(QPainter &painter, const QRectF &box) const
{
    if (form() == Form::Shift) {
        shiftChipOf(*this).paint(painter, box);
        return;
    }
    // This local hides the member called size, which is why the font below needs this->size.
    const QSizeF size = measure();
    const QRectF rect(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                      size.height());
    const QFont font = chipTextFont(this->size);
    if (form() == Form::FreeText) {
        // Free text has the struck colour in either case; the flag is passed on separately for the
        // line through it.
        drawCentredLine(painter, rect, text(), font, colors().lineStruck, struck);
        return;
    }
    const bool night = value->category == ShiftCategory::Night;
    paintRoundedBox(painter, rect, DesignTokens::kRadiusSmall, colors().ownTimeFill, QColor());
    drawCentredLine(painter, rect, text(), font, night ? colors().ownTimeNightText : colors().ownTimeText, struck);
}

// --- summary line ---------------------------------------------------------------

QList<LogLineSpan> logTimeSpans(const std::optional<PlanCellValue> &before, const std::optional<PlanCellValue> &after,
                                LogSpanStyle normal, LogSpanStyle struck)
{
    // Without both new times there is nothing to compare, even if the old value had times.
    if (!timed(after))
        return {};
    const bool both = timed(before);
    QList<LogLineSpan> spans;
    // Each old time is struck in front of the new one only where the two differ. From 06:00–14:00
    // to 06:00–15:30 the text reads "06:00–14:00 15:30" with 14:00 struck. The separate blank
    // gives the layout a place to wrap.
    if (both && *before->start != *after->start)
        spans << LogLineSpan{before->start->toString(), struck} << LogLineSpan{QStringLiteral(" "), normal};
    spans << LogLineSpan{after->start->toString(), normal} << LogLineSpan{QStringLiteral("–"), normal};
    if (both && *before->end != *after->end)
        spans << LogLineSpan{before->end->toString(), struck} << LogLineSpan{QStringLiteral(" "), normal};
    spans << LogLineSpan{after->end->toString(), normal};
    return spans;
}

QList<LogLineItem> logChangeLineItems(const PlanChange &change)
{
    LineBuilder line;
    const auto &before = change.before;
    const auto &after = change.after;
    const PlanChangeKind kind = change.kind;
    // Tested before the kind, so a rejected change of whatever kind shows its old value unstruck,
    // followed by the swap partner or, failing that, the range of the time off.
    if (change.status == PlanChangeStatus::Rejected) {
        line.add(before, false, times(before));
        if (change.swap && change.swap->counterpart)
            line.muted(QStringLiteral("mit ") + logShortName(change.swap->counterpart->displayName));
        else if (change.timeOff && change.timeOff->from)
            line.muted(rangeText(*change.timeOff->from, change.timeOff->to, change.timeOff->days));
        return line.take();
    }
    // A change of the plan's status holds no cell values: "frei → frei" would say nothing.
    if (kind == PlanChangeKind::PlanReleased)
        return {};
    // Two own times both have an empty code here, so moving one own time to another also counts as
    // the same code. A change of code doesn't, and is handled by the default case below.
    const bool sameCodeTimed = timed(before) && timed(after) && codeOf(before) == codeOf(after);
    if ((kind == PlanChangeKind::Extended || kind == PlanChangeKind::Shortened || kind == PlanChangeKind::Changed)
        && sameCodeTimed) {
        // The chip of an own time already shows the new times, so only the old ones follow,
        // struck. A coded shift shows its code in the chip and needs old and new times in the
        // text.
        if (!hasCode(after))
            line.add(after, false, {{logTimes(before), LogSpanStyle::Struck}});
        else
            line.add(after, false, logTimeSpans(before, after, LogSpanStyle::Normal, LogSpanStyle::Struck));
        return line.take();
    }
    switch (kind) {
    case PlanChangeKind::Entered:
    case PlanChangeKind::Cover:
        line.add(after, false, times(after) + mutedSpan(QStringLiteral(" statt ") + logValueCode(before)));
        break;
    case PlanChangeKind::Deleted:
        line.add(before, true, times(before, true) + mutedSpan(QStringLiteral(" jetzt ") + logValueCode(after)));
        break;
    case PlanChangeKind::Swapped:
        // Both chips go without times, which keeps the pair and the arrow between them short.
        line.chip(before);
        line.muted(QStringLiteral("⇄"));
        line.chip(after);
        if (change.swap && change.swap->otherDate)
            line.muted(QStringLiteral("Gegentag ") + logDay(*change.swap->otherDate));
        else
            line.muted(QStringLiteral("am selben Tag"));
        break;
    case PlanChangeKind::TimeOff: {
        const auto &timeOff = change.timeOff;
        // An early end keeps the shift unstruck, as part of it remains. If its new end is missing
        // it falls to the branches below: a whole day when there are no details, fewer than two
        // days or no first day, otherwise the range with its number of days.
        if (timeOff && timeOff->kind == TimeOffKind::EarlyEnd && timeOff->newEnd)
            line.add(before, false,
                     times(before) + mutedSpan(QStringLiteral(" früher gehen ab ") + timeOff->newEnd->toString()));
        else if (!timeOff || timeOff->days < 2 || !timeOff->from)
            line.add(before, true, times(before, true) + mutedSpan(QStringLiteral(" ganzer Tag frei")));
        else
            line.add(before, true, {mutedSpan(rangeText(*timeOff->from, timeOff->to, timeOff->days))});
        break;
    }
    case PlanChangeKind::Vacation: {
        const auto &timeOff = change.timeOff;
        // Without details the change's own date stands in, with no end and one day, so rangeText()
        // adds no count.
        const QDate from = timeOff && timeOff->from ? *timeOff->from : change.date;
        line.add(after, false,
                 {{rangeText(from, timeOff ? timeOff->to : std::nullopt, timeOff ? timeOff->days : 1),
                   LogSpanStyle::Normal}});
        break;
    }
    case PlanChangeKind::Sick: {
        const auto &sick = change.sick;
        // Same fallbacks as for vacation, but the chip shows the value before the change, not the
        // one after it.
        const QDate from = sick && sick->from ? *sick->from : change.date;
        line.add(before, false,
                 {{rangeText(from, sick ? sick->to : std::nullopt, sick ? sick->days : 1), LogSpanStyle::Normal}});
        break;
    }
    case PlanChangeKind::TimeOffRevoked:
        line.add(after, false, times(after) + mutedSpan(QStringLiteral(" wieder wie vorher")));
        break;
    default:
        // Reached by Extended, Shortened and Changed when the code differs or times are missing,
        // and by SickEnded and Unknown. It shows the old value struck, an arrow and the new value.
        line.add(before, true, times(before, true));
        line.muted(QStringLiteral("→"));
        line.add(after, false, times(after));
        break;
    }
    return line.take();
}

namespace {

// A piece before layout: a chip, or one word with the blank before it.
struct Token {
    std::optional<LogCellChipData> chip;
    // One word can hold several fragments, since its style may change without a blank in between.
    // Empty for a chip.
    QList<LogLineSpan> fragments;
    bool blankBefore = false; // a blank of the text, dropped at the start of a row
    bool itemStart = false;   // the first token of an item: a gap before it
};

// Splits text at whitespace, across span borders, while a chip stays a single token. Runs of
// blanks shrink to one flag on the next word, and blanks at the end of an item vanish.
QList<Token> tokensOf(const QList<LogLineItem> &items)
{
    QList<Token> tokens;
    for (const LogLineItem &item : items) {
        if (item.chip) {
            tokens.push_back(Token{item.chip, {}, false, true});
            continue;
        }
        Token current;
        bool pendingBlank = false;
        bool first = true;
        for (const LogLineSpan &span : item.spans) {
            for (const QChar ch : span.text) {
                if (ch.isSpace()) {
                    if (!current.fragments.isEmpty()) {
                        tokens.push_back(current);
                        current = Token{};
                    }
                    pendingBlank = true;
                    continue;
                }
                if (current.fragments.isEmpty()) {
                    // The first word of an item can carry both flags when its text starts with a
                    // blank; the layout then uses the blank's width, not the item gap.
                    current.blankBefore = pendingBlank;
                    current.itemStart = first;
                    first = false;
                    pendingBlank = false;
                }
                // A new fragment starts only when the style changes. In "06:00–14:00" with 14:00
                // struck, the word becomes "06:00–" in normal style and "14:00" in struck style.
                if (current.fragments.isEmpty() || current.fragments.constLast().style != span.style)
                    current.fragments.push_back({QString(), span.style});
                current.fragments.last().text += ch;
            }
        }
        // The last word has no blank after it to push it, so it is added here.
        if (!current.fragments.isEmpty())
            tokens.push_back(current);
    }
    return tokens;
}

qreal tokenWidth(const Token &token, const LineStyles &styles)
{
    if (token.chip)
        return token.chip->measure().width();
    qreal width = 0;
    for (const LogLineSpan &fragment : token.fragments)
        width += QFontMetricsF(styles.font(fragment.style)).horizontalAdvance(fragment.text);
    // Rounded up once for the whole word, so a word of several fragments doesn't gain a pixel for
    // each.
    return std::ceil(width);
}

// The taller of text and small chip is the height of each row, with or without a chip in it. The
// sample value serves only to measure that chip.
qreal rowHeight(const LineStyles &styles)
{
    const qreal text = std::ceil(QFontMetricsF(styles.normal).height());
    PlanCellValue sample;
    sample.code = QStringLiteral("F");
    const qreal chip = LogCellChipData{sample, false, ShiftChipSize::Small}.measure().height();
    return std::max(text, chip);
}

} // namespace

LogLineLayout LogLineLayout::of(const QList<LogLineItem> &items, qreal fontSize, qreal width)
{
    const LineStyles styles(fontSize);
    const qreal blank = QFontMetricsF(styles.normal).horizontalAdvance(u' ');
    const qreal row = rowHeight(styles);
    LogLineLayout layout;
    layout.fontSize = fontSize;
    qreal x = 0;
    qreal y = 0;
    qreal widest = 0;
    bool any = false;
    for (const Token &token : tokensOf(items)) {
        const qreal w = tokenWidth(token, styles);
        // The first token has no gap; after it a blank in the text takes precedence over the gap
        // between items.
        const qreal gap = !any ? 0 : token.blankBefore ? blank : token.itemStart ? kItemGap : 0;
        // With a width of 100 and x at 60, a gap of 4 and a token of 40 need 104, so the token
        // moves to the next row and loses its gap; a token of 36 ends exactly at 100 and stays.
        // The test for x > 0 leaves a token wider than the line on its row, where it overflows,
        // instead of adding an empty row above it.
        if (any && x > 0 && x + gap + w > width) {
            x = 0;
            y += row + kRowGap;
        } else {
            x += gap;
        }
        const qreal h = token.chip ? token.chip->measure().height() : std::ceil(QFontMetricsF(styles.normal).height());
        // Lower pieces are centred in the row, so words line up with the middle of the chips.
        layout.pieces.push_back(Piece{QRectF(x, y + (row - h) / 2, w, h), token.chip, token.fragments});
        x += w;
        widest = std::max(widest, x);
        any = true;
    }
    // Without tokens the size is 0 by 0, so the line of a released plan takes no height. The width
    // can exceed the one asked for when a single token is too wide.
    layout.size = QSizeF(widest, any ? y + row : 0);
    return layout;
}

// Lays the items out at a width so large that nothing wraps in practice; the widest row is then
// the whole line.
qreal LogLineLayout::naturalWidth(const QList<LogLineItem> &items, qreal fontSize)
{
    return of(items, fontSize, 1e9).size.width();
}

void LogLineLayout::paint(QPainter &painter, const QPointF &origin) const
{
    // Built from the font size stored by of(), so the text matches the measured rectangles.
    const LineStyles styles(fontSize);
    for (const Piece &piece : pieces) {
        const QRectF rect = piece.rect.translated(origin);
        if (piece.chip) {
            piece.chip->paint(painter, rect);
            continue;
        }
        qreal x = rect.left();
        painter.save();
        for (const LogLineSpan &fragment : piece.fragments) {
            const QFont &font = styles.font(fragment.style);
            painter.setFont(font);
            painter.setPen(styles.color(fragment.style));
            const qreal w = QFontMetricsF(font).horizontalAdvance(fragment.text);
            // The extra pixel and TextDontClip keep glyph edges from being cut off. The next
            // fragment still starts after w, without that pixel, so the word keeps its measured
            // width.
            painter.drawText(QRectF(x, rect.top(), w + 1, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, fragment.text);
            x += w;
        }
        painter.restore();
    }
}

// --- widgets --------------------------------------------------------------------

namespace {

// Rounds up, since rounding down could cut off the last fraction of the painted content.
QSize ceilSize(const QSizeF &size)
{
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

} // namespace

LogKindBadge::LogKindBadge(PlanChangeKind kind, QWidget *parent) : QWidget(parent), m_data{kind}
{
    // The fixed policy holds the badge at sizeHint() in a layout, so it isn't stretched.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogKindBadge::sizeHint() const
{
    return ceilSize(m_data.measure());
}

void LogKindBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, rect());
}

LogDateTile::LogDateTile(const QDate &date, QWidget *parent) : QWidget(parent), m_data{date}
{
    // The tile is painted and holds no text that assistive tools could read, so the date is given
    // as its accessible name.
    setAccessibleName(logDay(date));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogDateTile::sizeHint() const
{
    return ceilSize(m_data.measure());
}

void LogDateTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, rect());
}

LogSectionLabel::LogSectionLabel(const QString &text, QWidget *parent) : QLabel(text.toUpper(), parent)
{
    setTextFormat(Qt::PlainText);
    setFont(bodyFont(11, QFont::Bold));
    // Within its own initialiser the name palette already means the new local, so the method has
    // to be called through this.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::of().textSecondary());
    setPalette(palette);
}

LogCellChip::LogCellChip(const std::optional<PlanCellValue> &value, bool struck, ShiftChipSize size, QWidget *parent)
    : QWidget(parent), m_data{value, struck, size}
{
    setAccessibleName(m_data.text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogCellChip::sizeHint() const
{
    return ceilSize(m_data.measure());
}

void LogCellChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, rect());
}

LogChangeLine::LogChangeLine(const PlanChange &change, qreal fontSize, QWidget *parent)
    : QWidget(parent), m_items(logChangeLineItems(change)), m_fontSize(fontSize)
{
    // Layouts ask for heightForWidth() only if the size policy has this flag; without it wrapped
    // rows would get no extra height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // An unwrapped layout for the time before the first resizeEvent(), which replaces it. The
    // items are taken from the change once and don't follow later edits.
    m_layout = LogLineLayout::of(m_items, m_fontSize, 1e9);
}

int LogChangeLine::heightForWidth(int width) const
{
    // Computes a layout of its own and leaves m_layout alone, because a parent layout may ask
    // about widths that the widget never gets.
    return int(std::ceil(LogLineLayout::of(m_items, m_fontSize, width).size.height()));
}

QSize LogChangeLine::sizeHint() const
{
    // Rounded up before the height is asked for, so the line fits in one row at its preferred
    // width.
    const qreal natural = LogLineLayout::naturalWidth(m_items, m_fontSize);
    return {int(std::ceil(natural)), heightForWidth(int(std::ceil(natural)))};
}

QSize LogChangeLine::minimumSizeHint() const
{
    // The zero width lets a layout make the line narrower than its text, which then wraps. The
    // height is that of the current width, taken as at least 1.
    return {0, heightForWidth(std::max(1, width()))};
}

void LogChangeLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wraps again for the new width, so paintEvent() only has to draw the stored pieces.
    m_layout = LogLineLayout::of(m_items, m_fontSize, event->size().width());
}

void LogChangeLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_layout.paint(painter, QPointF(0, 0));
}

LogRowButton::LogRowButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Qt repaints a widget with this attribute when the pointer enters or leaves it, so a subclass
    // can paint a hover state.
    setAttribute(Qt::WA_Hover);
}

void LogRowButton::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton handles the space bar itself; Return and Enter are added here.
    // animateClick() shows the button pressed for a moment and then emits clicked(). Accepting the
    // event keeps the key from reaching the parent, such as a dialog with a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
