/*
 * Draws the card that shows what an edited rule would credit. The constructor builds a fixed
 * header with a busy ring and an empty body layout. setPreview then clears that body and fills it
 * again from its three arguments, so no earlier state is merged in. The wording of the total and
 * the people line comes from two free functions that need no widget, while the frame itself is
 * painted in paintEvent.
 */
#include "features/admin/accrual_rules/accrual_preview_card.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The card's own colours.
const QColor kMessageText(0x7A, 0x4A, 0x00);   // dark amber-brown
const QColor kCreditText(0x2E, 0x7D, 0x32);    // green
const QColor kTotalText(0x0D, 0x3C, 0x78);     // dark blue
const QColor kTotalFill(0xE8, 0xF0, 0xFB);
const QColor kWarningIcon(0xEF, 0x6C, 0x00);   // orange

// People beyond this number are counted in the "+ N weitere" tail instead of being named.
constexpr int kPeopleListed = 4;

// Sign and unit are both switched on, so 360 minutes read as "+6:00 h".
QString signedHours(qint64 minutes)
{
    return formatMinutes(minutes, {.signedValue = true, .withUnit = true});
}

// Builds one row from separate labels: the example's label, an arrow, then either the credit in
// green or "keine Gutschrift" with an optional note. The object name ends in the label, so two
// examples with the same label would share a name.
QWidget *exampleLine(const AccrualPreviewExampleDto &example, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *line = new QWidget(parent);
    line->setObjectName(u"accrual-example-"_s + example.label);
    // The parts stay whole and move to the next line together where the column is narrow.
    auto *row = new FlowLayout(0, 2, line);
    row->setContentsMargins(0, 0, 0, 0);
    // Adds one piece of text and returns its label so that the caller can still set a tooltip on
    // it. Word wrap is turned off because the flow layout is meant to move a piece as a whole, not
    // break inside it.
    const auto part = [line, row](const QString &text, const QColor &color, bool bold) {
        QLabel *label = plainLabel(text, line, color, 13, bold);
        label->setWordWrap(false);
        row->addWidget(label);
        return label;
    };
    part(example.label, tokens.textPrimary(), true);
    part(u" → "_s, tokens.textSecondary(), false);
    // Zero and negative credits both count as no credit. The note is read in that branch alone, so
    // a note on an example with a credit is not displayed.
    if (example.creditMinutes > 0) {
        part(signedHours(example.creditMinutes), kCreditText, true);
    } else {
        part(u"keine Gutschrift"_s, tokens.textSecondary(), false);
        if (example.note)
            setPlainToolTip(part(u" ("_s + *example.note + u")"_s, tokens.textDisabled(), false), *example.note);
    }
    return line;
}

} // namespace

// Gives no text unless the month's totals, the sum and the person count are all present.
// setPreview relies on this when it reads monthTotals after getting a line back.
std::optional<QString> accrualPreviewTotalLine(const AccrualPreviewDto &preview)
{
    if (!preview.monthTotals || !preview.totalMinutes || !preview.personCount)
        return std::nullopt;
    const qint64 count = *preview.personCount;
    const QString people = count == 1 ? u"1 Person"_s : QString::number(count) + u" Personen"_s;
    const qint64 total = *preview.totalMinutes;
    // The sign is left out for a total of zero, so that it does not read as a gain.
    const QString totalText = formatMinutes(total, {.signedValue = total != 0, .withUnit = true});
    return u"Im "_s + formatYearMonth(preview.month) + u" auf "_s + preview.stationName.value_or(u"der Station"_s)
           + u": "_s + people + u", gesamt "_s + totalText;
}

// With six people the line names four and ends in "+ 2 weitere"; with exactly four there is no
// tail. An empty list gives an empty string.
QString accrualPreviewPeopleLine(const QList<AccrualPreviewPersonDto> &people)
{
    QStringList parts;
    for (qsizetype i = 0; i < people.size() && i < kPeopleListed; ++i)
        parts << people[i].displayName + u' ' + signedHours(people[i].creditMinutes);
    if (people.size() > kPeopleListed)
        parts << u"+ "_s + QString::number(people.size() - kPeopleListed) + u" weitere"_s;
    return parts.join(u" · "_s);
}

AccrualPreviewCard::AccrualPreviewCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"accrual-preview"_s);
    const DesignTokens &tokens = DesignTokens::of(parent);
    // The painted border lies inside the frame, as a style sheet's would.
    const int border = int(std::ceil(tokens.cardDecoration().borderWidth));
    // Rounding up reserves whole pixels: a border 1.5 wide takes a margin of 2, so the content
    // never overlaps it.
    setContentsMargins(border, border, border, border);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceS);
    header->addWidget(iconLabel(Icon::Visibility, tokens.textSecondary(), 18, this));
    header->addWidget(plainLabel(u"Vorschau"_s, this, tokens.textPrimary(), 15, true));
    m_ring = new BusyRing({.size = 16, .inset = 2}, this);
    m_ring->setObjectName(u"accrual-preview-busy"_s);
    m_ring->setAccessibleName(u"Vorschau wird berechnet"_s);
    m_ring->hide();
    header->addWidget(m_ring);
    header->addStretch(1);
    column->addLayout(header);

    // The changing content has its own layout, so setPreview can empty it without touching the
    // header or the ring.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(m_body);
    column->addStretch(1);
    // Has to come last, because setPreview uses both m_ring and m_body. With nothing passed in,
    // the card starts with the waiting text.
    setPreview(std::nullopt, false, std::nullopt);
}

// QFrame's own painting is not called; the decoration is painted over the card's full rectangle
// and is given the exposed region.
void AccrualPreviewCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    DesignTokens::of(this).cardDecoration().paint(painter, QRectF(rect()), event->region());
}

// Stacks the body in a fixed order: message, summary, examples, total box, warnings. The message
// does not replace the preview, so older figures can stay visible below the reason why they are
// outdated.
void AccrualPreviewCard::setPreview(const std::optional<AccrualPreviewDto> &preview, bool loading,
                                    const std::optional<QString> &message)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_ring->setVisible(loading);
    // Without clearing first, each call would append its rows below those of the call before.
    ContentSlot(m_body).clear();
    if (message) {
        auto *text = plainLabel(*message, this, kMessageText, 13);
        text->setObjectName(u"accrual-preview-error"_s);
        m_body->addWidget(text);
    }
    if (preview) {
        m_body->addWidget(textLabel(preview->summary, DesignTokens::numeric(), this,
                                    {.color = tokens.textPrimary(),
                                     .weight = 600,
                                     .pixelSize = 13,
                                     .objectName = u"accrual-preview-summary"_s}));
        for (const AccrualPreviewExampleDto &example : preview->examples)
            m_body->addWidget(exampleLine(example, this));
        if (const std::optional<QString> total = accrualPreviewTotalLine(*preview)) {
            QFrame *box = cardFrame(u"accrual-preview-total"_s, this, kTotalFill, kTotalFill);
            auto *lines = new QVBoxLayout(box);
            lines->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
            lines->setSpacing(DesignTokens::kSpaceXxs);
            lines->addWidget(textLabel(*total, DesignTokens::numeric(), box,
                                       {.color = kTotalText,
                                        .weight = 600,
                                        .pixelSize = 13,
                                        .objectName = u"accrual-preview-total-line"_s}));
            // The dereference is valid here because a total line exists only when monthTotals is
            // set. An empty list keeps the total but drops the people line.
            if (!preview->monthTotals->isEmpty()) {
                auto *people = plainLabel(accrualPreviewPeopleLine(*preview->monthTotals), box, tokens.textSecondary(), 12);
                people->setObjectName(u"accrual-preview-people"_s);
                lines->addWidget(people);
            }
            m_body->addWidget(box);
        }
        for (const QString &warning : preview->warnings) {
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceS);
            // Top alignment keeps the icon beside the first line when the warning runs over
            // several.
            row->addWidget(iconLabel(Icon::Info, kWarningIcon, 16, this), 0, Qt::AlignTop);
            auto *text = plainLabel(warning, this, tokens.textPrimary(), 12);
            text->setObjectName(u"accrual-preview-warning"_s);
            row->addWidget(text, 1);
            m_body->addLayout(row);
        }
    }
    // Shown only when there is nothing else to report. During a first load the body stays empty
    // and the ring in the header is the sole sign of work.
    if (!preview && !message && !loading) {
        auto *waiting = plainLabel(u"Wird berechnet …"_s, this, tokens.textSecondary(), 13);
        waiting->setObjectName(u"accrual-preview-waiting"_s);
        m_body->addWidget(waiting);
    }
}
