/*
 * Turns a time-off result into a fixed column of widgets, built once in the constructor; another
 * result needs another view. The requests are copied and sorted by date first, and the headline's
 * title, its summary and the day rows all read that sorted copy. Skipped days and findings follow
 * as sections that appear only when they have content. The icon line is independent of the result
 * view and shares just the label helper with it, which fixes the text format, font and colour.
 */
#include "features/time_off/time_off_result_view.h"

#include "core/format/formatters.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "features/time_off/time_off_texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInfoIconSize = 16;
constexpr int kDayColumnWidth = 78;
constexpr int kFindingGap = 8;

// Plain text format makes markup in a server text appear literally instead of being rendered. A
// style without a colour leaves the label's palette as it is.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font(label->font()));
    if (style.color) {
        // Changing a copy of the current palette keeps its other colour roles.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *style.color);
        label->setPalette(p);
    }
    return label;
}

// The numeric form does not depend on the user's language, so the object names built from it stay
// the same everywhere, such as time-off-result-day-2025-02-03.
QString dayKey(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString minutesText(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

// Picks the title by the first case that fits: no request, at least one not approved, the user's
// own, entered for someone else. One undecided request among three is enough for the waiting
// title. The person's name is used in the last case only.
QString titleOf(const QList<TimeOffRequestDto> &requests, bool ownRequest, const std::optional<QString> &personName)
{
    // Must come before the approval test, because all_of is true for an empty list and would
    // announce an approval.
    if (requests.isEmpty())
        return u"Kein Tag beantragt."_s;
    const bool allApproved = std::all_of(requests.cbegin(), requests.cend(), [](const TimeOffRequestDto &request) {
        return request.status == TimeOffStatus::Approved;
    });
    if (!allApproved)
        return u"Beantragt – die Stationsleitung entscheidet."_s;
    if (ownRequest)
        return u"Genehmigt – gilt sofort."_s;
    return u"Eingetragen – gilt sofort. "_s + personName.value_or(u"Die Person"_s) + u" wird benachrichtigt."_s;
}

// A single request is described by its own date, kind and minutes; otherwise the count and the
// result's total are shown. The first request's account label stands as the unit for the whole
// total.
QString summaryOf(const QList<TimeOffRequestDto> &requests, const TimeOffResultDto &result)
{
    const QString unit = requests.isEmpty() ? u"NG"_s : requests.first().accountType.label;
    // An empty list also skips this branch and ends up as "0 Tage" with the "NG" unit.
    if (requests.size() == 1) {
        const TimeOffRequestDto &request = requests.first();
        return formatWeekdayDayMonth(request.date) + u" · "_s + timeOffWhat(request) + u" · "_s + minutesText(request.minutes)
            + u' ' + unit;
    }
    return QString::number(requests.size()) + u" Tage · "_s + minutesText(result.totalMinutes()) + u' ' + unit;
}

// A card holding rows one under the other.
QFrame *rowCard(const QString &name, const CardDecoration &look, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    setBoxLook(card, look);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceXs, DesignTokens::kSpaceM,
                             DesignTokens::kSpaceXs);
    // The rows bring their own vertical padding and paint their own divider, so the layout adds no
    // gap between them.
    rows->setSpacing(0);
    return card;
}

} // namespace

// The given colour affects the icon only; the text keeps the primary text colour.
TimeOffInfoLine::TimeOffInfoLine(Icon icon, const QString &text, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    // Set before the icon is created, since the icon is drawn with this colour and iconColor()
    // reports the same value.
    m_iconColor = color.value_or(t.textSecondary());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    QLabel *symbol = iconLabel(icon, m_iconColor, kInfoIconSize, this);
    symbol->setObjectName(u"time-off-info-icon"_s);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = plainLabel(text, DesignTokens::numeric(t.textStyle(TextRole::BodyMedium).withColor(t.textPrimary())),
                        this);
    m_text->setObjectName(u"time-off-info-text"_s);
    m_text->setWordWrap(true);
    // The stretch gives the text all remaining width to wrap in, and the top alignment keeps the
    // icon beside the first line when there are several.
    row->addWidget(m_text, 1, Qt::AlignTop);
}

QString TimeOffInfoLine::text() const
{
    return m_text->text();
}

// All labels of the row share one ink, so muting greys the day, the detail and the trailing text
// together. Only the day is set in a heavier weight.
TimeOffResultView::DayRow::DayRow(bool first, const QString &label, const QString &detail, const QString &trailing,
                                  bool muted, QWidget *parent)
    : QWidget(parent), m_first(first), m_muted(muted)
{
    const DesignTokens &t = DesignTokens::of(this);
    const QColor ink = muted ? t.textSecondary() : t.textPrimary();
    const TextStyle body = DesignTokens::numeric(t.textStyle(TextRole::BodyMedium).withPixelSize(13).withColor(ink));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceS);
    m_label = plainLabel(label, body.withWeight(QFont::DemiBold), this);
    // Each row has its own layout, so only a fixed width makes the details of different rows start
    // at the same position.
    m_label->setFixedWidth(kDayColumnWidth);
    row->addWidget(m_label, 0, Qt::AlignTop);
    m_detail = plainLabel(detail, body, this);
    m_detail->setWordWrap(true);
    row->addWidget(m_detail, 1, Qt::AlignTop);
    // Without a trailing text no label is created: the pointer stays null and the detail gets the
    // full remaining width.
    if (!trailing.isEmpty()) {
        m_trailing = plainLabel(trailing, body, this);
        m_trailing->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(m_trailing, 0, Qt::AlignTop);
    }
}

QString TimeOffResultView::DayRow::label() const
{
    return m_label->text();
}

QString TimeOffResultView::DayRow::detail() const
{
    return m_detail->text();
}

QString TimeOffResultView::DayRow::trailing() const
{
    // Rows without a trailing label report an empty string.
    return m_trailing ? m_trailing->text() : QString();
}

// The line is painted over the top pixel of the row's own area, inside its padding, so it adds no
// height. Its colour is looked up at each paint, whereas the label colours are set once in the
// constructor.
void TimeOffResultView::DayRow::paintEvent(QPaintEvent *)
{
    if (m_first)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), DesignTokens::of(this).divider());
}

TimeOffResultView::TimeOffResultView(const TimeOffResultDto &result, bool ownRequest,
                                     std::optional<QString> personName, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    setObjectName(u"time-off-result"_s);
    QList<TimeOffRequestDto> requests = result.requests;
    // A stable sort keeps requests of the same date in the order in which the result lists them.
    // Only the copy is reordered.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const TimeOffRequestDto &a, const TimeOffRequestDto &b) { return a.date < b.date; });
    // Filtering before any widget is built lets the section title and the closing note depend on
    // whether something is really shown.
    QList<Finding> shown;
    for (const Finding &finding : result.findings) {
        if (finding.severity == Severity::Violation || finding.severity == Severity::Warning)
            shown.append(finding);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tone tells only whether anything was requested: requests still waiting for a decision
    // also get the success tone, and the title carries the difference.
    auto *headline = new NoticeBox(summaryOf(requests, result),
                                   requests.isEmpty() ? NoticeTone::Warning : NoticeTone::Success,
                                   titleOf(requests, ownRequest, personName), std::nullopt, this);
    headline->setObjectName(u"time-off-result-headline"_s);
    column->addWidget(headline);

    // For a single request the headline already names the day and its minutes, so the list starts
    // at two.
    if (requests.size() >= 2) {
        column->addWidget(new DetailSectionTitle(u"Beantragte Tage"_s, this));
        QFrame *card = rowCard(u"time-off-result-days"_s, t.cardDecoration(), this);
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const TimeOffRequestDto &request = requests.at(i);
            auto *row = new DayRow(i == 0, formatWeekdayDayMonth(request.date), timeOffWhat(request), minutesText(request.minutes),
                                   false, card);
            row->setObjectName(u"time-off-result-day-"_s + dayKey(request.date));
            card->layout()->addWidget(row);
        }
        column->addWidget(card);
    }

    // Skipped days keep the order of the result. Their rows are muted, with the reason as detail
    // and no minutes.
    if (!result.skipped.isEmpty()) {
        column->addWidget(new DetailSectionTitle(u"Übersprungen"_s, this));
        QFrame *card = rowCard(u"time-off-result-skipped"_s, t.cardDecoration(t.pageBackground()), this);
        for (qsizetype i = 0; i < result.skipped.size(); ++i) {
            const TimeOffSkippedDayDto &day = result.skipped.at(i);
            auto *row = new DayRow(i == 0, formatWeekdayDayMonth(day.date), day.reason, QString(), true, card);
            row->setObjectName(u"time-off-skipped-"_s + dayKey(day.date));
            card->layout()->addWidget(row);
        }
        column->addWidget(card);
    }

    if (!shown.isEmpty()) {
        column->addWidget(new DetailSectionTitle(u"Hinweise"_s, this));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Finding &finding = shown.at(i);
            // The gap goes between boxes only; the first one follows its section title directly.
            if (i > 0)
                column->addSpacing(kFindingGap);
            auto *box = new NoticeBox(finding.message,
                                      finding.severity == Severity::Violation ? NoticeTone::Violation
                                                                              : NoticeTone::Warning,
                                      finding.title, std::nullopt, this);
            // The index keeps names distinct when one rule reports twice: the boxes then end in -0
            // and -1. It counts the shown findings, not those left out.
            box->setObjectName(u"time-off-warning-"_s + finding.ruleId + u'-' + QString::number(i));
            column->addWidget(box);
        }
        column->addSpacing(kFindingGap);
        // The wording follows from who made the request, not from its status.
        QLabel *note = plainLabel(
            u"Hinweise sperren nie – "_s
                + (ownRequest ? u"die Stationsleitung sieht sie bei der Entscheidung."_s
                              : u"der Eintrag gilt trotzdem."_s),
            t.textStyle(TextRole::BodySmall).withColor(t.textSecondary()), this);
        note->setObjectName(u"time-off-result-note"_s);
        note->setWordWrap(true);
        column->addWidget(note);
    }
}
