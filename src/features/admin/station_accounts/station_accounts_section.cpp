/*
 * Shows the balances of a station's members in a table and leads from there to one person's
 * accounts, a booking for several people, or the balance takeover. Two watches fill m_rows and
 * m_types; take passes them on once both exist, build lays out the page for the wide or narrow
 * form, and refresh brings header, table and side panel in line with the current state.
 * AccountsTable holds no state of its own about selection or the open person: taps go out through
 * its Actions, the section changes m_selection or m_openUserId, and refresh hands back new
 * content.
 */
#include "features/admin/station_accounts/station_accounts_section.h"

#include "core/format/formatters.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/hover_tip.h"
#include "core/widgets/icons.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/admin_providers.h"
#include "features/admin/station_accounts/balance_takeover_view.h"
#include "features/admin/station_accounts/booking_dialog.h"
#include "features/admin/station_accounts/person_accounts_view.h"
#include "features/admin/station_accounts/station_account_colors.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPanelWidth = 420;
constexpr int kHeadIconSize = 22;
constexpr int kCheckSide = 18;
constexpr int kChevronSide = 18;
constexpr qreal kOpenRowOpacity = 0.08;

// These keys link cellElements, which names the tap targets, with paintCell, which compares them
// with the hovered target, and activate, which acts on them.
const QString kCornerKey = u"accounts-corner"_s;
const QString kSelectAllKey = u"select-all-accounts"_s;
const QString kRowKeyPrefix = u"account-row-"_s;
const QString kSelectKeyPrefix = u"select-account-"_s;

// The text in at most two lines of width, the second cut with an ellipsis.
QStringList headLines(const QFontMetrics &metrics, const QString &text, int width)
{
    // A text that fits stays on one line. Otherwise the break moves back from space to space until
    // the first part fits: if just "Alexander" of "Alexander Huber" has room, cut goes from 15 to
    // 9 and the lines are "Alexander" and "Huber".
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    qsizetype cut = text.size();
    // The test for cut > 0 comes first for a reason: with cut at 0 the search would start at -1,
    // which lastIndexOf takes as the last character, and the loop would begin again from the end.
    while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width)
        cut = text.lastIndexOf(u' ', cut - 1);
    // No space to break at, so the first word alone is too wide; it becomes a single shortened
    // line.
    if (cut <= 0)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    return {text.left(cut), metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width)};
}

QFont tableFont(const QFont &base, TextRole role, bool bold = false)
{
    QFont font = DesignTokens::of().textStyle(role).font(base);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// Keeps the order of the given types. An active type gets a column even if nobody has a balance on
// it; an inactive one gets a column as long as at least one row still holds a balance, so that
// this balance stays visible.
QList<AccountTypeDto> stationAccountColumns(const QList<StationAccountRowDto> &rows, const QList<AccountTypeDto> &types)
{
    QList<AccountTypeDto> columns;
    for (const AccountTypeDto &type : types) {
        const bool held = std::any_of(rows.cbegin(), rows.cend(),
                                      [&](const StationAccountRowDto &row) { return row.balanceFor(type.id) != nullptr; });
        if (type.active || held)
            columns.append(type);
    }
    return columns;
}

// Both limits are strict and look at the balance, not the projection. With a cap of 6000 minutes,
// 6000 gives no warning and 6001 does; a balance of 0 is not negative. A type without a cap cannot
// exceed it.
BalanceWarning balanceWarning(const StationAccountBalanceDto &balance, const AccountTypeDto &type)
{
    return {.capExceeded = type.capMinutes && balance.balanceMinutes > *type.capMinutes,
            .negativeNotAllowed = balance.balanceMinutes < 0 && !type.allowNegative};
}

QString balanceHint(const StationAccountBalanceDto &balance, const AccountTypeDto &type)
{
    QStringList lines{u"Saldo "_s + formatMinutes(balance.balanceMinutes, {.withUnit = true}),
                      u"Prognose "_s + formatMinutes(balance.projectedMinutes, {.withUnit = true})};
    const BalanceWarning warning = balanceWarning(balance, type);
    // The cap can be read without a further check, because capExceeded is true only when the type
    // has one.
    if (warning.capExceeded)
        lines.append(u"Obergrenze "_s + formatMinutes(*type.capMinutes, {.withUnit = true}) + u" überschritten (R94)"_s);
    if (warning.negativeNotAllowed)
        lines.append(u"Negativer Saldo"_s);
    return lines.join(u'\n');
}

// One line when balance and projection agree, two when they differ. 600 minutes with a projection
// of 600 gives one line; with a projection of 540 a second line with the arrow follows. paintCell
// relies on there being at least one line.
QStringList balanceCellLines(const StationAccountBalanceDto &balance)
{
    QStringList lines{formatMinutes(balance.balanceMinutes)};
    if (balance.projectedMinutes != balance.balanceMinutes)
        lines.append(u"→ "_s + formatMinutes(balance.projectedMinutes));
    return lines;
}

QStringList stationAccountsName(const QFontMetrics &metrics, const QString &name, int width)
{
    // On a second line rather than cut after the first name: two "Alexander …" stay apart.
    return headLines(metrics, name, width);
}

// The order of the checks matters: a single selected person is named even when the station has
// just that one member. Of eight rows, three selected give "3 ausgewählte Personen" and eight give
// "Alle 8 Mitglieder der Station".
QString bulkBookingLabel(const QList<StationAccountRowDto> &selected, qsizetype rowCount)
{
    if (selected.size() == 1)
        return selected.first().displayName;
    if (selected.size() == rowCount)
        return u"Alle "_s + QString::number(rowCount) + u" Mitglieder der Station"_s;
    return QString::number(selected.size()) + u" ausgewählte Personen"_s;
}

// --- AccountsTable

AccountsTable::AccountsTable(Actions actions, QWidget *parent) : PinnedGridView(parent), m_actions(std::move(actions))
{
    setObjectName(u"station-accounts-table"_s);
    setAccessibleName(u"Konten der Station"_s);
    setFrameShape(QFrame::NoFrame);
    // The sideways bar below the rows, never over the last one shown.
    setHorizontalBarBeneath(true);
}

// Takes new content and, if the number of rows and columns and the widths are unchanged, just has
// the cells drawn anew. The grid is laid out again only for a different shape, so ticking a box
// does not disturb it.
void AccountsTable::setContent(Content content)
{
    // Has to be worked out before the move below, which overwrites the old content it is compared
    // with.
    const bool sameShape = content.rows.size() == m_content.rows.size() && content.columns.size() == m_content.columns.size()
        && content.personWidth == m_content.personWidth;
    m_content = std::move(content);
    // No rows on the axis means that no grid has been placed yet, so even empty content of equal
    // shape goes on to placeGrid. columnWidth already reckons with the new content here.
    if (sameShape && rowAxis().count() > 0 && m_columnWidth == columnWidth()) {
        contentChanged();
        return;
    }
    placeGrid();
}

int AccountsTable::columnWidth() const
{
    // The type columns share the room beside the person column, none narrower than 132.
    const auto count = int(m_content.columns.size());
    // Also guards the division below, which needs at least one type column.
    if (count == 0)
        return kColumnWidth;
    // With 1000 pixels in view and a person column of 240, four types get 760 / 4 = 190 each;
    // eight would get 95 and are raised to the minimum, so the table scrolls sideways.
    return std::max(kColumnWidth, (viewport()->width() - m_content.personWidth) / count);
}

// Lays out one header row plus a row per person, and the person column plus a column per type.
// Grid indexes are therefore one ahead of the lists: cell row 1 is rows[0], and cell column 1 is
// columns[0].
void AccountsTable::placeGrid()
{
    // Stored before setGrid, so that a resize during the layout compares against the new width and
    // does not place the same grid again.
    m_columnWidth = columnWidth();
    QList<int> heights{kHeaderHeight};
    heights.append(QList<int>(m_content.rows.size(), kRowHeight));
    QList<int> widths{m_content.personWidth};
    widths.append(QList<int>(m_content.columns.size(), m_columnWidth));
    setGrid(GridAxis(heights), 1, 0, GridAxis(widths), 1);
    contentChanged();
}

// The base class handles the resize first. The grid is then placed anew only if the type columns
// come out at another width, which is not the case while they are held at their minimum.
void AccountsTable::resizeEvent(QResizeEvent *event)
{
    PinnedGridView::resizeEvent(event);
    if (rowAxis().count() > 0 && m_columnWidth != columnWidth())
        placeGrid();
}

// Null has two meanings here, a header or out-of-range cell and a person without a balance on that
// type; callers treat both as nothing to show. The result comes from m_content and must not be
// kept across setContent.
const StationAccountBalanceDto *AccountsTable::balanceAt(const GridCell &cell) const
{
    if (cell.row < 1 || cell.column < 1 || cell.row > m_content.rows.size() || cell.column > m_content.columns.size())
        return nullptr;
    return m_content.rows[cell.row - 1].balanceFor(m_content.columns[cell.column - 1].id);
}

// Gives each cell a stable name by ids instead of positions, so it survives sorting: user 12 on
// type 3 is "account-12-3". Cells outside the content get an empty name.
QString AccountsTable::cellKey(const GridCell &cell) const
{
    if (!cell.isValid() || cell.row > m_content.rows.size() || cell.column > m_content.columns.size())
        return {};
    if (cell.row == 0)
        return cell.column == 0 ? kCornerKey : u"account-type-"_s + QString::number(m_content.columns[cell.column - 1].id);
    const qint64 userId = m_content.rows[cell.row - 1].userId;
    if (cell.column == 0)
        return kRowKeyPrefix + QString::number(userId);
    return u"account-%1-%2"_s.arg(userId).arg(m_content.columns[cell.column - 1].id);
}

// The header row takes no taps as a cell; its select-all box is a separate element. A person cell
// reacts at all times, a type cell only where there is a balance.
bool AccountsTable::cellTakesTaps(const GridCell &cell) const
{
    if (cell.row < 1 || cell.row > m_content.rows.size())
        return false;
    return cell.column == 0 || balanceAt(cell) != nullptr;
}

// Everything selected is checked first, then nothing, and what remains is the partial state. For a
// station without rows refresh passes allSelected as false, so the box is empty there.
Qt::CheckState AccountsTable::cornerState() const
{
    if (m_content.allSelected)
        return Qt::Checked;
    return m_content.selection.isEmpty() ? Qt::Unchecked : Qt::PartiallyChecked;
}

// Used for painting as well as for the tap target, which keeps the two together. The extra 1 evens
// out the rounding of center(): in a cell 56 high starting at 0 the centre is 27, so the box
// covers 19 to 36 with 19 pixels free above and below.
QRect AccountsTable::checkBoxRect(const QRect &cellRect) const
{
    return {cellRect.left() + DesignTokens::kSpaceM, cellRect.center().y() - kCheckSide / 2 + 1, kCheckSide, kCheckSide};
}

// Only the person column has an element within its cells: the select-all box in the header and one
// box per person below it.
QList<GridElement> AccountsTable::cellElements(const GridCell &cell, const QRect &rect) const
{
    if (cell.column != 0 || cell.row > m_content.rows.size())
        return {};
    // A larger target than the painted box.
    const QRect target = checkBoxRect(rect).adjusted(-DesignTokens::kSpaceXsS, -DesignTokens::kSpaceXsS,
                                                    DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS);
    if (cell.row == 0)
        return {{kSelectAllKey, target, true}};
    return {{kSelectKeyPrefix + QString::number(m_content.rows[cell.row - 1].userId), target, true}};
}

// Person cells give the full name, since the painted one may be shortened. A check box gives no
// tip, a type heading its description or else its name, and a balance its hint with the warnings
// spelled out.
GridToolTip AccountsTable::toolTipFor(const GridTarget &target) const
{
    const GridCell &cell = target.cell;
    if (target.element.isEmpty() && cell.column == 0 && cell.row >= 1 && cell.row <= m_content.rows.size())
        return {m_content.rows[cell.row - 1].displayName, TipKind::Cell};
    if (!target.element.isEmpty() || cell.column < 1 || cell.column > m_content.columns.size())
        return {{}, TipKind::Label};
    const AccountTypeDto &type = m_content.columns[cell.column - 1];
    if (cell.row == 0)
        return {type.description && !type.description->isEmpty() ? *type.description : type.name, TipKind::Header};
    if (const StationAccountBalanceDto *balance = balanceAt(cell))
        return {balanceHint(*balance, type), TipKind::Cell};
    return {{}, TipKind::Cell};
}

QString AccountsTable::cellAccessibleName(const GridCell &cell) const
{
    // value() returns an empty type for a column outside the list, so a stale cell yields an empty
    // name instead of an invalid access.
    if (cell.row == 0)
        return cell.column == 0 ? u"Person"_s : m_content.columns.value(cell.column - 1).name;
    if (cell.row > m_content.rows.size())
        return {};
    const StationAccountRowDto &row = m_content.rows[cell.row - 1];
    if (cell.column == 0)
        return row.displayName;
    const StationAccountBalanceDto *balance = balanceAt(cell);
    const QString type = m_content.columns.value(cell.column - 1).name;
    if (!balance)
        return row.displayName + u", "_s + type + u": –"_s;
    return row.displayName + u", "_s + type + u": "_s + balanceCellLines(*balance).join(u' ');
}

// An invalid colour stands for no warning, which is what paintCell tests. Once balanceAt has
// returned a balance the column index is known to be in range.
QColor AccountsTable::cellFill(const GridCell &cell) const
{
    const StationAccountBalanceDto *balance = balanceAt(cell);
    if (balance && balanceWarning(*balance, m_content.columns[cell.column - 1]).any())
        return stationAccountColors().warningFill;
    return {};
}

void AccountsTable::paintCheckBox(QPainter &painter, const QRect &box, Qt::CheckState state, bool hovered) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = box;
    // Replaces the state that initFrom took over from the whole table, so that its focus or hover
    // does not show on every box; hover is then added for the one box under the pointer.
    option.state = QStyle::State_Enabled | (state == Qt::Checked ? QStyle::State_On
                                            : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                            : QStyle::State_Off);
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

// Paints from the bottom up: row fill, warning, hover, grid lines, then the content. The cell must
// lie within the current content, since rows and columns are indexed without a check; setContent
// keeps grid and content at the same size.
void AccountsTable::paintCell(QPainter &painter, const GridCell &cell, const QRect &rect)
{
    const DesignTokens &t = DesignTokens::of(this);
    const StationAccountColors &colors = stationAccountColors();
    const bool header = cell.row == 0;
    const StationAccountRowDto *row = header ? nullptr : &m_content.rows[cell.row - 1];
    QColor fill = t.canvas();
    if (header) {
        fill = colors.headerFill;
    } else if (m_content.openUserId && row->userId == *m_content.openUserId) {
        QColor open = t.scheme().primary;
        open.setAlphaF(kOpenRowOpacity);
        // The tint of the open row is translucent, so the plain background goes beneath it;
        // otherwise it would mix with whatever was painted there before.
        painter.fillRect(rect, t.canvas());
        fill = open;
    }
    painter.fillRect(rect, fill);
    if (const QColor warning = cellFill(cell); warning.isValid())
        painter.fillRect(rect, warning);
    // The cell lights up only where a tap on it does something, and not while the pointer is over
    // its check box, which shows its own hover.
    if (hoveredTarget().cell == cell && cellTakesTaps(cell) && hoveredTarget().element.isEmpty())
        painter.fillRect(rect, t.hoverOverlay());
    // Thin lines below and to the right.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), t.divider());
    // right() and bottom() of a QRect name the last pixel inside it, so both lines lie within the
    // cell and the neighbouring cell does not paint over them.
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), t.divider());

    const QRect inner = rect.adjusted(DesignTokens::kSpaceM, 0, -DesignTokens::kSpaceM, 0);
    if (cell.column == 0) {
        const QRect box = checkBoxRect(rect);
        const QString element = header ? kSelectAllKey : kSelectKeyPrefix + QString::number(row->userId);
        const Qt::CheckState state = header ? cornerState()
                                            : (m_content.selection.contains(row->userId) ? Qt::Checked : Qt::Unchecked);
        paintCheckBox(painter, box, state, hoveredTarget().element == element);
        QRect text = inner;
        text.setLeft(box.right() + DesignTokens::kSpaceM);
        if (header) {
            painter.setFont(tableFont(font(), TextRole::LabelLarge, true));
            painter.setPen(t.textSecondary());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, u"Person"_s);
            return;
        }
        // Keeps the name clear of the chevron painted at the right edge.
        text.setRight(inner.right() - kChevronSide - DesignTokens::kSpaceXs);
        painter.setFont(tableFont(font(), TextRole::BodyLarge, true));
        painter.setPen(t.textPrimary());
        const QFontMetrics metrics = painter.fontMetrics();
        const QStringList lines = stationAccountsName(metrics, row->displayName, text.width());
        // drawText with a point expects the baseline, hence the ascent. Two lines with a spacing
        // of 20 and an ascent of 15 around a centre of 50 start at 50 - 20 + 15 = 45, and the
        // second follows at 65.
        int y = rect.center().y() - metrics.lineSpacing() * int(lines.size()) / 2 + metrics.ascent();
        for (const QString &line : lines) {
            painter.drawText(text.left(), y, line);
            y += metrics.lineSpacing();
        }
        paintIcon(painter, QRectF(inner.right() - kChevronSide, rect.center().y() - kChevronSide / 2.0, kChevronSide, kChevronSide),
                  Icon::ChevronRight, t.textSecondary());
        return;
    }
    const AccountTypeDto &type = m_content.columns[cell.column - 1];
    if (header) {
        const QRectF icon(inner.left(), rect.center().y() - kHeadIconSize / 2.0, kHeadIconSize, kHeadIconSize);
        AccountTypeIcon::paint(painter, icon, type);
        QRect text = inner;
        text.setLeft(inner.left() + kHeadIconSize + DesignTokens::kSpaceS);
        painter.setFont(tableFont(font(), TextRole::LabelMedium, true));
        painter.setPen(t.textPrimary());
        const QFontMetrics metrics = painter.fontMetrics();
        // Type names break like the person names, within the room left beside the icon; the second
        // line is cut with an ellipsis if needed.
        const QStringList lines = headLines(metrics, type.name, text.width());
        int y = rect.center().y() - metrics.lineSpacing() * int(lines.size()) / 2 + metrics.ascent();
        for (const QString &line : lines) {
            painter.drawText(text.left(), y, line);
            y += metrics.lineSpacing();
        }
        return;
    }
    const StationAccountBalanceDto *balance = balanceAt(cell);
    // A dash marks a person without a balance on this type, as distinct from a balance of zero,
    // which is painted as a figure.
    if (!balance) {
        painter.setFont(tableFont(font(), TextRole::BodyLarge));
        painter.setPen(colors.dash);
        painter.drawText(rect, Qt::AlignCenter, u"–"_s);
        return;
    }
    const QStringList lines = balanceCellLines(*balance);
    const QFont figure = tableFont(font(), TextRole::BodyLarge, true);
    const QFont small = tableFont(font(), TextRole::BodySmall);
    const int figureHeight = QFontMetrics(figure).height();
    const int smallHeight = lines.size() > 1 ? QFontMetrics(small).height() : 0;
    // Centres the figure alone or both lines as one block. With heights 22 and 16 around a centre
    // of 50 the block starts at 31 and the projection at 53; without a projection the figure
    // starts at 39.
    const int top = rect.center().y() - (figureHeight + smallHeight) / 2;
    painter.setFont(figure);
    painter.setPen(t.textPrimary());
    painter.drawText(QRect(inner.left(), top, inner.width(), figureHeight), Qt::AlignRight | Qt::AlignVCenter, lines.first());
    if (lines.size() > 1) {
        painter.setFont(small);
        painter.setPen(t.textSecondary());
        painter.drawText(QRect(inner.left(), top + figureHeight, inner.width(), smallHeight),
                         Qt::AlignRight | Qt::AlignVCenter, lines.at(1));
    }
}

// Turns a tap into one of the three actions, each of which may be left unset. The table changes
// nothing itself; the new state comes back through setContent.
void AccountsTable::activate(const GridTarget &target)
{
    // Handled before the row check below, which would turn this element away because it sits in
    // row 0. From a partial selection the tap selects everyone, and only from a full one does it
    // clear.
    if (target.element == kSelectAllKey) {
        if (m_actions.selectAll)
            m_actions.selectAll(!m_content.allSelected);
        return;
    }
    const GridCell &cell = target.cell;
    if (cell.row < 1 || cell.row > m_content.rows.size())
        return;
    // A copy on purpose: the actions lead to setContent, which replaces m_content while the call
    // is still running, and a reference into it would be left dangling.
    const StationAccountRowDto row = m_content.rows[cell.row - 1];
    // Returns even without a handler, so that a tap on the box does not also open the person.
    if (target.element.startsWith(kSelectKeyPrefix)) {
        if (m_actions.selectOne)
            m_actions.selectOne(row.userId, !m_content.selection.contains(row.userId));
        return;
    }
    if (cellTakesTaps(cell) && m_actions.open)
        m_actions.open(row);
}

// --- StationAccountsSection

StationAccountsSection::StationAccountsSection(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                                               QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId)
{
    setObjectName(u"station-accounts-section"_s);
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    // Shows the lists once both came; a later failed reload keeps them.
    m_view = new AsyncValueView<bool>(
        [this](const bool &, QWidget *current) -> QWidget * {
            // Content already on display is updated in place. Only the first time is a
            // SplitBuilder made, which calls build with the wide or narrow form.
            if (current) {
                refresh();
                return current;
            }
            return new SplitBuilder([this](bool wide) { return build(wide); });
        },
        [this] {
            // Both lists are loaded again, since either of them may be the one that failed.
            m_scope.invalidate(stationAccountsProvider(m_stationId));
            m_scope.invalidate(accountTypesProvider(m_organizationId));
        },
        this);
    m_view->setObjectName(u"station-accounts-lists"_s);
    m_view->setLoadingLabel(u"Konten werden geladen …"_s);
    body->addWidget(m_view);

    watchProvider(this, scope, stationAccountsProvider(stationId),
                  [this](const AsyncValue<QList<StationAccountRowDto>> &value) {
                      if (value.hasValue()) {
                          QList<StationAccountRowDto> rows = value.value();
                          // The table and the order of a group booking follow this order. Names
                          // that differ only in case count as equal and stay in the order they
                          // arrived in.
                          std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
                              return a.displayName.compare(b.displayName, Qt::CaseInsensitive) < 0;
                          });
                          m_rows = std::move(rows);
                      }
                      // The error is kept beside the last rows instead of replacing them; take
                      // decides whether it is shown.
                      m_rowsError = value.hasError() ? value.error() : nullptr;
                      take();
                  });
    watchProvider(this, scope, accountTypesProvider(organizationId), [this](const AsyncValue<QList<AccountTypeDto>> &value) {
        if (value.hasValue()) {
            QList<AccountTypeDto> types = value.value();
            std::stable_sort(types.begin(), types.end(), [](const AccountTypeDto &a, const AccountTypeDto &b) {
                // The sort order decides first, and the name without regard to case settles ties.
                if (a.sortOrder != b.sortOrder)
                    return a.sortOrder < b.sortOrder;
                return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
            });
            m_types = std::move(types);
        }
        m_typesError = value.hasError() ? value.error() : nullptr;
        take();
    });
}

StationAccountsSection::~StationAccountsSection() = default;

// Lists outrank errors, and errors outrank loading. The bool carries no information: it tells the
// view that both lists are there, and the builder reads them from the members. If both failed, the
// error of the rows is shown.
void StationAccountsSection::take()
{
    if (m_rows && m_types)
        m_view->setValue(AsyncValue<bool>::data(true));
    else if (m_rowsError || m_typesError)
        m_view->setValue(AsyncValue<bool>::error(m_rowsError ? m_rowsError : m_typesError));
    else
        m_view->setValue(AsyncValue<bool>::loading());
}

// Makes the page's content for one form and ends with refresh, which fills it. State that must
// survive a change of form, such as the selection, the open person and the scroll position, is
// held in the section and not in these widgets.
QWidget *StationAccountsSection::build(bool wide)
{
    if (m_table) {
        // Read from the old table before the pointer is cleared below, so that the new table can
        // continue at the same place.
        m_scrollX = m_table->horizontalScrollBar()->value();
        m_scrollY = m_table->verticalScrollBar()->value();
    }
    m_wide = wide;
    // The old content goes with its table and panel.
    m_panelUserId.reset();
    // With these pointers and the id cleared, refreshPanel sees no panel and makes a new one in
    // the new row; a leftover id would make it touch a box of the old content.
    m_panelBox = nullptr;
    m_panel = nullptr;
    const DesignTokens &t = DesignTokens::of(this);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_row = row;

    auto *main = new QWidget(content);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    m_takeover = outlinedButton(u"Stände erfassen"_s, DesignTokens::kControlHeightM, main);
    m_takeover->setObjectName(u"balance-takeover-open"_s);
    m_takeover->setIcon(tintedIcon(Icon::Table, t.scheme().primary, t.textDisabled()));
    connect(m_takeover, &QPushButton::clicked, this, &StationAccountsSection::openTakeover);
    m_bulk = new QPushButton(u"Sammelbuchung"_s, main);
    m_bulk->setObjectName(u"bulk-booking"_s);
    setThemeVariant(m_bulk, ThemeVariant::FilledButton);
    m_bulk->setIcon(tintedIcon(Icon::Add, t.scheme().onPrimary, t.textDisabled()));
    m_bulk->setCursor(Qt::PointingHandCursor);
    connect(m_bulk, &QPushButton::clicked, this, [this] { runReported(this, [this] { return bulkBooking(); }); });
    m_header = new SectionHeader(u"Konten der Station"_s,
                                 u"Saldo und Prognose (inkl. noch nicht abgeschlossener Pläne). Person antippen für "
                                 u"Buchungen; mehrere auswählen für eine Sammelbuchung."_s,
                                 {m_takeover, m_bulk}, {}, main);
    column->addWidget(m_header);

    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot, 1);
    m_tableSlot = slot;
    // Cleared so that refresh creates a table in the new slot instead of filling the old one.
    m_table = nullptr;
    row->addWidget(main, 1);
    refresh();
    return content;
}

// The one place where the current lists, selection and open person reach the widgets; each change
// of state ends here. It can run repeatedly, as table and panel are reused where they still fit.
void StationAccountsSection::refresh()
{
    // m_tableSlot is set by build, so a call before the first layout has nothing to fill.
    if (!m_rows || !m_types || !m_tableSlot)
        return;
    const QList<StationAccountRowDto> &rows = *m_rows;
    // Only current rows stay selected; the open person is looked up again.
    QSet<qint64> current;
    for (const StationAccountRowDto &row : rows)
        current.insert(row.userId);
    // Must precede the counts below: people who have left the station would otherwise still count
    // in the button's text and could make the selection look complete.
    m_selection.removeIf([&](qint64 id) { return !current.contains(id); });
    // Stays empty when the open person is no longer among the rows, which closes the panel.
    // m_openUserId itself is kept, so the panel returns if the person does.
    std::optional<StationAccountRowDto> open;
    if (m_openUserId) {
        for (const StationAccountRowDto &row : rows) {
            if (row.userId == *m_openUserId)
                open = row;
        }
    }
    // Comparing sizes is enough, because the selection now holds only current ids and selectAll
    // and selectOne keep it free of duplicates. Without the first test an empty station would
    // count as fully selected, 0 being equal to 0.
    const bool allSelected = !rows.isEmpty() && m_selection.size() == rows.size();

    if (auto *title = m_header->findChild<QLabel *>(u"section-header-title"_s))
        title->setText(u"Konten der Station ("_s + QString::number(rows.size()) + u')');
    m_takeover->setEnabled(!rows.isEmpty());
    m_bulk->setEnabled(!m_selection.isEmpty());
    m_bulk->setText(m_selection.isEmpty() ? u"Sammelbuchung"_s
                                          : u"Sammelbuchung ("_s + QString::number(m_selection.size()) + u')');

    if (rows.isEmpty()) {
        // Forgotten along with the card that held it, so that a new table is made as soon as there
        // are rows again.
        m_table = nullptr;
        auto *empty = new EmptyState(Icon::Group, u"Noch niemand auf der Station"_s);
        empty->setObjectName(u"station-accounts-empty"_s);
        ContentSlot(m_tableSlot).replace(empty);
    } else {
        // Kept across refreshes; making it anew each time would lose hover and scroll position
        // with every tick of a box.
        if (!m_table) {
            auto *table = new AccountsTable({.selectAll = [this](bool on) { selectAll(on); },
                                             .selectOne = [this](qint64 id, bool on) { selectOne(id, on); },
                                             .open = [this](const StationAccountRowDto &row) { openPerson(row); }});
            const DesignTokens &t = DesignTokens::of(this);
            auto *card = cardFrame(u"station-accounts-card"_s, nullptr, t.canvas(), t.border());
            auto *cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(1, 1, 1, 1);
            // The margin of one pixel leaves the card's border visible around the table.
            cardLayout->addWidget(table);
            ContentSlot(m_tableSlot).replace(card);
            m_table = table;
            connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) { m_scrollX = x; });
            connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int y) { m_scrollY = y; });
        }
        // Copied first because setContent may lay out the grid and move the scroll bars, whose
        // signals overwrite m_scrollX and m_scrollY. A position beyond the new range is limited by
        // setValue.
        const int x = m_scrollX;
        const int y = m_scrollY;
        m_table->setContent({.rows = rows,
                             .columns = stationAccountColumns(rows, *m_types),
                             .personWidth = m_wide ? AccountsTable::kPersonWidthWide : AccountsTable::kPersonWidthNarrow,
                             .selection = QSet<qint64>(m_selection.cbegin(), m_selection.cend()),
                             .allSelected = allSelected,
                             .openUserId = m_wide && open ? std::optional<qint64>(open->userId) : std::nullopt});
        m_table->horizontalScrollBar()->setValue(x);
        m_table->verticalScrollBar()->setValue(y);
    }
    // The narrow form has no panel, yet m_openUserId stays set, so the person appears again when
    // the window becomes wide.
    refreshPanel(m_wide ? open : std::nullopt);
}

void StationAccountsSection::refreshPanel(const std::optional<StationAccountRowDto> &open)
{
    const std::optional<qint64> wanted = open ? std::optional<qint64>(open->userId) : std::nullopt;
    // The same person is already shown, so the panel stays, and with it the account chosen there
    // and any deletion in progress.
    if (wanted == m_panelUserId && (bool(m_panelBox) == bool(wanted)))
        return;
    // The request to close can come from the close button inside this very panel. deleteLater lets
    // that click finish before the button is destroyed, and hide takes the panel off the page at
    // once.
    if (m_panelBox) {
        m_panelBox->hide();
        m_panelBox->deleteLater();
        m_panelBox = nullptr;
    }
    m_panel = nullptr;
    m_panelUserId = wanted;
    if (!open || !m_row)
        return;
    // A new view per person: nothing of one person's view passes to the next.
    auto *box = new QWidget;
    box->setObjectName(u"station-accounts-panel"_s);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Divider *line = divider(Qt::Vertical, {}, box);
    layout->addWidget(line);
    auto *panel = new PersonAccountsView(
        m_scope, {.organizationId = m_organizationId, .userId = open->userId, .displayName = open->displayName,
                  .onClose = [this] {
                      // Clearing the id and refreshing lets refreshPanel remove the panel and the
                      // table drop the tint of the row.
                      m_openUserId.reset();
                      refresh();
                  }},
        box);
    panel->setFixedWidth(kPanelWidth);
    // A plain widget does not paint its background by itself; with this flag it is filled from the
    // Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, DesignTokens::of(this).canvas());
    panel->setPalette(white);
    layout->addWidget(panel);
    m_row->addWidget(box);
    m_panelBox = box;
    m_panel = panel;
}

// Starts from an empty selection either way, so no id can be entered twice.
void StationAccountsSection::selectAll(bool on)
{
    m_selection.clear();
    if (on && m_rows) {
        for (const StationAccountRowDto &row : std::as_const(*m_rows))
            m_selection.append(row.userId);
    }
    refresh();
}

void StationAccountsSection::selectOne(qint64 userId, bool on)
{
    // Removing first makes the call safe to repeat: selecting the same person twice still leaves
    // one entry, which the size comparison in refresh depends on.
    m_selection.removeAll(userId);
    if (on)
        m_selection.append(userId);
    refresh();
}

// The wide form opens the person in the side panel, the narrow one on a page of its own. The page
// gets no onClose, so the view shows no close button there.
void StationAccountsSection::openPerson(const StationAccountRowDto &row)
{
    if (m_wide) {
        m_openUserId = row.userId;
        refresh();
        return;
    }
    const qint64 organizationId = m_organizationId;
    // The page's builder captures the scope's address and copies of the values instead of this, so
    // it does not depend on the section; the scope has to outlive the page.
    ProviderScope *scope = &m_scope;
    pushDetailPage(this, u"Konten · "_s + row.displayName, [scope, organizationId, row](DetailPage *) -> QWidget * {
        return new PersonAccountsView(*scope, {.organizationId = organizationId, .userId = row.userId,
                                               .displayName = row.displayName});
    });
}

void StationAccountsSection::openTakeover()
{
    if (!m_rows || !m_types || m_rows->isEmpty())
        return;
    // A snapshot: the page keeps these rows while it is shown.
    BalanceTakeoverInputs inputs{.stationId = m_stationId, .rows = *m_rows, .accountTypes = *m_types};
    ProviderScope *scope = &m_scope;
    pushDetailPage(this, u"Konten der Station · Stände erfassen"_s, [scope, inputs](DetailPage *) -> QWidget * {
        return new BalanceTakeoverView(*scope, inputs);
    });
}

// Books the same entry for every selected person and reports how many bookings were made. The
// selection is left as it is, so a further booking for the same group can follow.
QCoro::Task<void> StationAccountsSection::bulkBooking()
{
    if (!m_rows || !m_types)
        co_return;
    QList<StationAccountRowDto> selected;
    BookingPeople people;
    // Goes through the rows and not the selection, so the ids are sent in table order instead of
    // the order of ticking, and an id without a row is left out.
    for (const StationAccountRowDto &row : std::as_const(*m_rows)) {
        if (m_selection.contains(row.userId)) {
            selected.append(row);
            people.userIds.append(row.userId);
        }
    }
    if (selected.isEmpty())
        co_return;
    people.label = bulkBookingLabel(selected, m_rows->size());
    // Needed after the wait, when the section may have been closed; types and people are handed
    // over as copies for the same reason.
    QPointer<StationAccountsSection> self(this);
    QList<AccountTypeDto> types = *m_types;
    const int made = co_await showBookingDialog(this, m_scope, std::move(types), m_organizationId, std::move(people));
    if (made > 0 && self) {
        const QString text = QString::number(made) + u' ' + (made == 1 ? u"Buchung"_s : u"Buchungen"_s) + u" erstellt."_s;
        showInfoSnackBar(self, text);
    }
}
