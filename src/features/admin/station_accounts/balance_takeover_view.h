#pragma once

// The takeover of a whole station's balances at a key date, for a start in
// the middle of a year: one text field per person and active account type,
// read as the new balance or as a change of it. The page works out which
// values differ from the balances it was opened with, confirms them and
// sends only those; the server books the difference of each as a correction
// "Übernahme". A grid copied from a spreadsheet can be pasted into any cell.
//
//   auto *view = new BalanceTakeoverView(scope, {.stationId = id, .rows = rows, .accountTypes = types});
//
// Every keystroke re-evaluates the whole grid and updates the notes, tints
// and the summary in place; the grid itself is built once.

#include "core/models/account_models.h"
#include "core/models/time_account_enums.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class DesignTokens;
class BusyButton;
class ProviderScope;
class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class RawPasteLineEdit;
class SegmentedChoice;

enum class TakeoverCellState { Empty, Invalid, Changed, Unchanged };

struct TakeoverCellLook {
    TakeoverCellState state = TakeoverCellState::Empty;
    QString note;  // the line below the field
};

// What a cell's text means on a current balance of now minutes.
[[nodiscard]] TakeoverCellLook takeoverCellLook(const QString &text, qint64 now, BalanceTakeoverMode mode);
// The target of a typed value, or none for a text that is empty or no duration.
[[nodiscard]] std::optional<qint64> takeoverTarget(const QString &text, qint64 now, BalanceTakeoverMode mode);

struct TakeoverChange {
    qint64 after = 0;
    qint64 before = 0;
    StationAccountRowDto row;
    AccountTypeDto type;
};

struct TakeoverEvaluation {
    QList<TakeoverChange> changes;  // row by row, within a row column by column
    int invalid = 0;
};

// The items sent: the typed balance for Set, the difference for Add.
[[nodiscard]] QList<BalanceTakeover::Item> takeoverItems(const QList<TakeoverChange> &changes, BalanceTakeoverMode mode);
// "2 Werte geändert · Stichtag 10.03.2025", "1 Wert ist ungültig – bitte korrigieren.", "Noch nichts geändert."
[[nodiscard]] QString takeoverSummary(const TakeoverEvaluation &evaluation, QDate date);

struct BalanceTakeoverInputs {
    qint64 stationId = 0;
    QList<StationAccountRowDto> rows{};    // as the section had them, in its order
    QList<AccountTypeDto> accountTypes{};  // all of them; only the active ones become columns
};

class BalanceTakeoverView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPersonWidth = 190;
    static constexpr int kCellWidth = 150;
    static constexpr int kExplanationWidth = 520;

    BalanceTakeoverView(ProviderScope &scope, BalanceTakeoverInputs inputs, QWidget *parent = nullptr);
    ~BalanceTakeoverView() override;

    [[nodiscard]] const QList<AccountTypeDto> &types() const { return m_types; }
    [[nodiscard]] const QList<StationAccountRowDto> &rows() const { return m_inputs.rows; }
    [[nodiscard]] QDate date() const { return m_date; }
    [[nodiscard]] BalanceTakeoverMode mode() const { return m_mode; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QScrollArea *gridArea() const { return m_gridArea; }
    // The sideways bar above the bottom bar, shown while the grid is wider than the page.
    [[nodiscard]] QScrollBar *sidewaysBar() const { return m_sideways; }

    void setMode(BalanceTakeoverMode mode);
    // The changes and the number of invalid cells, from the texts as they are.
    [[nodiscard]] TakeoverEvaluation evaluate() const;
    // Spreads a text with TABs or line feeds over the grid from the cell at
    // (rowIndex, columnIndex); false for ordinary typing.
    bool paste(int rowIndex, int columnIndex, const QString &text);
    // Confirms, then sends the changes; a refusal keeps the values and passes on.
    QCoro::Task<void> submit(QList<TakeoverChange> changes);
    QCoro::Task<void> pickDate();
    // The field of the cell; null for a person or type not on the page.
    [[nodiscard]] RawPasteLineEdit *cell(qint64 userId, qint64 accountTypeId) const;

private:
    class Cell;

    [[nodiscard]] QWidget *buildGrid();

    [[nodiscard]] QWidget *buildControls(const DesignTokens &t, QWidget *parent);

    [[nodiscard]] QWidget *buildBar(const DesignTokens &t);

    void buildSideways();
    [[nodiscard]] qint64 now(int rowIndex, int columnIndex) const;
    [[nodiscard]] Cell *cellAt(int rowIndex, int columnIndex) const;
    void cellEdited(int rowIndex, int columnIndex, const QString &text);
    void refreshCell(int rowIndex, int columnIndex);
    void refreshCells();
    void refreshSummary();
    void setBusy(bool busy);

    ProviderScope &m_scope;
    BalanceTakeoverInputs m_inputs;
    QList<AccountTypeDto> m_types;
    QDate m_date;
    BalanceTakeoverMode m_mode = BalanceTakeoverMode::Set;
    bool m_busy = false;
    QList<Cell *> m_cells;  // row by row
    QHash<qint64, int> m_rowOfUser;
    QHash<qint64, int> m_columnOfType;
    QLabel *m_explanation = nullptr;
    QPushButton *m_dateButton = nullptr;
    SegmentedChoice *m_modeChoice = nullptr;
    QWidget *m_grid = nullptr;
    QScrollArea *m_gridArea = nullptr;
    QScrollBar *m_sideways = nullptr;
    QLabel *m_summary = nullptr;
    BusyButton *m_submit = nullptr;
};

// The confirmation of the changes; true only for "… anlegen".
[[nodiscard]] QCoro::Task<bool> confirmTakeover(QWidget *context, QList<TakeoverChange> changes, QDate date);
