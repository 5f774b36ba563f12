/*
 * Feeds the finished swaps to a list view as flat rows, a day title or a swap, and paints them.
 * The model keeps the rows together with the chosen id and the chevron flag; the delegate reads
 * all three at paint time and hands swap rows to a temporary SwapDoneRow. Rows hold bare pointers
 * to the swaps, so the swaps must stay alive and in place until setRows() replaces the rows.
 */
#include "features/admin/swaps/swap_done_model.h"

#include "core/models/swap_models.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/paint_helpers.h"
#include "features/admin/swaps/swap_done_view.h"
#include "features/swaps/swap_display_rules.h"

#include <QPainter>

using namespace Qt::StringLiterals;

void SwapDoneModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SwapDoneModel::setChosen(std::optional<qint64> id)
{
    m_chosen = id;
}

void SwapDoneModel::setChevrons(bool chevrons)
{
    m_chevrons = chevrons;
}

int SwapDoneModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

const SwapDoneModel::Row *SwapDoneModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return nullptr;
    return &m_rows[index.row()];
}

std::optional<qint64> SwapDoneModel::swapIdAt(const QModelIndex &index) const
{
    // Day titles have no swap and give nullopt, just like an invalid index.
    const Row *row = rowAt(index);
    if (!row || !row->swap)
        return std::nullopt;
    return row->swap->id;
}

QVariant SwapDoneModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case KeyRole:
        // The key tells rows apart by swap id or by day. Two titles for the same day would share
        // one key, and indexOfKey() would find only the first.
        return row->swap ? u"swap-done-%1"_s.arg(row->swap->id)
                         : u"swap-done-day-"_s + row->day.toString(u"yyyy-MM-dd"_s);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (!row->swap)
            return row->title;
        return SwapDoneRow::accessibleText(*row->swap);
    default:
        return {};
    }
}

QModelIndex SwapDoneModel::indexOfKey(const QString &key) const
{
    // A linear search over the same keys that data() hands out; an unknown key gives an invalid
    // index.
    for (int i = 0; i < m_rows.size(); ++i)
        if (data(index(i), KeyRole).toString() == key)
            return index(i);
    return {};
}

QStringList SwapDoneModel::keys() const
{
    QStringList list;
    for (int i = 0; i < m_rows.size(); ++i)
        list.append(data(index(i), KeyRole).toString());
    return list;
}

int SwapDoneModel::contentHeight() const
{
    // Must add up the same heights as the delegate's sizeHint(). Two titles and three swaps give 2
    // * 36 + 3 * SwapDoneRow::kHeight.
    int height = 0;
    for (const Row &row : m_rows)
        height += row.swap ? SwapDoneRow::kHeight : TitleHeight;
    return height;
}

void SwapDoneDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast requires a view that shows SwapDoneModel directly; a proxy model in between would
    // break it.
    const auto *model = static_cast<const SwapDoneModel *>(index.model());
    const SwapDoneModel::Row *row = model->rowAt(index);
    if (!row)
        return;
    if (!row->swap) {
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        QFont font = DesignTokens::of().textStyle(TextRole::LabelSmall).font();
        font.setWeight(QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        painter->setFont(font);
        painter->setPen(swapColors().dayTitleText);
        painter->drawText(option.rect.adjusted(16, 8, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, row->title);
        painter->restore();
        return;
    }
    // With nothing chosen the optional is empty and equals no id, so no row is marked.
    const bool chosen = model->chosen() == row->swap->id;
    SwapDoneRow(*row->swap, chosen, model->chevrons())
        .paint(*painter, option.rect, option.state.testFlag(QStyle::State_MouseOver));
    // The keyboard's row: a ring of its own, apart from the chosen fill.
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintFocusRing(*painter, QRectF(option.rect).adjusted(2, 2, -2, -2), DesignTokens::kRadiusSmall);
}

QSize SwapDoneDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = static_cast<const SwapDoneModel *>(index.model());
    const SwapDoneModel::Row *row = model->rowAt(index);
    return {100, row && row->swap ? SwapDoneRow::kHeight : SwapDoneModel::TitleHeight};
}
