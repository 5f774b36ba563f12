/*
 * Shows the history as a scrolling list grouped by local day, with cards for runs of cell changes,
 * separate milestone rows and a day header that stays at the top while its day scrolls.
 * HistoryList passes the entries to the model, which flattens them into rows through
 * historyListRows; the delegate paints straight from the model, and the view reuses that painting
 * for the pinned header. Opening a tappable row sends its person and day out as
 * cellHistoryRequested. Swap parties missing from the given pairs are watched through a provider
 * and reach the model later.
 */
#include "features/plan/history/history_list.h"

#include "core/format/formatters.h"
#include "core/models/swap_models.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/state_views.h"
#include "features/plan/history/history_widgets.h"
#include "features/swaps/swap_providers.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGap = 10;
constexpr qreal kRowCardPadding = 12;

int sideMargin(bool wide)
{
    return wide ? 24 : 12;
}

// The day on which the change was made, which groups the rows; entry.date is the plan day that was
// changed and can differ from it.
QDate localDay(const PlanHistoryEntryDto &entry)
{
    return entry.timestamp.toLocalTime().date();
}

// Callers subtract paddings, badges and dates from the width without checking, so a narrow row can
// give a negative value; it is raised to 0 here.
QString elided(const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

// Draws text on one line with its top at top; gives its advance.
qreal drawLine(QPainter &painter, const QFont &font, const QColor &color, qreal x, qreal top, const QString &text)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, top + metrics.ascent()), text);
    return metrics.horizontalAdvance(text);
}

// The chips of a change, vertically centred on centreY; gives the right edge.
qreal paintChange(QPainter &painter, const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, qreal x,
                  qreal centreY, bool compact)
{
    const HistoryValueChipLook old = HistoryValueChipLook::of(HistoryValue::parse(entry.oldValue), plan, true, compact);
    const HistoryValueChipLook next = HistoryValueChipLook::of(historyNewValue(entry), plan, false, compact);
    const QSizeF oldSize = old.measure();
    old.paint(painter, QRectF(QPointF(x, centreY - oldSize.height() / 2), oldSize));
    x += oldSize.width() + 5;
    const qreal arrow = compact ? 14 : 16;
    paintIcon(painter, QRectF(x, centreY - arrow / 2, arrow, arrow), Icon::ArrowForward,
              DesignTokens::of().textSecondary());
    x += arrow + 5;
    const QSizeF nextSize = next.measure();
    next.paint(painter, QRectF(QPointF(x, centreY - nextSize.height() / 2), nextSize));
    return x + nextSize.width();
}

qreal paintBadges(QPainter &painter, const QList<HistoryBadgeLook> &badges, qreal x, qreal centreY)
{
    for (const HistoryBadgeLook &badge : badges) {
        const QSizeF size = badge.measure();
        badge.paint(painter, QRectF(QPointF(x, centreY - size.height() / 2), size));
        x += size.width() + 5;
    }
    return x;
}

// Has to add up exactly as paintBadges advances, including the 5 px after the last badge: badges
// of 40 and 60 px give 110. paintWideRow uses the sum to align the badges to the right.
qreal badgesWidth(const QList<HistoryBadgeLook> &badges)
{
    qreal width = 0;
    for (const HistoryBadgeLook &badge : badges)
        width += badge.measure().width() + 5;
    return width;
}

// Paints the slice of a card that belongs to one row. Where the card goes on above or below, the
// decoration is drawn 12 px beyond the row and clipped, so its corners and edge fall outside. A
// middle row from 100 to 160 draws a card from 88 to 172 and shows only its own part.
void paintCardPart(QPainter &painter, const QRectF &rect, const HistoryListRow &row)
{
    // The card's rounded corners show only on its first and last rows.
    QRectF card = rect;
    if (!row.firstInCard)
        card.setTop(card.top() - 12);
    if (!row.lastInCard)
        card.setBottom(card.bottom() + 12);
    painter.save();
    // Without the clip the enlarged card would paint over the neighbouring rows.
    painter.setClipRect(rect);
    DesignTokens::of().cardDecoration().paint(painter, card);
    // The divider belongs to the lower of two rows, so a card with a single change has none.
    if (!row.firstInCard)
        painter.fillRect(QRectF(rect.left() + 12, rect.top(), rect.width() - 24, 1), DesignTokens::of().divider());
    painter.restore();
}

void paintPhoneRow(QPainter &painter, const QRectF &card, const HistoryListModel &model, const HistoryListRow &row)
{
    const DesignTokens &t = DesignTokens::of();
    const PlanHistoryEntryDto &entry = model.entry(row.entry);
    const std::optional<SwapParties> parties = model.partiesOf(entry);
    const QString subject = historyRowSubject(entry);
    const qreal top = card.top() + kRowCardPadding;
    AvatarInitials::paint(painter, QRectF(card.left() + kRowCardPadding, top, 34, 34), subject,
                          historyAvatarColor(subject));
    const qreal left = card.left() + kRowCardPadding + 34 + 12;
    // The same condition as isTappable in the narrow layout; the two must agree, or the chevron
    // would promise something a tap does not do.
    const bool tappable = entry.targetUser && entry.date;
    // A tappable row gives up 22 px for the chevron: 18 px for the icon and 4 px of space before
    // it.
    const qreal right = card.right() - kRowCardPadding - (tappable ? 22 : 0);

    const QFont bold = roleFont(TextRole::TitleSmall, 14, 700);
    const QFont grey = styleFont(DesignTokens::numeric(), 12, 400);
    const QString day = entry.date ? formatWeekdayDayMonth(*entry.date) : QString();
    // The date's width and its 8 px of space are set aside first, so a long name is shortened and
    // the date after it stays whole.
    const qreal dayWidth = day.isEmpty() ? 0 : QFontMetricsF(grey).horizontalAdvance(day) + 8;
    const qreal used = drawLine(painter, bold, t.textPrimary(), left, top - 1, elided(bold, subject, right - left - dayWidth));
    // Follows directly after the name as drawn, using the advance that drawLine returned, so a
    // short name leaves no hole before the date.
    if (!day.isEmpty())
        drawLine(painter, grey, t.textSecondary(), left + used + 8, top + 1, day);

    const qreal changeCentre = top + 33;
    painter.save();
    // Chips and badges are not shortened to fit, so the clip cuts whatever would run into the
    // chevron or out of the card.
    painter.setClipRect(QRectF(left, changeCentre - 12, right - left, 24));
    const qreal after = paintChange(painter, entry, model.plan(), left, changeCentre, true);
    paintBadges(painter, historyBadges(entry), after + 8, changeCentre);
    painter.restore();

    const QString meta = historyClock(entry) + u" · "_s + historyRowAuthor(entry, parties);
    drawLine(painter, grey, t.textSecondary(), left, top + 47, elided(grey, meta, right - left));
    if (tappable) {
        paintIcon(painter, QRectF(card.right() - kRowCardPadding - 18, card.center().y() - 9, 18, 18), Icon::ChevronRight,
                  t.textSecondary());
    }
}

// The columns have fixed offsets from the card's left edge: clock at 14, avatar at 60, subject at
// 104, change at 282 and author at 452. The author takes what is left before the badges. Changing
// one width moves every column after it.
void paintWideRow(QPainter &painter, const QRectF &card, const HistoryListModel &model, const HistoryListRow &row)
{
    const DesignTokens &t = DesignTokens::of();
    const PlanHistoryEntryDto &entry = model.entry(row.entry);
    const std::optional<SwapParties> parties = model.partiesOf(entry);
    const qreal centre = card.center().y();
    const QFont clock = styleFont(DesignTokens::numeric(), 13, 500);
    const QFont bold = roleFont(TextRole::TitleSmall, 13.5, 700);
    const QFont grey = styleFont(DesignTokens::numeric(), 12, 400);
    const QFont body = roleFont(TextRole::BodyMedium, 13, 400);

    qreal x = card.left() + 14;
    drawLine(painter, clock, t.textSecondary(), x, centre - QFontMetricsF(clock).height() / 2, historyClock(entry));
    x += 46;
    const QString subject = historyRowSubject(entry);
    AvatarInitials::paint(painter, QRectF(x, centre - 16, 32, 32), subject, historyAvatarColor(subject));
    x += 32 + 12;
    const qreal subjectWidth = 190 - 12;
    if (entry.date) {
        drawLine(painter, bold, t.textPrimary(), x, centre - 18, elided(bold, subject, subjectWidth));
        drawLine(painter, grey, t.textSecondary(), x, centre + 2, formatWeekdayDayMonth(*entry.date));
    } else {
        drawLine(painter, bold, t.textPrimary(), x, centre - QFontMetricsF(bold).height() / 2,
                 elided(bold, subject, subjectWidth));
    }
    x += 190 - 12;
    painter.save();
    // The change column is 170 px wide; wider chips are cut here instead of covering the author.
    painter.setClipRect(QRectF(x, card.top(), 170, card.height()));
    paintChange(painter, entry, model.plan(), x, centre, false);
    painter.restore();
    x += 170;

    const QList<HistoryBadgeLook> badges = historyBadges(entry, true);
    // Measured before anything to the right is drawn, because author and comment are shortened to
    // end before the badges.
    const qreal badgeSpace = badgesWidth(badges);
    const qreal right = card.right() - 14 - badgeSpace;
    const QString author = historyRowAuthorLong(entry, model.plan(), parties);
    // The dereference of the comment below relies on hasShownComment being true only for an entry
    // that has one.
    if (hasShownComment(entry)) {
        drawLine(painter, body, t.textPrimary(), x, centre - 18, elided(body, author, right - x - 8));
        drawLine(painter, grey, DesignTokens::of().history().commentText, x, centre + 2,
                 elided(grey, u"„"_s + *entry.comment + u"“"_s, right - x - 8));
    } else {
        drawLine(painter, body, t.textPrimary(), x, centre - QFontMetricsF(body).height() / 2,
                 elided(body, author, right - x - 8));
    }
    // badgesWidth also counts the 5 px after the last badge. Starting 5 px further right makes up
    // for it, so the last badge ends 14 px before the card's edge.
    paintBadges(painter, badges, right + 5, centre);
}

} // namespace

// The narrow text is upper-cased before the prefix is added, which is why the prefix is written in
// capitals itself: "HEUTE · MO 03.02.".
QString historyDayHeader(const QDate &day, const QDate &today, bool wide)
{
    if (wide) {
        const QString text = formatWeekdayLong(day) + u", "_s + formatDate(day);
        return day == today ? u"Heute · "_s + text : text;
    }
    const QString text = formatWeekdayDayMonth(day).toUpper();
    return day == today ? u"HEUTE · "_s + text : text;
}

// Turns the entries into flat rows without sorting them. A header starts wherever the local day
// differs from that of the entry before, so a day that comes back later gets a second header. Two
// changes followed by a milestone on one day give seven rows: header, change, change, gap,
// milestone, gap, end. An empty list gives no rows at all, not even the end row.
QList<HistoryListRow> historyListRows(const QList<PlanHistoryEntryDto> &entries, const QDate &today, bool wide)
{
    QList<HistoryListRow> rows;
    rows.reserve(entries.size() * 2 + 4);
    int header = -1;
    QList<int> pending;
    QDate current;
    // Changes wait in pending until their card is complete, because lastInCard is known only then.
    // With nothing pending it adds no gap, so it can be called at every boundary.
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            HistoryListRow row;
            row.type = HistoryListRow::Type::Change;
            row.entry = pending.at(i);
            row.header = header;
            row.firstInCard = i == 0;
            row.lastInCard = i == pending.size() - 1;
            rows.append(row);
        }
        rows.append({HistoryListRow::Type::Gap, -1, header, false, false, {}});
        pending.clear();
    };
    for (int i = 0; i < entries.size(); ++i) {
        const PlanHistoryEntryDto &entry = entries.at(i);
        const QDate day = localDay(entry);
        if (header < 0 || day != current) {
            // The previous day's card has to be written before header moves on, since flush stamps
            // its rows with the current header index.
            flush();
            current = day;
            // Each header row refers to itself, so pinned() can look up the header the same way
            // from any row of the day.
            header = int(rows.size());
            rows.append({HistoryListRow::Type::Header, -1, header, false, false, historyDayHeader(day, today, wide)});
        }
        if (isMilestone(historyKindOf(entry))) {
            // A milestone ends the running card; changes after it on the same day start a new one
            // under the same header.
            flush();
            rows.append({HistoryListRow::Type::Milestone, i, header, false, false, {}});
            rows.append({HistoryListRow::Type::Gap, -1, header, false, false, {}});
        } else {
            pending.append(i);
        }
    }
    flush();
    // The end row belongs to no day. Its header of -1 keeps pinned() from looking up a header for
    // it.
    if (!rows.isEmpty())
        rows.append({HistoryListRow::Type::End, -1, -1, false, false, {}});
    return rows;
}

HistoryListModel::HistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

// Replaces everything within one reset, as the rows hold indexes into m_entries and the two must
// change together. Today is used for the header texts and not stored, so a new day shows only
// after another call. Late parties are kept across calls, because HistoryList does not ask for the
// same entry twice.
void HistoryListModel::setEntries(MonthPlanPtr plan, QList<PlanHistoryEntryDto> entries,
                                  QHash<qint64, SwapParties> parties, QDate today, bool wide)
{
    beginResetModel();
    m_plan = std::move(plan);
    m_entries = std::move(entries);
    m_parties = std::move(parties);
    m_wide = wide;
    m_rows = historyListRows(m_entries, today, wide);
    endResetModel();
}

// Stores the parties even when the entry is not in the current rows, so they are there once a
// filter shows it again. Only the change rows of that entry are reported as changed, which spares
// a reset and keeps the scroll position.
void HistoryListModel::setLateParties(qint64 entryId, const SwapParties &parties)
{
    m_lateParties.insert(entryId, parties);
    for (int i = 0; i < m_rows.size(); ++i) {
        const HistoryListRow &row = m_rows.at(i);
        if (row.type == HistoryListRow::Type::Change && m_entries.at(row.entry).id == entryId)
            emit dataChanged(index(i), index(i));
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // The space between cards is no stop of the arrow keys.
    const HistoryListRow::Type type = m_rows.at(index.row()).type;
    if (type == HistoryListRow::Type::Gap || type == HistoryListRow::Type::End)
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Parties paired by the caller win over those fetched later; without either the row is painted
// without swap parties.
std::optional<SwapParties> HistoryListModel::partiesOf(const PlanHistoryEntryDto &entry) const
{
    if (const auto found = m_parties.constFind(entry.id); found != m_parties.cend())
        return *found;
    if (const auto late = m_lateParties.constFind(entry.id); late != m_lateParties.cend())
        return *late;
    return std::nullopt;
}

// Changes and milestones are keyed by entry id, so their keys survive a new filter. Header keys
// contain the row number and hold only for the current rows. Gap and end rows have an empty key.
QString HistoryListModel::keyOf(int index) const
{
    const HistoryListRow &row = m_rows.at(index);
    switch (row.type) {
    case HistoryListRow::Type::Header:
        return u"history-day-"_s + QString::number(index);
    case HistoryListRow::Type::Change:
        return u"history-row-"_s + QString::number(m_entries.at(row.entry).id);
    case HistoryListRow::Type::Milestone:
        return u"history-milestone-"_s + QString::number(m_entries.at(row.entry).id);
    case HistoryListRow::Type::Gap:
    case HistoryListRow::Type::End:
        break;
    }
    return {};
}

// True only in the narrow layout and only with both a target person and a plan day. openRow
// dereferences both on the strength of this result.
bool HistoryListModel::isTappable(int index) const
{
    const HistoryListRow &row = m_rows.at(index);
    if (m_wide || row.type != HistoryListRow::Type::Change)
        return false;
    const PlanHistoryEntryDto &entry = m_entries.at(row.entry);
    return entry.targetUser && entry.date;
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HistoryListRow &row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return keyOf(index.row());
    case TypeRole:
        return int(row.type);
    case TappableRole:
        return isTappable(index.row());
    // The tooltip repeats the accessible text, so a shortened row can be read in full; header rows
    // give their own text and gaps give none.
    case Qt::ToolTipRole:
        return plainToolTip(data(index, Qt::AccessibleTextRole).toString());
    case Qt::AccessibleTextRole:
        if (row.type == HistoryListRow::Type::Header)
            return row.text;
        if (row.type == HistoryListRow::Type::Change)
            return describeHistoryEntry(m_entries.at(row.entry));
        if (row.type == HistoryListRow::Type::Milestone)
            return HistoryMilestoneLook::of(m_entries.at(row.entry), *m_plan, m_wide).text();
        return {};
    default:
        return {};
    }
}

HistoryRowDelegate::HistoryRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// The one source of row heights, used by sizeHint for the layout and by the view for the pinned
// header. Both must agree, or the pinned copy would not line up with the real header.
int HistoryRowDelegate::rowHeight(const HistoryListRow &row, bool wide)
{
    switch (row.type) {
    case HistoryListRow::Type::Header:
        return wide ? 40 : 34;
    case HistoryListRow::Type::Change:
        return wide ? 60 : 82;
    case HistoryListRow::Type::Milestone:
        return wide ? 38 : 34;
    case HistoryListRow::Type::Gap:
        return kGap;
    case HistoryListRow::Type::End:
        return wide ? 24 : 16;
    }
    return 0;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Takes the index's model to be the HistoryListModel itself; a proxy model between the two
    // would make this cast invalid, here and in paint.
    const auto *model = static_cast<const HistoryListModel *>(index.model());
    return {100, rowHeight(model->row(index.row()), model->isWide())};
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const HistoryListModel *>(index.model());
    paintRow(*painter, QRectF(option.rect), *model, index.row());
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // Rows span the whole view while their cards are inset, so the ring is moved in by the
        // same side margin.
        const qreal margin = sideMargin(model->isWide());
        paintFocusRing(*painter, QRectF(option.rect).adjusted(margin, 0, -margin, 0), DesignTokens::kRadiusSmall);
    }
}

// Needs no view option and no index, only a rectangle and a row number, so paintEvent can draw a
// header away from its place in the list.
void HistoryRowDelegate::paintRow(QPainter &painter, const QRectF &rect, const HistoryListModel &model, int index)
{
    const DesignTokens &t = DesignTokens::of();
    const HistoryListRow &row = model.row(index);
    const bool wide = model.isWide();
    const QRectF inner = rect.adjusted(sideMargin(wide), 0, -sideMargin(wide), 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (row.type) {
    case HistoryListRow::Type::Header: {
        // The fill is needed for the pinned copy, which lies on top of rows already painted.
        painter.fillRect(rect, t.pageBackground());
        QFont font = wide ? roleFont(TextRole::TitleSmall, 13, 700) : roleFont(TextRole::LabelMedium, 11.5, 700);
        if (!wide)
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QFontMetricsF metrics(font);
        // Placed from the bottom edge, with 8 px below the text, so the spare height of the header
        // falls above it.
        drawLine(painter, font, t.textSecondary(), inner.left() + 2, rect.bottom() - 8 - metrics.height(),
                 elided(font, row.text, inner.width()));
        break;
    }
    case HistoryListRow::Type::Change:
        paintCardPart(painter, inner, row);
        if (wide)
            paintWideRow(painter, inner, model, row);
        else
            paintPhoneRow(painter, inner, model, row);
        break;
    case HistoryListRow::Type::Milestone:
        HistoryMilestoneLook::of(model.entry(row.entry), model.plan(), wide).paint(painter, inner);
        break;
    case HistoryListRow::Type::Gap:
    case HistoryListRow::Type::End:
        break;
    }
    painter.restore();
}

HistoryListView::HistoryListView(QWidget *parent) : QListView(parent)
{
    setObjectName(u"history-list"_s);
    setAccessibleName(u"Verlauf"_s);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Row heights differ by type; with uniform sizes Qt would apply one row's height to all of
    // them.
    setUniformItemSizes(false);
    // Lays out 400 rows at a time and returns to the event loop in between, so a long history does
    // not hold up the page.
    setLayoutMode(QListView::Batched);
    setBatchSize(400);
    setMouseTracking(true);
    setItemDelegate(new HistoryRowDelegate(this));
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, DesignTokens::of(this).pageBackground());
    viewport()->setPalette(palette);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { (void)openRow(index); });
    exposeListRows(this, {.kind = [](const QModelIndex &index) {
                              switch (HistoryListRow::Type(index.data(HistoryListModel::TypeRole).toInt())) {
                              case HistoryListRow::Type::Header:
                                  return ListRowKind::Heading;
                              case HistoryListRow::Type::Gap:
                              case HistoryListRow::Type::End:
                                  return ListRowKind::Separator;
                              case HistoryListRow::Type::Change:
                              case HistoryListRow::Type::Milestone:
                                  break;
                              }
                              return ListRowKind::Item;
                          },
                          .opens = [](const QModelIndex &index) {
                              // The same test openRow makes, so a row announced as one that opens
                              // does open.
                              return index.data(HistoryListModel::TappableRole).toBool();
                          },
                          .open = [this](const QModelIndex &index) { (void)openRow(index); },
                          .selected = {}});
}

// Returns false when nothing was opened, which lets keyPressEvent pass the key on. The tappable
// check comes first because it ensures the person and the day that are dereferenced below.
bool HistoryListView::openRow(const QModelIndex &index)
{
    if (!m_model || !index.isValid() || !m_model->isTappable(index.row()))
        return false;
    const PlanHistoryEntryDto &entry = m_model->entry(m_model->row(index.row()).entry);
    emit cellHistoryRequested(CellRef(entry.targetUser->id, *entry.date));
    return true;
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The key is consumed only if a row opened; on headers, milestones and the wide layout
        // QListView handles it as usual.
        if (openRow(currentIndex())) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

// Keeps the typed pointer next to the view's own model, as the row, key and pinning code reads it.
// A model set through setModel alone would leave that code without one.
void HistoryListView::setHistoryModel(HistoryListModel *model)
{
    m_model = model;
    setModel(model);
}

QRect HistoryListView::rectForKey(const QString &key) const
{
    // Gap and end rows have empty keys, so an empty key would otherwise match the first gap.
    if (!m_model || key.isEmpty())
        return {};
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->keyOf(i) == key)
            return visualRect(m_model->index(i));
    }
    return {};
}

// A key that matches no row leaves the scroll position unchanged.
void HistoryListView::scrollToKey(const QString &key)
{
    if (!m_model)
        return;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->keyOf(i) == key) {
            scrollTo(m_model->index(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Finds the header to hold at the top and how far it is pushed up. The result is empty without
// rows, at the end row, or while the day's own header has not yet scrolled past the top edge.
HistoryListView::Pinned HistoryListView::pinned() const
{
    if (!m_model || m_model->rowCount() == 0)
        return {};
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid())
        return {};
    const int header = m_model->row(top.row()).header;
    if (header < 0)
        return {};
    const QRect headerRect = visualRect(m_model->index(header));
    // At exactly 0 the real header is still fully in place, so a copy is drawn only once it has
    // begun to leave.
    if (headerRect.top() >= 0)
        return {};
    const int height = HistoryRowDelegate::rowHeight(m_model->row(header), m_model->isWide());
    int offset = 0;
    // The next day's header pushes the pinned one away.
    for (int i = top.row() + 1; i < m_model->rowCount(); ++i) {
        const QRect rect = visualRect(m_model->index(i));
        // Rows starting below the pinned header cannot touch it, so the search ends after the few
        // rows beneath it.
        if (rect.top() >= height)
            break;
        if (m_model->row(i).type == HistoryListRow::Type::Header) {
            // With a header height of 34 and the next header at 20, the offset is -14: the pinned
            // header ends where the next one begins.
            offset = rect.top() - height;
            break;
        }
    }
    return {header, offset};
}

QString HistoryListView::pinnedHeader() const
{
    const Pinned p = pinned();
    return p.row >= 0 ? m_model->row(p.row).text : QString();
}

void HistoryListView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, because the pinned header has to cover them.
    QListView::paintEvent(event);
    const Pinned p = pinned();
    if (p.row < 0)
        return;
    QPainter painter(viewport());
    const int height = HistoryRowDelegate::rowHeight(m_model->row(p.row), m_model->isWide());
    HistoryRowDelegate::paintRow(painter, QRectF(0, p.offset, viewport()->width(), height), *m_model, p.row);
}

HistoryList::HistoryList(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_model(new HistoryListModel(this)), m_view(new HistoryListView(this))
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_view->setHistoryModel(m_model);
    m_stack->addWidget(m_view);
    connect(m_view, &HistoryListView::cellHistoryRequested, this, &HistoryList::cellHistoryRequested);
}

HistoryList::~HistoryList() = default;

void HistoryList::setEntries(MonthPlanPtr plan, const QList<PlanHistoryEntryDto> &entries,
                             const QHash<qint64, SwapParties> &parties, QDate today, bool wide, bool historyEmpty)
{
    // The model gets its rows before the parties are requested, so an answer that arrives at once
    // finds the row to update.
    m_model->setEntries(std::move(plan), entries, parties, today, wide);
    fetchParties(entries, parties);
    if (!entries.isEmpty()) {
        m_stack->setCurrentWidget(m_view);
        return;
    }
    // The empty state is built anew each time because its text depends on historyEmpty; deleting
    // the old one also takes it out of the stack.
    delete m_empty;
    // Tells a plan without any history from a filter that leaves nothing of it.
    auto *state = historyEmpty
                      ? new EmptyState(Icon::History, u"Noch keine Änderungen"_s,
                                       u"Sobald jemand einträgt, ändert oder tauscht, steht es hier."_s)
                      : new EmptyState(Icon::History, u"Keine Einträge"_s,
                                       u"Für diesen Filter gibt es nichts im Verlauf."_s);
    state->setObjectName(historyEmpty ? u"history-empty"_s : u"history-filtered-empty"_s);
    state->setFixedHeight(320);
    m_empty = verticalScrollArea(state, this);
    m_stack->addWidget(m_empty);
    m_stack->setCurrentWidget(m_empty);
}

// Asks for the parties of applied swaps that the caller could not pair, usually because the other
// half is not in its list. The swap number comes from the entry's comment, so "Tausch #12"
// requests swap 12; an entry without a number is passed over.
void HistoryList::fetchParties(const QList<PlanHistoryEntryDto> &entries, const QHash<qint64, SwapParties> &parties)
{
    for (const PlanHistoryEntryDto &entry : entries) {
        if (entry.action != PlanHistoryAction::SwapApplied || parties.contains(entry.id) || m_swaps.count(entry.id))
            continue;
        const std::optional<qint64> swapId = swapIdOf(entry);
        if (!swapId)
            continue;
        // Ends with this list: an answer after the page closed changes nothing.
        QPointer<HistoryListModel> model(m_model);
        // Marked before the watch starts and by entry id, so later calls with the same entries do
        // not add a second watch.
        m_swaps.insert(entry.id);
        // The entry is captured by value because the list it comes from need not outlive this
        // call. States without data, such as loading, change nothing.
        watchProvider(this, m_scope, swapDetailProvider(*swapId), [model, entry](const AsyncValue<SwapRequestDto> &swap) {
            if (model && swap.hasData())
                model->setLateParties(entry.id, swapPartiesFromRequest(entry, swap.value()));
        });
    }
}
