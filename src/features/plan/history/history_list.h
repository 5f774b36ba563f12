#pragma once

// The list of the plan history page: the visible entries grouped by day under
// pinned day headers, the cell changes of a day in cards of rows, the
// milestones between them as bars. One model row per header, card row, bar
// or gap, painted by a delegate with the kit's paint functions; the key of a
// row ("history-row-…", "history-milestone-…", "history-day-…") is a role.

#include "features/plan/history/history_entries.h"
#include "features/roster/plan_keys.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <set>
#include <memory>
#include <optional>

class ProviderScope;
class ProviderSubscription;
class QStackedLayout;

struct HistoryListRow {
    enum class Type { Header, Change, Milestone, Gap, End };
    Type type = Type::Gap;
    int entry = -1;        // index into the visible entries (change and milestone rows)
    int header = -1;       // the row of this row's day header
    bool firstInCard = false;
    bool lastInCard = false;
    QString text;          // header rows: the day's text
};

// The rows of the visible entries: a header per run of one local day, cards of
// changes, a bar and a gap per milestone, a gap after each card, the end space.
[[nodiscard]] QList<HistoryListRow> historyListRows(const QList<PlanHistoryEntryDto> &entries, const QDate &today,
                                                    bool wide);
// "Heute · Montag, 03.02.2025" (wide) or "HEUTE · MO 03.02." (narrow).
[[nodiscard]] QString historyDayHeader(const QDate &day, const QDate &today, bool wide);

class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, TypeRole, TappableRole };

    explicit HistoryListModel(QObject *parent = nullptr);

    void setEntries(MonthPlanPtr plan, QList<PlanHistoryEntryDto> entries, QHash<qint64, SwapParties> parties,
                    QDate today, bool wide);
    // Parties that arrived later for one entry; repaints its row when still listed.
    void setLateParties(qint64 entryId, const SwapParties &parties);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    // Gaps and the end space are neither enabled nor selectable.
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

    [[nodiscard]] const HistoryListRow &row(int index) const { return m_rows.at(index); }
    [[nodiscard]] const QList<HistoryListRow> &rows() const { return m_rows; }
    [[nodiscard]] const PlanHistoryEntryDto &entry(int index) const { return m_entries.at(index); }
    [[nodiscard]] std::optional<SwapParties> partiesOf(const PlanHistoryEntryDto &entry) const;
    [[nodiscard]] const MonthPlanDto &plan() const { return *m_plan; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] QString keyOf(int row) const;
    // A row that opens the cell's history: a target person and a plan day, narrow only.
    [[nodiscard]] bool isTappable(int row) const;

private:
    MonthPlanPtr m_plan;
    QList<PlanHistoryEntryDto> m_entries;
    QHash<qint64, SwapParties> m_parties;
    QHash<qint64, SwapParties> m_lateParties;
    QList<HistoryListRow> m_rows;
    bool m_wide = true;
};

class HistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HistoryRowDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints one row of the model into rect (also the pinned header).
    static void paintRow(QPainter &painter, const QRectF &rect, const HistoryListModel &model, int row);
    [[nodiscard]] static int rowHeight(const HistoryListRow &row, bool wide);
};

// The list ("history-list") with its pinned day header.
class HistoryListView final : public QListView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget *parent = nullptr);
    void setHistoryModel(HistoryListModel *model);
    [[nodiscard]] HistoryListModel *historyModel() const { return m_model; }

    // Where the row of that key is, in viewport coordinates; empty when absent.
    [[nodiscard]] QRect rectForKey(const QString &key) const;
    // The text of the day header pinned at the top now; empty when none is pinned.
    [[nodiscard]] QString pinnedHeader() const;
    // Scrolls the row of that key to the top.
    void scrollToKey(const QString &key);

signals:
    void cellHistoryRequested(CellRef cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Return, Enter and Space open the current row as a click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Asks for the cell history of a tappable row; false for any other.
    bool openRow(const QModelIndex &index);

    struct Pinned {
        int row = -1;
        int offset = 0;
    };
    [[nodiscard]] Pinned pinned() const;

    HistoryListModel *m_model = nullptr;
};

// The list or, without visible entries, the empty state of the history or of the filter.
class HistoryList final : public QWidget {
    Q_OBJECT
public:
    HistoryList(ProviderScope &scope, QWidget *parent = nullptr);
    ~HistoryList() override;

    // entries: the visible ones in order; parties over all entries.
    void setEntries(MonthPlanPtr plan, const QList<PlanHistoryEntryDto> &entries,
                    const QHash<qint64, SwapParties> &parties, QDate today, bool wide, bool historyEmpty);
    [[nodiscard]] HistoryListView *view() const { return m_view; }
    [[nodiscard]] HistoryListModel *model() const { return m_model; }

signals:
    void cellHistoryRequested(CellRef cell);

private:
    void fetchParties(const QList<PlanHistoryEntryDto> &entries, const QHash<qint64, SwapParties> &parties);

    ProviderScope &m_scope;
    HistoryListModel *m_model;
    HistoryListView *m_view;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_stack;
    // One subscription per swap request that an unpaired swap names.
    // The swaps whose parties are followed, each until the list closes.
    std::set<qint64> m_swaps;
};
