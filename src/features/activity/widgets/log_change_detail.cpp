/*
 * Builds the detail panel of one plan change and opens it in an adaptive sheet.
 * showLogChangeDetail() hands the sheet a builder that creates a LogChangeDetailView, whose header
 * stays in place while the body below it scrolls. The body runs from the before and after values
 * through extra lines, actor, comment and note to the day's history and a button leading to the
 * plan. That button only sets a shared flag and dismisses the sheet; the sheet's closing callback
 * reads the flag and then calls the caller's function.
 */
#include "features/activity/widgets/log_change_detail.h"

#include "core/format/formatters.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "features/activity/log_wording.h"
#include "features/activity/widgets/log_view_colors.h"
#include "features/activity/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper limits handed to the sheet; the width also serves as the base of the view's size hint.
constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 760;
constexpr qreal kSheetShare = 0.88;
constexpr int kNodeDiameter = 12;
// Wider than the node, so the 12 wide circle has 4 free on either side.
constexpr int kNodeColumn = 20;

const LogViewColors &detailColors()
{
    return logViewColors();
}

QLabel *detailLabel(const QString &text, qreal size, int weight, const QColor &color, QWidget *parent,
                    const QString &key = {})
{
    QLabel *label = logLabel(text, size, weight, color, parent);
    // An empty key leaves the label without an object name.
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

// A column of the before and after panel.
QWidget *valueColumn(const QString &caption, const std::optional<PlanCellValue> &value, bool rejected,
                     const QColor &fill, const QString &key, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *column = new QFrame(parent);
    column->setObjectName(key);
    // Without this the frame would not paint the Window colour set just below.
    column->setAutoFillBackground(true);
    QPalette palette = column->palette();
    palette.setColor(QPalette::Window, fill);
    column->setPalette(palette);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                               DesignTokens::kSpaceM);
    layout->setSpacing(DesignTokens::kSpaceXsS);
    auto *label = detailLabel(caption, 11, QFont::Bold, tokens.textSecondary(), column);
    // Works on a copy of the label's font, so size and weight stay and only the spacing changes.
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(spaced);
    layout->addWidget(label);
    // A rejected change left the plan as it was, so a sentence stands here in place of the chip,
    // times and hours.
    if (rejected) {
        layout->addWidget(detailLabel(u"abgelehnt – unverändert"_s, 13, QFont::Normal, tokens.textSecondary(), column,
                                    key + u"-rejected"_s));
    } else {
        auto *chip = new LogCellChip(value, false, ShiftChipSize::Regular, column);
        chip->setObjectName(key + u"-chip"_s);
        layout->addWidget(chip, 0, Qt::AlignLeft);
        // The separate times line is for coded values; one without a code is already named by its
        // times. A missing value passes this test but has no times, so it gets no line either.
        const bool coded = !value || (value->code && !value->code->isEmpty());
        if (const QString times = logTimes(value); coded && !times.isEmpty())
            layout->addWidget(detailLabel(times, 14, QFont::DemiBold, tokens.textPrimary(), column, key + u"-times"_s));
        // For a free day logWorkLine() would only say "frei", so the line is dropped.
        if (!logIsFreeDash(value))
            layout->addWidget(
                detailLabel(logWorkLine(value), 12, QFont::Normal, tokens.textSecondary(), column, key + u"-work"_s));
    }
    // Keeps the content at the top when the other column is taller.
    layout->addStretch(1);
    return column;
}

// The before and after panel: two equal columns in one card.
QWidget *beforeAfter(const PlanChange &change, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"logDetailBeforeAfter"_s);
    setThemeVariant(card, ThemeVariant::Card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                            DesignTokens::kLineWidth);
    row->setSpacing(0);
    const bool rejected = change.status == PlanChangeStatus::Rejected;
    // The old value is never marked as rejected, whatever the status; only the column of the new
    // value takes the flag. Both columns have the same stretch, which keeps them equally wide.
    row->addWidget(valueColumn(u"VORHER"_s, change.before, false, detailColors().beforeFill, u"log-detail-before"_s, card), 1);
    row->addWidget(divider(Qt::Vertical, {.color = detailColors().panelDivider}, card));
    row->addWidget(valueColumn(u"JETZT"_s, change.after, rejected, DesignTokens::of().canvas(), u"log-detail-after"_s,
                               card),
                   1);
    return card;
}

// A grey rounded box around a comment or note.
QWidget *textBox(const QString &text, const QString &key, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(key);
    setFillLook(box, detailColors().boxFill, 8);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    layout->addWidget(detailLabel(text, 13, QFont::Normal, detailColors().boxText, box));
    return box;
}

// One row of the history: the node on the left, title and meta line on the right. The entry that
// belongs to the shown change gets its own object name, a bolder title and a filled node.
QWidget *timelineItem(const PlanDayHistoryEntry &entry, std::optional<qint64> viewerId, bool current, bool last,
                      QWidget *parent)
{
    auto *item = new QWidget(parent);
    item->setObjectName(current ? u"log-detail-history-current"_s : u"log-detail-history-entry"_s);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceSM);
    // The node grows to the full height of the row, which lets its line reach the next row.
    row->addWidget(new LogTimelineNode(entry.kind, current, last, item));
    auto *texts = new QVBoxLayout;
    // The gap between entries sits inside the row and not between rows, so the line crosses it
    // without a break. The last entry needs no gap.
    texts->setContentsMargins(0, 0, 0, last ? 0 : DesignTokens::kSpaceML);
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(detailLabel(logHistoryTitle(entry), 13, current ? QFont::Bold : QFont::DemiBold,
                               DesignTokens::of().textPrimary(), item));
    texts->addWidget(
        detailLabel(logHistoryMeta(entry, viewerId), 12, QFont::Normal, DesignTokens::of().textSecondary(), item));
    row->addLayout(texts, 1);
    return item;
}

// Day, title and, on request, the person with the station, next to the close button. The station
// appears only together with the person.
QWidget *detailHeader(const PlanChange &change, bool showPerson, const std::function<void()> &onClose, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of();
    auto *box = new QWidget(parent);
    box->setObjectName(u"log-detail-header"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    texts->addWidget(detailLabel(formatLongDay(change.date), 12, QFont::Normal, tokens.textSecondary(), box,
                               u"log-detail-day"_s));
    texts->addWidget(
        detailLabel(logDetailTitle(change), 19, QFont::Bold, tokens.textPrimary(), box, u"log-detail-title"_s));
    if (showPerson) {
        QString person = change.user.displayName;
        if (change.station)
            person += u" · "_s + change.station->name;
        texts->addWidget(detailLabel(person, 12, QFont::Normal, tokens.textSecondary(), box, u"log-detail-person"_s));
    }
    row->addLayout(texts, 1);
    auto *close = new QToolButton(box);
    close->setObjectName(u"log-detail-close"_s);
    close->setAutoRaise(true);
    close->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(u"Schließen"_s);
    close->setAccessibleName(u"Schließen"_s);
    close->setCursor(Qt::PointingHandCursor);
    // The callback is copied into the connection and may be empty; calling an empty std::function
    // would throw, hence the test.
    QObject::connect(close, &QToolButton::clicked, box, [onClose] {
        if (onClose)
            onClose();
    });
    // Aligned to the top, so the button stays beside the day line however many lines the texts
    // take.
    row->addWidget(close, 0, Qt::AlignTop);
    return box;
}

} // namespace

// Collects what the panel says beyond the two values: the swap partner and the other day, the
// time-off range and the sickness range. Each part depends on its own record, so the list may be
// empty.
QStringList LogChangeDetailView::extraLines(const PlanChange &change)
{
    QStringList lines;
    if (change.swap) {
        const PlanChangeSwap &swap = *change.swap;
        if (swap.counterpart && !swap.counterpart->displayName.isEmpty())
            lines << u"Tausch mit "_s + swap.counterpart->displayName;
        // The other day of a swap with its value before and after; a missing value reads "frei".
        if (swap.otherDate)
            lines << u"Gegentag "_s + logDay(*swap.otherDate) + u": "_s + logValueText(swap.otherBefore) + u" → "_s
                         + logValueText(swap.otherAfter);
    }
    // A range needs its first day, so a record without one gives no line. Three days from 3 March
    // 2025 on the account "NG" give "NG Mo 03.–Mi 05.03. · 3 Tage", and any minutes follow after
    // that.
    if (change.timeOff && change.timeOff->from) {
        const PlanChangeTimeOff &timeOff = *change.timeOff;
        QString line = timeOff.accountLabel + u' ' + logRange(*timeOff.from, timeOff.to);
        if (timeOff.days > 1)
            line += u" · "_s + logDays(timeOff.days);
        if (timeOff.minutes > 0)
            line += u" · "_s + formatMinutes(timeOff.minutes, {.withUnit = true});
        lines << line;
    }
    // Unlike time off, the sick line names its length even for a single day, as "1 Tag".
    if (change.sick && change.sick->from)
        lines << u"Krank "_s + logRange(*change.sick->from, change.sick->to) + u" · "_s + logDays(change.sick->days);
    return lines;
}

// Builds the whole view once from the change. Nothing updates it later, so another change needs a
// new view. Both callbacks may be empty.
LogChangeDetailView::LogChangeDetailView(const PlanChange &change, std::optional<qint64> viewerId, bool showPerson,
                                         std::function<void()> onClose, std::function<void()> onShowInPlan,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"log-change-detail"_s);
    const DesignTokens &tokens = DesignTokens::of();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Added to the outer column and not to the body, so day, title and close button stay visible
    // while scrolling.
    m_header = detailHeader(change, showPerson, onClose, this);
    column->addWidget(m_header);

    // Created without a parent; it is filled first and handed to the scroll area at the end of the
    // constructor.
    m_content = new QWidget;
    m_content->setObjectName(u"log-detail-body"_s);
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(DesignTokens::kSpaceSM);
    body->addWidget(beforeAfter(change, m_content));
    for (const QString &line : extraLines(change))
        body->addWidget(detailLabel(line, 12, QFont::Normal, tokens.textSecondary(), m_content, u"log-detail-extra"_s));
    body->addWidget(
        detailLabel(logActorLine(change, viewerId), 12, QFont::Normal, tokens.textPrimary(), m_content,
                  u"log-detail-actor"_s));
    if (const std::optional<QString> comment = logCommentText(change, viewerId))
        body->addWidget(textBox(*comment, u"logDetailComment"_s, m_content));
    // An empty note gets no box.
    if (change.note && !change.note->isEmpty())
        body->addWidget(textBox(u"Notiz: "_s + *change.note, u"logDetailNote"_s, m_content));
    // Without history the heading is left out too.
    if (!change.history.isEmpty()) {
        body->addSpacing(DesignTokens::kSpaceXs);
        body->addWidget(detailLabel(u"Verlauf dieses Tages"_s, 14, QFont::Bold, tokens.textPrimary(), m_content,
                                  u"log-detail-history-heading"_s));
        auto *timeline = new QWidget(m_content);
        timeline->setObjectName(u"log-detail-timeline"_s);
        auto *items = new QVBoxLayout(timeline);
        items->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
        // No spacing here, as the rows bring their own gap; spacing would tear the line between
        // the nodes.
        items->setSpacing(0);
        for (qsizetype i = 0; i < change.history.size(); ++i) {
            const PlanDayHistoryEntry &entry = change.history.at(i);
            // Matched by the id of the change. An entry without one is never highlighted, so it
            // can happen that no row is.
            const bool current = entry.changeId && *entry.changeId == change.id;
            items->addWidget(timelineItem(entry, viewerId, current, i == change.history.size() - 1, timeline));
        }
        body->addWidget(timeline);
    }
    body->addSpacing(DesignTokens::kSpaceXsS);
    auto *show = new QPushButton(tintedIcon(Icon::CalendarMonth, tokens.textOnAccent()), u"Im Dienstplan zeigen"_s,
                                 m_content);
    show->setObjectName(u"log-detail-show-in-plan"_s);
    setThemeVariant(show, ThemeVariant::FilledButton);
    show->setMinimumHeight(DesignTokens::kControlHeight);
    show->setCursor(Qt::PointingHandCursor);
    // The callback is captured by value because it is called long after the constructor has
    // returned.
    connect(show, &QPushButton::clicked, this, [onShowInPlan] {
        if (onShowInPlan)
            onShowInPlan();
    });
    body->addWidget(show);

    m_scroll = verticalScrollArea(m_content, this);
    m_scroll->setObjectName(u"log-detail-scroll"_s);
    column->addWidget(m_scroll, 1);
}

// The height the view would need to show everything without scrolling: a header of 60 and a body
// of 500 give 560. The body is measured through its own layout, since a scroll area's hint does
// not stand for its full content.
int LogChangeDetailView::heightForWidth(int width) const
{
    // Wrapped labels make the height depend on the width, so that is asked first; the plain hint
    // serves when it does not.
    const int headerHeight = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                             : m_header->sizeHint().height();
    QLayout *body = m_content->layout();
    const int bodyHeight = body->hasHeightForWidth() ? body->totalHeightForWidth(width) : body->sizeHint().height();
    return headerHeight + bodyHeight;
}

QSize LogChangeDetailView::sizeHint() const
{
    // 40 less than the widest sheet, so the height is measured for 480.
    const int width = kDialogWidth - 40;
    return {width, heightForWidth(width)};
}

QSize LogChangeDetailView::minimumSizeHint() const
{
    // Only the header has to fit; the body can scroll, so the sheet may shrink well below the full
    // height.
    return {0, m_header->minimumSizeHint().height()};
}

// The width is fixed and the height expands, so the node follows the height of the texts beside
// it.
LogTimelineNode::LogTimelineNode(PlanChangeKind kind, bool current, bool last, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_current(current), m_last(last)
{
    setFixedWidth(kNodeColumn);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize LogTimelineNode::sizeHint() const
{
    // The circle plus 3 above and below, 18 in all.
    return {kNodeColumn, kNodeDiameter + 6};
}

void LogTimelineNode::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = logKindColor(m_kind);
    const qreal x = width() / 2.0;
    // In the column of 20 the centre is at 10, so the circle spans 4 to 16 across and 3 to 15
    // down.
    const QRectF circle(x - kNodeDiameter / 2.0, 3, kNodeDiameter, kNodeDiameter);
    // The line starts 2 below the circle and runs to the bottom edge, where the next row begins.
    // The last node has nothing to lead to.
    if (!m_last) {
        painter.setPen(QPen(detailColors().timelineLine, 2));
        painter.drawLine(QPointF(x, circle.bottom() + 2), QPointF(x, height()));
    }
    painter.setPen(QPen(color, 3));
    // The current entry is filled with the colour of its kind; the others show it just as a ring.
    painter.setBrush(m_current ? color : detailColors().nodeFill);
    // The pen is 3 wide and centred on the outline, so moving in by half of that keeps the outer
    // edge at the full diameter.
    painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Opens the panel for a copy of the change and returns what showAdaptiveSheet() gives back, or a
// null pointer without a context widget.
ModalOverlay *showLogChangeDetail(QWidget *context, const PlanChange &change, std::function<void()> onShowInPlan,
                                  std::optional<qint64> viewerId, bool showPerson)
{
    if (!context)
        return nullptr;
    // Set by the button; the plan opens only once the panel is gone.
    auto showAfterClose = std::make_shared<bool>(false);
    // Captures by value, since the builder must not depend on the caller's references. The flag is
    // shared because the button inside the view sets it and the closing callback reads it.
    SheetBuilder builder = [change, viewerId, showPerson, showAfterClose](ModalOverlay *sheet,
                                                                          std::function<void()> close) {
        // Turns null once the sheet is destroyed, so a late click cannot reach a dead object.
        QPointer<ModalOverlay> guard(sheet);
        return new LogChangeDetailView(change, viewerId, showPerson, close, [guard, showAfterClose] {
            *showAfterClose = true;
            if (guard)
                guard->dismiss();
        });
    };
    AdaptiveSheetOptions options;
    options.maxWidth = kDialogWidth;
    options.maxHeight = kDialogHeight;
    options.sheetHeightShare = kSheetShare;
    // The view brings its own scroll area and keeps its header out of it; scrolling the whole
    // sheet would move the header too.
    options.scrollable = false;
    return showAdaptiveSheet(context, builder, options,
                             [showAfterClose, onShowInPlan = std::move(onShowInPlan)](const std::any &) {
                                 // The flag stays false when the panel is closed any other way,
                                 // such as with the close button, and the plan is then not opened.
                                 if (*showAfterClose && onShowInPlan)
                                     onShowInPlan();
                             });
}
