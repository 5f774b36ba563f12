/*
 * Provides the widgets for days outside the shown month, a button that opens the month and a view
 * for a month without a plan, plus the note on a release despite violations. The button keeps its
 * full label apart from the text it shows: each resize cuts the text to the room available, while
 * the size hint goes on asking for the full label. The view embeds that button in its filled form.
 * The release note takes its wording from a separate function that needs no widget.
 */
#include "features/plan/widgets/neighbour_days.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/theme/app_theme.h"
#include "core/theme/text_color.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "features/roster/roster_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int kOpenMonthIconSize = 18;
constexpr int kCompactOpenMonthHeight = 26;


} // namespace

OpenMonthButton::OpenMonthButton(const QDate &date, std::function<void()> onOpen, bool compact, QWidget *parent)
    : QPushButton(parent), m_label(openMonthLabel(date))
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(QStringLiteral("open-month"));
    setThemeVariant(this, compact ? ThemeVariant::TextButton : ThemeVariant::FilledButton);
    setIcon(tintedIcon(Icon::OpenInNew, compact ? t.scheme().primary : t.textOnAccent()));
    setIconSize(QSize(kOpenMonthIconSize, kOpenMonthIconSize));
    // The accessible name is set once with the full label, so cutting the visible text does not
    // shorten it.
    setAccessibleName(m_label);
    setText(m_label);
    if (compact)
        setMinimumHeight(kCompactOpenMonthHeight);
    // The width may shrink down to minimumSizeHint, while the height stays at the hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
}

QSize OpenMonthButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    // The base hint measures the text currently shown, which may be cut. Adding the difference
    // restores the full width: with a label of 120 pixels cut to 70, the hint grows by 50. Without
    // this a button once cut would keep asking for the short width and would not grow back.
    size.rwidth() += fontMetrics().horizontalAdvance(m_label) - fontMetrics().horizontalAdvance(text());
    return size;
}

QSize OpenMonthButton::minimumSizeHint() const
{
    // May shrink below its label: the label is cut instead.
    QSize size = QPushButton::minimumSizeHint();
    size.setWidth(iconSize().width() + 4 * DesignTokens::kSpaceS);
    return size;
}

void OpenMonthButton::resizeEvent(QResizeEvent *event)
{
    // The base class comes first; the new width is already in place when elide measures the room.
    QPushButton::resizeEvent(event);
    elide();
}

void OpenMonthButton::elide()
{
    const int room = width() - iconSize().width() - 3 * DesignTokens::kSpaceM;
    // Measures the full label and not the current text, so a button that becomes wider gets its
    // whole label back. A very narrow button makes the room negative, and it is then cut to 0.
    const QString shown = fontMetrics().horizontalAdvance(m_label) <= room
        ? m_label
        : fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(0, room));
    // Setting a button's text requests a new layout, which can lead to another resize, so an
    // unchanged text is not set again.
    if (shown != text())
        setText(shown);
    // The full label appears as a tooltip only while the visible text is cut; an empty string
    // removes it again.
    setPlainToolTip(this, shown == m_label ? QString() : m_label);
}

NeighbourNoPlanView::NeighbourNoPlanView(const QDate &date, std::function<void()> onOpen,
                                         std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("neighbour-no-plan"));
    const QString month = formatMonthYear(date.year(), date.month());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(new PanelHeading(month + QStringLiteral(" · kein Plan"), formatWeekdayDayMonth(date), std::move(onClose), this));
    column->addWidget(textLabel(QStringLiteral("Für ") + month
                                    + QStringLiteral(" gibt es noch keinen Dienstplan. Beim Öffnen wird er angelegt."),
                                TextStyle{}, this, {.objectName = QStringLiteral("no-plan-text")}));
    auto *open = new OpenMonthButton(date, std::move(onOpen), false, this);
    // Replaces the object name given by the button's constructor, so lookups by name must use this
    // one here.
    open->setObjectName(QStringLiteral("no-plan-open-month"));
    column->addWidget(open, 0, Qt::AlignLeft);
}

QString releaseAcknowledgementText(const ReleaseAcknowledgementDto &acknowledgement)
{
    // Exactly 1 takes the singular: "1 Verstoß", but "3 Verstößen" and also "0 Verstößen".
    QString text = QStringLiteral("Freigegeben trotz ") + QString::number(acknowledgement.violationCount) + u' '
        + (acknowledgement.violationCount == 1 ? QStringLiteral("Verstoß") : QStringLiteral("Verstößen"));
    // A missing person or a blank name drops the "von" part, and the sentence goes straight on
    // with the time and the reason.
    if (acknowledgement.by && !acknowledgement.by->displayName.trimmed().isEmpty())
        text += QStringLiteral(" von ") + acknowledgement.by->displayName;
    return text + QStringLiteral(" am ") + formatTimestamp(acknowledgement.at) + QStringLiteral(" – Begründung: ")
        + acknowledgement.comment;
}

ReleaseAcknowledgementNote::ReleaseAcknowledgementNote(const ReleaseAcknowledgementDto &acknowledgement,
                                                       QWidget *parent)
    : QFrame(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    setObjectName(QStringLiteral("release-acknowledgement"));
    setAttribute(Qt::WA_StyledBackground);
    setBoxLook(this, t.cardDecoration(c.alertFill, t.violationCardBorder()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceSM);
    // Aligned to the top so that the icon stays beside the first line when a long reason wraps.
    row->addWidget(iconLabel(Icon::Gavel, c.gavel, 20, this), 0, Qt::AlignTop);
    auto *text = textLabel(releaseAcknowledgementText(acknowledgement),
                           TextStyle{}, this, {.objectName = QStringLiteral("release-acknowledgement-text")});
    // Starts from the label's own font and applies the body style at 13 pixels, so only this text
    // departs from the theme's size.
    text->setFont(t.textStyle(TextRole::BodyMedium).withPixelSize(13).font(text->font()));
    setTextColor(text, t.severityText(Severity::Violation));
    row->addWidget(text, 1);
}
