/*
 * Builds the shared card, duty chip and day row of the sick-report screens. A SickDayRow lines up
 * the day, the chip from sickOriginalChip, a two-line text and a trailing control, and can be put
 * into a SickSection through addChild. Widgets handed to the card or the row are reparented to it.
 * Texts go through plain-text labels, and colours come from the theme when a widget is built or
 * painted.
 */
#include "features/sick/widgets/sick_markers.h"

#include "core/format/formatters.h"
#include "core/models/sick_models.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/sick_marks.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {


constexpr int kCardRadius = 12;
constexpr int kCardPadding = 16;
constexpr int kDayColumnWidth = 72;
constexpr int kChipGap = 12;
// The rows' texts line up whatever the chip says.
constexpr qreal kChipMinWidth = 40;

// At most two lines, the second cut with an ellipsis; the whole text as plain tool tip.
class TwoLineLabel final : public QLabel {
public:
    TwoLineLabel(QString text, QWidget *parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        // Ignoring the width hint lets a long text shrink with the row instead of widening it. It
        // also keeps the changing text in resizeEvent from altering the width the layout gives.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Screen readers get the full text even when the visible one is cut.
        setAccessibleName(m_full);
        setText(m_full);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // Two lines are reserved even for a short text, so rows keep the same height.
        return {QLabel::sizeHint().width(), fontMetrics().lineSpacing() * 2};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The cut is measured with the font of the moment and redone only on a resize, so set the
        // font before the label is laid out, as SickDayRow does.
        QLabel::resizeEvent(event);
        const QFontMetrics metrics = fontMetrics();
        const int width = std::max(this->width(), 24);
        // Break the first line where it would wrap, cut the rest.
        int cut = m_full.size();
        // Steps back one space at a time until the first line fits. "Frühdienst Station Nord" has
        // 23 characters; if only the first two words fit, cut goes from 23 to 18. With no space
        // left lastIndexOf gives -1 and cut becomes 0, which ends the loop.
        while (cut > 0 && metrics.horizontalAdvance(m_full.left(cut)) > width)
            cut = std::max(0, int(m_full.lastIndexOf(u' ', cut - 1)));
        const QString first = m_full.left(cut);
        const QString rest = m_full.mid(cut).trimmed();
        // A cut of 0 means that even the first word is too wide, so the whole text is elided on
        // one line. An empty rest means that it all fits, and elidedText returns it unchanged.
        const QString shown = cut == 0 || rest.isEmpty()
            ? metrics.elidedText(m_full, Qt::ElideRight, width)
            : first + u'\n' + metrics.elidedText(rest, Qt::ElideRight, width);
        // setText triggers a new layout pass, so an unchanged text is not set again.
        if (text() != shown)
            setText(shown);
        // simplified() turns the inserted line break back into a space. A text that is merely
        // wrapped therefore counts as whole and gets no tool tip; one with an ellipsis does.
        const bool whole = shown.simplified() == m_full.simplified();
        setToolTip(whole ? QString() : plainToolTip(m_full));
    }

private:
    QString m_full;
};

} // namespace

TextStyle sickTextStyle(qreal pixelSize, int weight)
{
    TextStyle style;
    style.pixelSize = pixelSize;
    style.weight = weight;
    return style;
}

QLabel *sickPlainLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(sickTextStyle(pixelSize, weight).font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The card takes over the pill in either case: with a title it becomes a child, without one it is
// deleted later, so the caller must not keep using it. Without a title titleLabel() stays null.
SickSection::SickSection(std::optional<QString> title, Pill *pill, int spacing, QWidget *parent) : QFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(DesignTokens::kSpaceM);
    if (title) {
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(DesignTokens::kSpaceS);
        m_title = sickPlainLabel(*title, 15, 700, DesignTokens::of(this).textPrimary(), this);
        m_title->setObjectName(u"sick-section-title"_s);
        m_title->setWordWrap(true);
        head->addWidget(m_title, 1, Qt::AlignBaseline);
        if (pill) {
            pill->setParent(this);
            head->addWidget(pill, 0, Qt::AlignVCenter);
        }
        column->addLayout(head);
    } else if (pill) {
        // A pill needs the title's row.
        pill->deleteLater();
    }
    m_children = new QVBoxLayout;
    m_children->setContentsMargins(0, 0, 0, 0);
    m_children->setSpacing(spacing);
    column->addLayout(m_children);
}

void SickSection::addChild(QWidget *child)
{
    child->setParent(this);
    m_children->addWidget(child);
}

void SickSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(sickColors().cardBorder, 1));
    painter.setBrush(sickColors().cardFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

// Code, label and colour are copied even for a skipped day; sickOriginalChip ignores them once
// free is set.
SickOriginalChipData SickOriginalChipData::day(const SickDayDto &day)
{
    return SickOriginalChipData{day.originalCode, day.originalLabel, day.originalColor,
                                day.state == SickDayState::Skipped};
}

QWidget *sickOriginalChip(const SickOriginalChipData &data, QWidget *parent)
{
    // Checked first, so free wins over a code or label that is also present.
    if (data.free)
        return ShiftChip::hex(u"–"_s, std::nullopt, ShiftChipSize::Large, {.free = true, .minWidth = kChipMinWidth}, parent);
    const auto present = [](const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); };
    // Blank counts as missing: a code of two spaces with the label "Nachtdienst" shows
    // "Nachtdienst", and with both blank the chip shows "?".
    const QString code = present(data.code) ? *data.code : present(data.label) ? *data.label : u"?"_s;
    // A missing or blank colour falls back to grey, so a planned duty still has a filled-in colour
    // value and is told apart from a free day.
    const std::optional<QString> color = present(data.color) ? data.color : std::optional<QString>(u"#9E9E9E"_s);
    return ShiftChip::hex(code, color, ShiftChipSize::Large, {.minWidth = kChipMinWidth}, parent);
}

SickDayRow::SickDayRow(SickDayRowData data, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // The fixed height keeps spare room in a column from stretching the rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceSM);
    // The gaps differ from column to column, so they are added one by one below instead of through
    // the layout's spacing.
    row->setSpacing(0);
    QLabel *day = sickPlainLabel(formatWeekdayDayMonth(data.day), 14, 600, tokens.textPrimary(), this);
    day->setObjectName(u"sick-day-row-day"_s);
    // A fixed width makes the chips of all rows start at the same x, whatever the date's length.
    day->setFixedWidth(kDayColumnWidth);
    row->addWidget(day);
    QWidget *chip = sickOriginalChip(data.chip, this);
    chip->setObjectName(u"sick-day-row-chip"_s);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addSpacing(kChipGap);
    auto *text = new TwoLineLabel(data.text, this);
    text->setObjectName(u"sick-day-row-text"_s);
    text->setFont(sickTextStyle(13).font(text->font()));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, sickColors().hintText);
    text->setPalette(palette);
    // The text alone has a stretch factor, so it takes the width that the day, chip and trailing
    // control leave.
    row->addWidget(text, 1);
    row->addSpacing(DesignTokens::kSpaceS);
    // A trailing widget replaces the pill and becomes the row's child, so the row deletes it.
    QWidget *end = trailing ? trailing : sickDayPill(false, this);
    end->setParent(this);
    row->addWidget(end, 0, Qt::AlignVCenter);
}

void SickDayRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(sickColors().hairline, 1));
    // The line runs along the row's own top edge, so stacked rows are separated and the first one
    // has a line above it too. At y = 0.5 the 1 px pen lies on the topmost pixel row.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
