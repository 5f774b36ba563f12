#pragma once

// The administration's section of the station's time accounts: every
// member's balance and projection on every account type in one painted
// table with a pinned header row and person column. A tap on a person opens
// their accounts (a side panel on wide windows, a page otherwise); selected
// people get one booking together ("Sammelbuchung"); "Stände erfassen" opens
// the balance takeover on a snapshot of the rows.
//
//   auto *section = new StationAccountsSection(scope, organizationId, stationId);
//
// The console builds a new section per station, so the selection and the
// open person never pass from one station to the next.

#include "core/models/account_models.h"
#include "core/widgets/pinned_grid_view.h"

#include <QCoro/QCoroTask>
#include <QFontMetrics>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PersonAccountsView;
class ProviderScope;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class SectionHeader;
template<typename T>
class AsyncValueView;

// The table's columns: the types in their order, the active ones and an
// inactive one only while somebody holds a balance of it.
[[nodiscard]] QList<AccountTypeDto> stationAccountColumns(const QList<StationAccountRowDto> &rows,
                                                          const QList<AccountTypeDto> &types);

struct BalanceWarning {
    bool capExceeded = false;
    bool negativeNotAllowed = false;
    [[nodiscard]] bool any() const { return capExceeded || negativeNotAllowed; }
};
// From the balance alone, never the projection.
[[nodiscard]] BalanceWarning balanceWarning(const StationAccountBalanceDto &balance, const AccountTypeDto &type);
// "Saldo 8:00 h\nPrognose 9:00 h", and the lines of the warnings.
[[nodiscard]] QString balanceHint(const StationAccountBalanceDto &balance, const AccountTypeDto &type);
// What a cell with a balance shows: the balance, and "→ " with the projection when that differs.
[[nodiscard]] QStringList balanceCellLines(const StationAccountBalanceDto &balance);
// Whom a bulk booking is for: the one name, "Alle 5 Mitglieder der Station" or "2 ausgewählte Personen".
// A person's name as the table shows it in so many pixels: one line, else two,
// the second cut with an ellipsis.
[[nodiscard]] QStringList stationAccountsName(const QFontMetrics &metrics, const QString &name, int width);
[[nodiscard]] QString bulkBookingLabel(const QList<StationAccountRowDto> &selected, qsizetype rowCount);

// The painted table: one pinned header row (56) and the pinned person column
// (240 wide, 168 narrow); rows 52 high, type columns 132 wide. Cell keys:
// "account-row-<user>", "account-<user>-<type>", "account-type-<type>",
// "accounts-corner"; the check boxes are the elements "select-account-<user>"
// and "select-all-accounts".
class AccountsTable final : public PinnedGridView {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 56;
    static constexpr int kRowHeight = 52;
    static constexpr int kColumnWidth = 132;
    static constexpr int kPersonWidthWide = 240;
    static constexpr int kPersonWidthNarrow = 168;

    struct Actions {
        std::function<void(bool on)> selectAll;
        std::function<void(qint64 userId, bool on)> selectOne;
        std::function<void(const StationAccountRowDto &row)> open;
    };

    AccountsTable(Actions actions, QWidget *parent = nullptr);

    struct Content {
        QList<StationAccountRowDto> rows;
        QList<AccountTypeDto> columns;
        int personWidth = kPersonWidthWide;
        QSet<qint64> selection;
        bool allSelected = false;
        std::optional<qint64> openUserId;  // highlighted; wide layout only
    };
    void setContent(Content content);
    [[nodiscard]] const Content &content() const { return m_content; }

    [[nodiscard]] QString cellKey(const GridCell &cell) const override;
    [[nodiscard]] bool cellTakesTaps(const GridCell &cell) const override;
    [[nodiscard]] GridToolTip toolTipFor(const GridTarget &target) const override;
    [[nodiscard]] QList<GridElement> cellElements(const GridCell &cell, const QRect &rect) const override;
    [[nodiscard]] QString cellAccessibleName(const GridCell &cell) const override;
    // The corner's state: Qt::Checked, Qt::Unchecked or Qt::PartiallyChecked.
    [[nodiscard]] Qt::CheckState cornerState() const;
    // The warning fill behind the cell, for tests and pictures; invalid without one.
    [[nodiscard]] QColor cellFill(const GridCell &cell) const;

    // The width of every type column now: 132, or more where the table has room.
    [[nodiscard]] int columnWidth() const;

protected:
    void paintCell(QPainter &painter, const GridCell &cell, const QRect &rect) override;
    void activate(const GridTarget &target) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeGrid();
    [[nodiscard]] const StationAccountBalanceDto *balanceAt(const GridCell &cell) const;
    [[nodiscard]] QRect checkBoxRect(const QRect &cellRect) const;
    void paintCheckBox(QPainter &painter, const QRect &box, Qt::CheckState state, bool hovered) const;

    Actions m_actions;
    Content m_content;
    int m_columnWidth = kColumnWidth;
};

class StationAccountsSection final : public QWidget {
    Q_OBJECT
public:
    StationAccountsSection(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent = nullptr);
    ~StationAccountsSection() override;

    [[nodiscard]] const QList<qint64> &selection() const { return m_selection; }
    [[nodiscard]] std::optional<qint64> openUserId() const { return m_openUserId; }
    [[nodiscard]] AccountsTable *table() const { return m_table; }
    // The side panel's view; null without one.
    [[nodiscard]] PersonAccountsView *panel() const { return m_panelBox ? m_panel : nullptr; }

    void openPerson(const StationAccountRowDto &row);
    QCoro::Task<void> bulkBooking();
    void openTakeover();

private:
    void take();
    [[nodiscard]] QWidget *build(bool wide);
    void refresh();
    void refreshPanel(const std::optional<StationAccountRowDto> &open);
    void selectAll(bool on);
    void selectOne(qint64 userId, bool on);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    // The lists as last loaded; kept while a reload runs.
    std::optional<QList<StationAccountRowDto>> m_rows;
    std::optional<QList<AccountTypeDto>> m_types;
    std::exception_ptr m_rowsError;
    std::exception_ptr m_typesError;
    // The section's state.
    QList<qint64> m_selection;
    std::optional<qint64> m_openUserId;
    int m_scrollX = 0;
    int m_scrollY = 0;
    bool m_wide = true;

    AsyncValueView<bool> *m_view = nullptr;
    QPointer<SectionHeader> m_header;
    QPointer<QPushButton> m_takeover;
    QPointer<QPushButton> m_bulk;
    QPointer<QVBoxLayout> m_tableSlot;
    QPointer<QHBoxLayout> m_row;
    QPointer<AccountsTable> m_table;
    QPointer<QWidget> m_panelBox;
    PersonAccountsView *m_panel = nullptr;  // inside m_panelBox
    std::optional<qint64> m_panelUserId;
};
