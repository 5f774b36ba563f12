/*
 * Draws a person's hours and weeks as widgets: bar, pill, indicator, hours line and week row.
 * hoursLook and weekLook turn a state into colours, while the wording, the states and the
 * fractions come from writing_hours_texts. The indicator keeps its plan and builds its body anew
 * on setPlan; the hours line and the week row are filled once in their constructors. A click on
 * the indicator opens the weeks sheet, which in turn is made of WritingHoursLine and WeekRow.
 */
#include "features/plan/widgets/writing_hours.h"

#include "core/format/formatters.h"
#include "core/models/validation_models.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "features/plan/widgets/weeks_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kWeekPillPaddingV = 3;
constexpr int kHoursTextPx = 13;
constexpr int kCardTextLines = 4;
constexpr int kStripTextLines = 2;
constexpr int kStripBarWidth = 220;
constexpr int kStripTextMaxWidth = 300;
constexpr int kIndicatorIcon = 18;
constexpr int kLineIcon = 16;
constexpr QChar kNoBreakSpace(0x00A0);

// The icon has a colour of its own because Remaining draws it differently from its text; the other
// two states reuse the text colour.
struct HoursLook {
    QColor accent;
    QColor text;
    QColor icon;
    Icon symbol;
};

HoursLook hoursLook(HoursState state)
{
    const PanelColors &c = DesignTokens::of().panels();
    switch (state) {
    case HoursState::Remaining:
        return {c.hoursRemainingAccent, c.hoursRemainingText, c.hoursRemainingIcon, Icon::Hourglass};
    case HoursState::Reached:
        return {c.hoursReachedAccent, c.hoursReachedText, c.hoursReachedText, Icon::CheckCircle};
    // Over leaves the switch for the return below it, which gives the function a result on every
    // path, even for a value outside the enumerators.
    case HoursState::Over:
        break;
    }
    return {c.hoursOverAccent, c.hoursOverText, c.hoursOverText, Icon::TrendingUp};
}

// The accent colours the bar of a week row, the fill belongs to the pill, and the text colour
// serves both.
struct WeekLook {
    QColor accent;
    QColor fill;
    QColor text;
};

WeekLook weekLook(WeekStatus status)
{
    const PanelColors &c = DesignTokens::of().panels();
    switch (status) {
    case WeekStatus::Ok:
        return {c.weekOkAccent, c.weekOkFill, c.weekOkText};
    case WeekStatus::Near:
        return {c.weekNearAccent, c.weekNearFill, c.weekNearText};
    // As in hoursLook, Over is also the fallback after the switch.
    case WeekStatus::Over:
        break;
    }
    return {c.weekOverAccent, c.weekOverFill, c.weekOverText};
}

QLabel *hoursLabel(const QString &text, const QString &name, qreal pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps QLabel from guessing the format, so a text that looks like markup is shown
    // as it is. richHoursLabel switches this for its own label.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize))
                       .font(label->font()));
    // Mouse events pass through to the widget behind, so a label on the indicator does not swallow
    // the click.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A maxLines of 0 leaves the height open, as the sheet's hours line needs it. Otherwise the label
// is capped: two lines at a spacing of 17 px allow 2 * 17 + 2 = 36 px, and text beyond that is cut
// off.
QLabel *richHoursLabel(const EmployeeSummaryDto &summary, const QString &name, int maxLines, QWidget *parent)
{
    QLabel *label = hoursLabel(hoursRichText(summary), name, kHoursTextPx, parent);
    // hoursRichText returns a span, which the plain format set by hoursLabel would show as literal
    // tags.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    setTextColor(label, DesignTokens::of().textSecondary());
    if (maxLines > 0)
        label->setMaximumHeight(maxLines * label->fontMetrics().lineSpacing() + 2);
    return label;
}

// The figures become one unbreakable run, so "128:00 von 160:00 h" moves to the next line as a
// whole. The headline keeps its ordinary blanks and may still wrap.
QString figuresText(const EmployeeSummaryDto &summary)
{
    return hoursProgressText(summary).replace(u' ', kNoBreakSpace);
}

} // namespace

QString hoursRichText(const EmployeeSummaryDto &summary)
{
    const HoursLook look = hoursLook(hoursStateOf(summary));
    // All three values go into one arg call, which fills the places in a single pass, so a percent
    // sign in a text is not taken for a place. Headline and figures are escaped because the result
    // is read as HTML.
    return QStringLiteral("<span style=\"font-weight:700; color:%1;\">%2</span> · %3")
        .arg(look.text.name(), hoursHeadline(summary).toHtmlEscaped(), figuresText(summary).toHtmlEscaped());
}

HoursBar::HoursBar(double value, const QColor &accent, int thickness, QWidget *parent)
    : QWidget(parent), m_value(value), m_accent(accent), m_thickness(thickness)
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The value is stored as given, also outside 0 to 1; value() returns it unchanged and only
// paintEvent clamps it.
void HoursBar::setValue(double value, const QColor &accent)
{
    m_value = value;
    m_accent = accent;
    update();
}

QSize HoursBar::sizeHint() const
{
    return QSize(kStripBarWidth, m_thickness);
}

void HoursBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(DesignTokens::of(this).panels().hoursTrack);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal filled = std::clamp(m_value, 0.0, 1.0) * width();
    // A value of 0 leaves the bare track. Any larger one is drawn at least as wide as the bar is
    // high, so the rounded ends keep their shape: at 220 px width and 5 px height, 0.01 would be
    // 2.2 px and is drawn 5 px wide.
    if (filled > 0) {
        painter.setBrush(m_accent);
        painter.drawRoundedRect(QRectF(0, 0, std::max<qreal>(filled, height()), height()), radius, radius);
    }
}

Pill *weekPill(const WeekSummaryDto &week, QWidget *parent)
{
    const WeekLook look = weekLook(week.status);
    auto *pill = new Pill({.text = QStringLiteral("KW ") + QString::number(week.isoWeek),
                           .tone = {.fill = look.fill, .text = look.text},
                           .style = PillStyle::Badge,
                           .icon = week.status == WeekStatus::Over ? Icon::Error : Icon::Warning,
                           .metrics = PillMetrics{.role = TextRole::BodyMedium,
                                                  .fontSize = 11,
                                                  .weight = 700,
                                                  .padX = DesignTokens::kSpaceXsS,
                                                  .padY = kWeekPillPaddingV,
                                                  .radius = DesignTokens::kRadiusSmall,
                                                  .iconSize = 14,
                                                  .gap = DesignTokens::kSpaceXs}},
                          parent);
    pill->setObjectName(QStringLiteral("writing-hours-week-") + wireValue(week.status));
    setPlainToolTip(pill, weekPillTooltip(week));
    // Fixed in both directions, the pill stays at its hint while the text beside it takes up the
    // change in width.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// The layout and m_colors must exist before rebuild runs at the end, since it adds the body to the
// one and sets the colours of the other.
WritingHoursIndicator::WritingHoursIndicator(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, qint64 userId,
                                             bool card, QWidget *parent)
    : ContentButton(parent), m_scope(scope), m_key(key), m_plan(std::move(plan)), m_userId(userId), m_card(card),
      m_colors(new ColorTransition(this))
{
    setObjectName(QStringLiteral("writing-hours"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(card ? DesignTokens::kSpaceM : DesignTokens::kSpaceS,
                              card ? DesignTokens::kSpaceSM : DesignTokens::kSpaceXsS,
                              card ? DesignTokens::kSpaceM : DesignTokens::kSpaceS,
                              card ? DesignTokens::kSpaceSM : DesignTokens::kSpaceXsS);
    outer->setSpacing(0);
    connect(this, &QPushButton::clicked, this, [this] {
        // A click can also be sent from code to a hidden button, so the sheet is tied to the hours
        // being shown.
        if (m_shown)
            showWeeksSheet(this, m_scope, m_key, m_userId);
    });
    rebuild();
}

// A null plan is allowed and hides the indicator until a plan with a target for the person
// arrives.
void WritingHoursIndicator::setPlan(MonthPlanPtr plan)
{
    m_plan = std::move(plan);
    rebuild();
}

int WritingHoursIndicator::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize WritingHoursIndicator::sizeHint() const
{
    QSize size = ContentButton::sizeHint();
    // m_hintWidth is 0 until the first resize, and until then the base hint stands. Once the
    // widget is 320 px wide, the hint carries the height that the text needs at 320 px.
    if (m_hintWidth > 0)
        size.setHeight(heightForWidth(m_hintWidth));
    return size;
}

void WritingHoursIndicator::resizeEvent(QResizeEvent *event)
{
    ContentButton::resizeEvent(event);
    // Only a new width can change the wrapping. The parent layout is asked again only if the
    // needed height differs from the present one, and the resize that follows has the same width
    // and stops here, so the two do not chase each other.
    if (width() != m_hintWidth) {
        m_hintWidth = width();
        if (heightForWidth(m_hintWidth) != height())
            updateGeometry();
    }
}

QColor WritingHoursIndicator::cardFill() const
{
    // This is the colour at the end of the transition; paintEvent uses fill(), the colour of the
    // moment.
    return m_colors->targetFill();
}

QColor WritingHoursIndicator::cardBorder() const
{
    return m_colors->targetBorder();
}

// Replaces the whole body for the current plan. It decides on visibility first, and without a
// target it returns early with no body, an empty text and no accessible name. m_state then keeps
// its last value, so state() has a meaning only while isShown() is true.
void WritingHoursIndicator::rebuild()
{
    delete m_body;
    // The early return below builds no new body, so the pointer must be cleared or the next
    // rebuild would delete the same widget twice.
    m_body = nullptr;
    const EmployeeSummaryDto *summary = m_plan ? m_plan->validation().summaryFor(m_userId) : nullptr;
    m_shown = summary && summary->targetMinutes >= 1;
    if (!m_shown)
        hide();
    else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        show();
    if (!m_shown) {
        m_hoursText.clear();
        setAccessibleName(QString());
        return;
    }
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    m_state = hoursStateOf(*summary);
    const HoursLook look = hoursLook(m_state);
    m_hoursText = hoursHeadline(*summary) + QStringLiteral(" · ") + figuresText(*summary);
    setAccessibleName(hoursAccessibleText(*summary));

    m_body = new QWidget(this);
    // The attribute covers the children too, so a press anywhere on the body reaches the button.
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    QLabel *icon = iconLabel(look.symbol, look.icon, kIndicatorIcon, m_body);
    icon->setObjectName(QStringLiteral("writing-hours-icon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    QLabel *text = richHoursLabel(*summary, QStringLiteral("writing-hours-text"),
                                  m_card ? kCardTextLines : kStripTextLines, m_body);
    auto *bar = new HoursBar(hoursProgress(*summary), look.accent, m_card ? 4 : 5, m_body);
    bar->setObjectName(QStringLiteral("writing-hours-progress"));
    const std::optional<WeekSummaryDto> critical = criticalWeek(*summary);
    if (m_card) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(DesignTokens::kSpaceXsS);
        stack->addWidget(text);
        stack->addWidget(bar);
        row->addLayout(stack, 1);
        if (critical)
            row->addWidget(weekPill(*critical, m_body), 0, Qt::AlignVCenter);
        row->addWidget(iconLabel(Icon::ChevronRight, t.textDisabled(), 20, m_body), 0, Qt::AlignVCenter);
        // Reached changes both fill and border, Over only the border, and Remaining keeps the
        // neutral colours.
        const QColor fill = m_state == HoursState::Reached ? c.hoursReachedCardFill : t.canvas();
        const QColor border = m_state == HoursState::Reached ? c.hoursReachedCardBorder
            : m_state == HoursState::Over                   ? c.hoursOverCardBorder
                                                            : t.border();
        m_colors->moveTo(fill, border);
    } else {
        // The strip's text takes its one line while it can, then wraps to two.
        QTextDocument document;
        document.setDefaultFont(text->font());
        document.setHtml(text->text());
        // A wrapping label would accept far less width than its text needs, so the minimum is set
        // from the unwrapped width. An ideal width of 262.3 px gives 263 px and one line; 340 px
        // is held at 300 px and wraps.
        text->setMinimumWidth(std::min(qCeil(document.idealWidth()), kStripTextMaxWidth));
        row->addWidget(text, 0);
        bar->setFixedWidth(kStripBarWidth);
        row->addWidget(bar, 0, Qt::AlignVCenter);
        if (critical)
            row->addWidget(weekPill(*critical, m_body), 0, Qt::AlignVCenter);
        // The stretch takes the spare width and pushes the link and its chevron to the far end.
        row->addStretch(1);
        // This is only a label that looks like a link; the click belongs to the whole indicator.
        QLabel *link = hoursLabel(QStringLiteral("Meine Wochen"), QStringLiteral("writing-hours-link"), kHoursTextPx,
                                  m_body);
        QFont linkFont = link->font();
        linkFont.setWeight(QFont::DemiBold);
        link->setFont(linkFont);
        setTextColor(link, c.hoursLink);
        row->addWidget(link, 0, Qt::AlignVCenter);
        row->addWidget(iconLabel(Icon::ChevronRight, c.hoursLink, 18, m_body), 0, Qt::AlignVCenter);
        // The strip paints no card, and cardFill() and cardBorder() report transparent for it.
        m_colors->moveTo(Qt::transparent, Qt::transparent);
    }
    layout()->addWidget(m_body);
    // The new body may need another height, so the parent layout has to ask for the hints again.
    updateGeometry();
}

void WritingHoursIndicator::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_card) {
        CardDecoration card = t.cardDecoration(m_colors->fill(), m_colors->border());
        card.paint(painter, box);
    }
    // Pressed wins over hovered. With neither, the colour stays invalid and no overlay is painted.
    const QColor overlay = isDown() ? t.splashOverlay() : underMouse() ? t.hoverOverlay() : QColor();
    if (overlay.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        // The inset of 1 px keeps the overlay off the card's border.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), DesignTokens::kRadius, DesignTokens::kRadius);
    }
    paintFocusRing(painter, *this, DesignTokens::kRadius);
}

WritingHoursLine::WritingHoursLine(const EmployeeSummaryDto &summary, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hours-line"));
    const HoursLook look = hoursLook(hoursStateOf(summary));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXsS);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceS);
    // Aligned to the top, the icon stays beside the first line when the text wraps.
    row->addWidget(iconLabel(look.symbol, look.icon, kLineIcon, this), 0, Qt::AlignTop);
    row->addWidget(richHoursLabel(summary, QStringLiteral("hours-line-text"), 0, this), 1);
    column->addLayout(row);
    auto *bar = new HoursBar(hoursProgress(summary), look.accent, 4, this);
    bar->setObjectName(QStringLiteral("hours-line-progress"));
    column->addWidget(bar);
}

// Builds the row from top to bottom: label and figures, then the bar, then the footnote. The
// maximum and the bar are left out for a week without a maximum, and the footnote when
// weekFootnote has nothing to say.
WeekRow::WeekRow(const WeekSummaryDto &week, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    const WeekLook look = weekLook(week.status);
    setObjectName(QStringLiteral("week-") + QString::number(week.isoWeek));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXsS);

    auto *line = new QHBoxLayout;
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *label = hoursLabel(weekLabel(week), QStringLiteral("week-label"), 13, this);
    setTextColor(label, t.textPrimary());
    line->addWidget(label, 1);
    QLabel *work = hoursLabel(formatMinutes(week.workMinutes, {.withUnit = true}), QStringLiteral("week-work"), 13, this);
    QFont bold = work->font();
    bold.setWeight(QFont::Bold);
    work->setFont(bold);
    // The figure takes the status colour only for Near and Over, so an ordinary week stays neutral
    // although its bar is coloured.
    setTextColor(work, week.status == WeekStatus::Ok ? c.weekFigure : look.text);
    line->addWidget(work);
    if (week.maxMinutes) {
        QLabel *limit = hoursLabel(QStringLiteral("/ max. ") + formatHoursShort(*week.maxMinutes),
                                   QStringLiteral("week-max"), 13, this);
        setTextColor(limit, t.textSecondary());
        line->addWidget(limit);
    }
    column->addLayout(line);

    if (const std::optional<double> progress = weekProgress(week)) {
        auto *bar = new HoursBar(*progress, look.accent, 4, this);
        bar->setObjectName(QStringLiteral("week-progress"));
        column->addWidget(bar);
    }
    const QString footnote = weekFootnote(week);
    if (!footnote.isEmpty()) {
        // The footnote may join the status note and the hint about the neighbour month in one
        // label. If there is a note, the whole line is set in semi-bold and in the status colour;
        // the hint alone stays quiet.
        const bool noted = weekNote(week).has_value();
        QLabel *note = hoursLabel(footnote, QStringLiteral("week-note"), 12, this);
        note->setWordWrap(true);
        if (noted) {
            QFont semi = note->font();
            semi.setWeight(QFont::DemiBold);
            note->setFont(semi);
        }
        setTextColor(note, noted ? look.text : c.quietText);
        column->addWidget(note);
    }
}
