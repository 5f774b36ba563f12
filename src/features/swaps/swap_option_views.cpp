/*
 * Builds the widgets that present swap options, along with the rule tag and its colours.
 * Constructors take the option, duty or finding values, derive the texts and lay out labels and
 * chips made by the view helpers; there are no setters, so changed data needs a new widget.
 * Findings run through worstSwapFinding and tagColors into swapRuleTag, and the option card picks
 * the worst one again for its note. The two tappable widgets call viewTapTarget first and
 * viewPassClicks last, and paint through viewFrame.
 */
#include "features/swaps/swap_option_views.h"

#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/custom_time.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/shift_chips.h"
#include "features/swaps/swap_display_rules.h"
#include "features/swaps/swap_displays.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kCapsSize = 11;
constexpr qreal kTagSize = 12;
constexpr int kTagPaddingX = 6;
constexpr int kTagPaddingY = 2;

// Keeps the BodyMedium face and overrides size and weight. QFont takes whole pixels, so the size
// is rounded, and held at 1 or more because setPixelSize rejects zero and below.
QFont viewFont(const QFont &base, qreal pixelSize, int weight)
{
    QFont font = DesignTokens::of().textStyle(TextRole::BodyMedium).font(base);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void viewColor(QWidget *label, const QColor &color)
{
    setTextColor(label, color);
}

QLabel *viewLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent,
                   bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    // QLabel's default format would render a name or reason that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(viewFont(label->font(), pixelSize, weight));
    viewColor(label, color);
    return label;
}

ElidedTextLabel *viewElided(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new ElidedTextLabel(QString(), parent);
    label->setFont(viewFont(label->font(), pixelSize, weight));
    label->setFullText(text);
    viewColor(label, color);
    return label;
}

// The times of a typed duty; an own time's chip already shows its own.
QString viewTimes(const std::optional<SwapShiftDto> &duty)
{
    if (!duty || duty->custom)
        return {};
    return CustomTime::label(duty->startTime, duty->endTime);
}

// Opens its own painter, so call it from a paintEvent that has none active on the widget. The face
// comes first, then the hover overlay, then the focus ring on top.
void viewFrame(QWidget *widget, const QColor &fill, const QColor &border, qreal borderWidth, bool interactive)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the border to keep the stroke
    // inside the widget: a 1.5 px border insets each side by 0.75.
    const qreal half = borderWidth / 2;
    const QRectF box = QRectF(widget->rect()).adjusted(half, half, -half, -half);
    const qreal radius = DesignTokens::kRadius + 2;
    // Zero must become NoPen, since a QPen of width 0 is cosmetic and still draws a one-pixel
    // line. An invalid fill leaves the background visible.
    painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, radius, radius);
    if (!interactive)
        return;
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    // isDown() covers a press from the keyboard, when the mouse may be elsewhere.
    if (widget->underMouse() || (button && button->isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::of().hoverOverlay());
        painter.drawRoundedRect(box, radius, radius);
    }
    paintFocusRing(painter, *widget, radius);
}

// The face of a tap target is painted by its owner; the theme's button box would impose its own height.
void viewTapTarget(ContentButton *button, std::function<void()> onTap)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    setThemeVariant(button, ThemeVariant::BareButton);
    // Wrapping lines inside make the height follow the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    // An empty onTap stays unconnected, because calling an empty std::function throws. The button
    // is also the connection's context, so the stored callback goes away with it; whatever the
    // callback captures by reference must live as long.
    if (onTap)
        QObject::connect(button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
}

QHBoxLayout *viewRow(QWidget *parent, int spacing)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Children of a painted button draw themselves but leave the mouse to the button.
void viewPassClicks(QWidget *root)
{
    // Searches the whole subtree but finds just the widgets that exist now, so it has to run after
    // the last child is added.
    for (QWidget *child : root->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

std::optional<Finding> worstSwapFinding(const QList<Finding> &findings)
{
    const Finding *worst = nullptr;
    for (const Finding &finding : findings) {
        // The strict comparison lets the first of equals win: ranks 1, 3, 3 give the second
        // finding. The pointer refers into the caller's list, and the finding is copied on return.
        if (!worst || severityRank(finding.severity) > severityRank(worst->severity))
            worst = &finding;
    }
    return worst ? std::optional<Finding>(*worst) : std::nullopt;
}

SwapTagColors tagColors(std::optional<Severity> severity)
{
    const SwapColors &c = swapColors();
    if (!severity)
        return {c.tagCleanFill, c.tagCleanText};
    switch (*severity) {
    case Severity::Violation:
        return {c.tagViolationFill, c.tagViolationText};
    case Severity::Warning:
        return {c.tagWarningFill, c.tagWarningText};
    case Severity::Unclear:
    // Both leave the switch for the calm colours below, which differ from the clean ones for no
    // finding. Without a default label, compilers that check enum switches can point out a new
    // severity.
    case Severity::Info:
        break;
    }
    return {c.tagCalmFill, c.tagCalmText};
}

QString swapWeekdayShort(const QDate &date)
{
    static const QStringList names{u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s, u"So"_s};
    // QDate counts Monday as 1 and Sunday as 7, with 0 for an invalid date: Wednesday is 3 and
    // reads names[2], "Mi", while 0 gives an empty string instead of index -1.
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? names[day - 1] : QString();
}

// The capitals are made here, so text() returns the upper-cased string. Without a colour,
// swapColors().capsLabel is read once, at construction.
SwapCapsLabel::SwapCapsLabel(const QString &text, std::optional<QColor> color, std::optional<int> width,
                             QWidget *parent)
    : QWidget(parent), m_text(text.toUpper()), m_color(color.value_or(swapColors().capsLabel))
{
    auto *row = viewRow(this, 0);
    auto *label = new ElidedTextLabel(QString(), this);
    QFont font = viewFont(label->font(), kCapsSize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setFullText(m_text);
    viewColor(label, m_color);
    // The width is an upper bound, and the stretch added below takes the remaining room, so the
    // text stays at the start of the row.
    if (width)
        label->setMaximumWidth(*width);
    row->addWidget(label);
    if (width)
        row->addStretch(1);
}

SwapDutyLine::SwapDutyLine(const QDate &day, const std::optional<SwapShiftDto> &duty, std::optional<int> labelWidth,
                           qreal fontSize, bool showTimes, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *row = viewRow(this, DesignTokens::kSpaceS);
    auto *dayLabel = viewLabel(formatWeekdayDayMonth(day), fontSize, QFont::Bold, tokens.textPrimary(), this);
    if (labelWidth)
        dayLabel->setFixedWidth(*labelWidth);
    row->addWidget(dayLabel);
    row->addWidget(new SwapShiftChip(duty, ShiftChipSize::Regular, this));
    // Stays empty when showTimes is off, the day has no duty or the duty is custom; a stretch then
    // holds day and chip at the start. Otherwise the times fill the rest of the row, 2 px smaller
    // than the day, so 15 gives 13.
    if (showTimes)
        m_times = viewTimes(duty);
    if (!m_times.isEmpty())
        row->addWidget(viewElided(m_times, fontSize - 2, QFont::Normal, tokens.textSecondary(), this), 1);
    else
        row->addStretch(1);
}

// Returns null exactly when findings is nullopt, so check before adding the result to a layout. An
// empty list is different: it yields the clean tag.
Pill *swapRuleTag(const std::optional<QList<Finding>> &findings, bool compact, QWidget *parent)
{
    if (!findings)
        return nullptr;
    const std::optional<Finding> worst = worstSwapFinding(*findings);
    const SwapTagColors colors = tagColors(worst ? std::optional<Severity>(worst->severity) : std::nullopt);
    PillData data{.tone = {colors.fill, colors.text, QColor()}};
    if (!worst) {
        data.text = compact ? u"passt"_s : u"Keine Auffälligkeiten"_s;
        if (!compact)
            data.icon = Icon::Check;
    } else {
        const QString label = enumLabel(worst->severity);
        data.text = compact ? label : label + u" · "_s + worst->ruleId;
    }
    // The tag's own figures: the body face at 12 px, the check mark as tall as the line.
    PillMetrics metrics{.role = TextRole::BodyMedium,
                        .fontSize = kTagSize,
                        .weight = QFont::Medium,
                        .padX = kTagPaddingX,
                        .padY = kTagPaddingY,
                        .radius = DesignTokens::kRadiusSmall,
                        .gap = 2};
    // Set twice, because the line height comes from data.font(), which needs the size and weight
    // in place first. data holds a copy, so the completed metrics are assigned again. A line of 15
    // px gives an icon of 15 and a height of 15 + 2 * 2 = 19.
    data.metrics = metrics;
    const int line = QFontMetrics(data.font()).height();
    metrics.iconSize = line;
    metrics.height = line + 2 * kTagPaddingY;  // the whole line, not rounded up from a fraction
    data.metrics = metrics;
    auto *tag = new Pill(data, parent);
    tag->setObjectName(u"swap-rule-tag"_s);
    return tag;
}

SwapRadio::SwapRadio(bool selected, QWidget *parent) : QWidget(parent), m_selected(selected)
{
    setFixedSize(20, 20);
}

void SwapRadio::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is a pen stroke kept inside the 20 px square. At 6 px the path is inset by 3 and
    // leaves a white centre of 20 - 12 = 8 px; at 2 px the centre is 16.
    const qreal ring = m_selected ? 6 : 2;
    painter.setPen(QPen(m_selected ? swapColors().radioOn : swapColors().radioOff, ring));
    painter.setBrush(Qt::white);
    const qreal half = ring / 2;
    painter.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
}

Tag::Tag(const QString &text, const QColor &fill, const QColor &textColor, const std::optional<SwapShiftDto> &trailingDuty,
         QWidget *parent)
    : QWidget(parent), m_text(text), m_fill(fill)
{
    // Maximum lets the tag shrink below its size hint, eliding the text, but not grow past it in a
    // wide row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = viewRow(this, DesignTokens::kSpaceXs);
    // A trailing chip gets the 2 px vertical padding on its right as well; text alone keeps 6 px
    // on both sides.
    row->setContentsMargins(kTagPaddingX, kTagPaddingY, trailingDuty ? kTagPaddingY : kTagPaddingX, kTagPaddingY);
    row->addWidget(viewElided(text, kTagSize, QFont::Medium, textColor, this));
    if (trailingDuty)
        row->addWidget(new SwapShiftChip(trailingDuty, ShiftChipSize::Small, this));
}

void Tag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
}

SwapOptionCard::SwapOptionCard(const SwapOptionDto &option, SwapOptionView view, const QString &colleagueName,
                               std::function<void()> onTap, QWidget *parent)
    : ContentButton(parent)
{
    viewTapTarget(this, std::move(onTap));
    const DesignTokens &tokens = DesignTokens::of();
    const QString colleague = shortNameOf(colleagueName);
    auto *row = viewRow(this, DesignTokens::kSpaceM);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    row->addWidget(new SwapRadio(false, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(DesignTokens::kSpaceXsS);
    row->addLayout(column, 1);

    constexpr qreal kDutySize = 15;
    // A same-day swap ignores view: the date is shown once, followed by both duties, and
    // FlowLayout wraps the pieces on a narrow card.
    if (option.sameDay) {
        auto *line = new QWidget(this);
        auto *flow = new FlowLayout(6, 4, line);
        flow->addWidget(viewLabel(formatWeekdayDayMonth(option.myDate), kDutySize, QFont::Bold, tokens.textPrimary(), line));
        flow->addWidget(viewLabel(u"du"_s, kDutySize, QFont::Normal, tokens.textSecondary(), line));
        flow->addWidget(new SwapShiftChip(option.myShift, ShiftChipSize::Regular, line));
        flow->addWidget(iconLabel(Icon::SwapHoriz, tokens.textSecondary(), 18, line));
        flow->addWidget(viewLabel(colleague, kDutySize, QFont::Normal, tokens.textSecondary(), line));
        flow->addWidget(new SwapShiftChip(option.theirShift, ShiftChipSize::Regular, line));
        column->addWidget(line);
    } else if (view == SwapOptionView::Both) {
        // One grid for both rows makes the duty lines start at the same x, although the two labels
        // differ in width.
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(DesignTokens::kSpaceS);
        grid->setVerticalSpacing(DesignTokens::kSpaceXsS);
        grid->addWidget(viewLabel(u"Du gibst"_s, 13, QFont::Normal, tokens.textSecondary(), this), 0, 0);
        grid->addWidget(new SwapDutyLine(option.myDate, option.myShift, std::nullopt, kDutySize, true, this), 0, 1);
        grid->addWidget(viewLabel(u"Du bekommst"_s, 13, QFont::Normal, tokens.textSecondary(), this), 1, 0);
        grid->addWidget(new SwapDutyLine(option.theirDate, option.theirShift, std::nullopt, kDutySize, true, this), 1, 1);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    } else if (view == SwapOptionView::Give) {
        column->addWidget(new SwapDutyLine(option.myDate, option.myShift, std::nullopt, kDutySize, true, this));
    } else {
        column->addWidget(new SwapDutyLine(option.theirDate, option.theirShift, std::nullopt, kDutySize, true, this));
    }

    // The guard keeps a null tag from reaching addWidget.
    if (option.findings) {
        auto *tagRow = new QHBoxLayout;
        tagRow->addWidget(swapRuleTag(option.findings, false, this));
        tagRow->addStretch(1);
        column->addLayout(tagRow);
    }

    const QList<Finding> findings = option.findings.value_or(QList<Finding>());
    const std::optional<Finding> worst = worstSwapFinding(findings);
    // Names the worst finding and counts the rest: three findings give its title plus " · und 2
    // weitere". Without a title, a same-day swap falls back to its own hint and other options show
    // no note.
    if (worst && !worst->title.isEmpty()) {
        m_note = worst->title;
        if (findings.size() > 1)
            m_note += u" · und %1 weitere"_s.arg(findings.size() - 1);
    } else if (option.sameDay) {
        m_note = u"Ihr tauscht nur die Dienste dieses Tages."_s;
    }
    if (!m_note.isEmpty())
        column->addWidget(viewLabel(m_note, 13, QFont::Normal, tokens.textSecondary(), this, true));
    viewPassClicks(this);
}

void SwapOptionCard::paintEvent(QPaintEvent *)
{
    viewFrame(this, Qt::white, swapColors().optionBorder, 1, true);
}

SwapColleagueRow::SwapColleagueRow(const QString &name, const QString &personLine, const QList<SwapOptionDto> &options,
                                   std::function<void()> onTap, const QDate &myDate, QWidget *parent)
    : ContentButton(parent)
{
    viewTapTarget(this, std::move(onTap));
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &c = swapColors();
    // n counts all options, k those that are not same-day swaps. Together with myDate they decide
    // both the day tag and the count at the right.
    const int n = int(options.size());
    const int k = int(std::count_if(options.begin(), options.end(), [](const SwapOptionDto &o) { return !o.sameDay; }));

    auto *row = viewRow(this, DesignTokens::kSpaceM);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceS,
                            DesignTokens::kSpaceSM);
    row->addWidget(new AvatarInitials(name, 36, std::nullopt, false, this));
    auto *middle = new QVBoxLayout;
    middle->setSpacing(DesignTokens::kSpaceXs);
    middle->addWidget(viewElided(name, 15, QFont::Bold, tokens.textPrimary(), this));

    const QString weekday = myDate.isValid() ? swapWeekdayShort(myDate) : QString();
    if (myDate.isValid() && k > 0) {
        m_tag = new Tag(u"am %1 frei"_s.arg(weekday), c.tagCleanFill, c.tagCleanText, std::nullopt, this);
    } else if (myDate.isValid()) {
        // Searches from the back, so the last same-day option supplies the duty; if it has none,
        // m_tag stays null.
        const auto last = std::find_if(options.rbegin(), options.rend(), [](const SwapOptionDto &o) { return o.sameDay; });
        if (last != options.rend() && last->theirShift)
            m_tag = new Tag(u"am %1"_s.arg(weekday), c.tagCalmFill, c.tagCalmText, last->theirShift, this);
    }
    if (m_tag || !personLine.isEmpty()) {
        auto *details = new QWidget(this);
        auto *flow = new FlowLayout(6, 4, details);
        if (m_tag) {
            // The tag was created with the row as parent, but a layout positions widgets in the
            // coordinates of the widget it is installed on.
            m_tag->setParent(details);
            flow->addWidget(m_tag);
        }
        if (!personLine.isEmpty())
            flow->addWidget(viewLabel(personLine, 13, QFont::Normal, tokens.textSecondary(), details));
        middle->addWidget(details);
    }
    row->addLayout(middle, 1);

    // Without a date all options count. With one, other days take precedence over same-day swaps:
    // n 3 and k 2 read "2 passende Tage", n 2 and k 0 read "2 am selben Tag".
    if (!myDate.isValid()) {
        m_count = n;
        m_unit = n == 1 ? u"Möglichkeit"_s : u"Möglichkeiten"_s;
    } else if (k == 0) {
        m_count = n;
        m_unit = u"am selben Tag"_s;
    } else {
        m_count = k;
        m_unit = k == 1 ? u"passender Tag"_s : u"passende Tage"_s;
    }
    auto *count = new QVBoxLayout;
    count->setSpacing(0);
    auto *number = viewLabel(QString::number(m_count), 17, QFont::Bold, c.countText, this);
    number->setAlignment(Qt::AlignRight);
    auto *unit = viewLabel(m_unit, 11, QFont::Normal, tokens.textSecondary(), this);
    unit->setAlignment(Qt::AlignRight);
    count->addWidget(number);
    count->addWidget(unit);
    row->addLayout(count);
    row->addWidget(iconLabel(Icon::ChevronRight, tokens.textSecondary(), 20, this));
    // A single arg() call fills all places in one pass, so a "%2" inside a name is not replaced.
    setAccessibleName(u"%1, %2 %3"_s.arg(name, QString::number(m_count), m_unit));
    viewPassClicks(this);
}

void SwapColleagueRow::paintEvent(QPaintEvent *)
{
    // With no fill and no border nothing is drawn at rest; just the overlay and the focus ring
    // appear.
    viewFrame(this, QColor(), QColor(), 0, true);
}

SwapNoOptionRow::SwapNoOptionRow(const QString &name, const QString &reason, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *row = viewRow(this, DesignTokens::kSpaceM);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    // Top alignment holds the avatar beside the name when the reason wraps onto several lines.
    row->addWidget(new AvatarInitials(name, 36, swapColors().mutedAvatar, false, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(DesignTokens::kSpaceXxs);
    column->addWidget(viewElided(name, 15, QFont::Medium, tokens.textSecondary(), this));
    if (!reason.isEmpty())
        column->addWidget(viewLabel(reason, 13, QFont::Normal, tokens.textSecondary(), this, true));
    row->addLayout(column, 1);
}

SwapSideCard::SwapSideCard(const QString &title, const QDate &day, const std::optional<SwapShiftDto> &duty,
                           const QString &lineBelow, bool highlighted, QWidget *parent)
    : QWidget(parent), m_highlighted(highlighted), m_times(viewTimes(duty))
{
    const DesignTokens &tokens = DesignTokens::of();
    const SwapColors &c = swapColors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceXsS);
    column->addWidget(new SwapCapsLabel(title, highlighted ? std::optional<QColor>(c.sideHighlightTitle) : std::nullopt,
                                        std::nullopt, this));
    column->addWidget(viewLabel(formatWeekdayDayMonth(day), 16, QFont::Bold, tokens.textPrimary(), this));
    auto *dutyRow = new QHBoxLayout;
    dutyRow->setSpacing(DesignTokens::kSpaceS);
    dutyRow->addWidget(new SwapShiftChip(duty, ShiftChipSize::Regular, this));
    if (!m_times.isEmpty())
        dutyRow->addWidget(viewElided(m_times, 13, QFont::Normal, tokens.textSecondary(), this), 1);
    else
        dutyRow->addStretch(1);
    column->addLayout(dutyRow);
    auto *below = new ElidedTextLabel(QString(), this);
    below->setFont(viewFont(below->font(), 13, QFont::Normal));
    below->setFullText(lineBelow);
    viewColor(below, tokens.textSecondary());
    // Added even when lineBelow is empty, unlike the reason in SwapNoOptionRow, so the card's rows
    // stay the same.
    column->addWidget(below);
}

void SwapSideCard::paintEvent(QPaintEvent *)
{
    const SwapColors &c = swapColors();
    if (m_highlighted)
        viewFrame(this, c.sideHighlightFill, c.sideHighlightBorder, 1.5, false);
    else
        viewFrame(this, c.sideFill, c.sideBorder, 1, false);
}

SwapAvatarPair::SwapAvatarPair(const QString &first, const QString &second, const QColor &ring, QWidget *parent)
    : QWidget(parent), m_first(first), m_second(second), m_ring(ring)
{
    // One ringed avatar of 36 px plus the second's offset of 20 gives 56, an overlap of 16 px.
    // paintEvent's constants depend on this size, so change them together.
    setFixedSize(56, 36);
    setAccessibleName(first + u", "_s + second);
}

void SwapAvatarPair::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal kSize = 32;
    constexpr qreal kRing = 2;
    const qreal top = (height() - kSize - 2 * kRing) / 2;
    // The second lies behind, so it is painted first.
    const auto paintOne = [&](qreal left, const QString &name) {
        const QRectF outer(left, top, kSize + 2 * kRing, kSize + 2 * kRing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ring);
        painter.drawEllipse(outer);
        AvatarInitials::paint(painter, outer.adjusted(kRing, kRing, -kRing, -kRing), name);
    };
    // 22 - 2 places the second circle from 20 to 56, flush with the right edge; the first then
    // covers 0 to 36.
    paintOne(22 - kRing, m_second);
    paintOne(0, m_first);
}
