#pragma once
// The finished swaps of a station: searchable, filtered by result and
// period, grouped by the local day of the request, with the history of the
// chosen swap beside the list (wide) or in a sheet (narrow). Only shows.
// The painted row and its result icon are in swap_done_row.cpp, the chosen
// swap's history in swap_done_detail.cpp, the list and its filters in
// swap_done_view.cpp.
//
//   auto *done = new SwapDoneView(scope, finishedSwaps);
//   done->setSwaps(reloaded);   // keeps search, filters and the chosen swap
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "features/swaps/swap_display_rules.h"
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
class BreakpointBox;
class ProviderScope;
class QComboBox;
class QLineEdit;
class QListView;
class QPainter;
class SwapDoneModel;

enum class SwapResultFilter { All, Applied, Rejected, Other };
[[nodiscard]] QString swapResultFilterLabel(SwapResultFilter filter);
[[nodiscard]] QString swapResultFilterName(SwapResultFilter filter);  // "all", "applied", …
[[nodiscard]] bool swapResultFilterMatches(SwapResultFilter filter, SwapStatus status);

enum class SwapPeriodFilter { Days30, Days90, All };
[[nodiscard]] QString swapPeriodFilterLabel(SwapPeriodFilter period);
[[nodiscard]] QString swapPeriodFilterName(SwapPeriodFilter period);  // "days30", "days90", "all"
[[nodiscard]] std::optional<int> swapPeriodFilterDays(SwapPeriodFilter period);

// Who decided a swap and when: the lead, else the colleague who declined,
// else the requester who withdrew.
struct SwapDecider {
    QString name;
    std::optional<QDateTime> at;
    bool operator==(const SwapDecider &) const = default;
};
[[nodiscard]] std::optional<SwapDecider> swapDecider(const SwapRequestDto &swap);
// "Von Anna H. abgelehnt" for a declined swap, else the status's label.
[[nodiscard]] QString swapResultLabel(const SwapRequestDto &swap);

// A filled circle with the result's mark (check, cross, dash).
class SwapResultIcon final : public QWidget {
    Q_OBJECT
public:
    explicit SwapResultIcon(SwapStatus status, int size = 28, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }
    static void paint(QPainter &painter, const QRectF &box, SwapStatus status);
    struct Look {
        QColor fill;
        QColor ink;
    };
    [[nodiscard]] static Look lookOf(SwapStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SwapStatus m_status;
    int m_size;
};

// One row of the list as the delegate paints it.
class SwapDoneRow final {
public:
    SwapDoneRow(const SwapRequestDto &swap, bool chosen, bool chevron);
    // A time on the swap's creation day as its time of day, else "03.02. 14:05".
    [[nodiscard]] static QString when(const SwapRequestDto &swap, const QDateTime &time);
    // "Anna H. · 14:05", "ohne Freigabe", … or empty.
    [[nodiscard]] static QString deciderText(const SwapRequestDto &swap);
    // "ungleich 8:00 ↔ 10:00 h", empty for an even swap.
    [[nodiscard]] static QString unevenBadge(const SwapRequestDto &swap);
    // What the row shows, line by line, for assistive technology.
    [[nodiscard]] static QString accessibleText(const SwapRequestDto &swap);
    static constexpr int kHeight = 76;
    void paint(QPainter &painter, const QRect &rect, bool hovered) const;

private:
    const SwapRequestDto &m_swap;
    bool m_chosen;
    bool m_chevron;
};

// The two people of a swap, what each gives and gets and the balance, side
// by side from sideBySideFrom pixels; keys "<keyPrefix>-requester-gives" and
// "<keyPrefix>-target-gives". The approval cards show them too.
[[nodiscard]] QWidget *swapPeopleTiles(const SwapRequestDto &swap, const QString &keyPrefix, int sideBySideFrom,
                                       QWidget *parent);

// The chosen swap's result and history, with the ways to the plan and to the
// swap's page. close is the holding sheet's, none in the side pane.
class SwapDoneDetail final : public QWidget {
    Q_OBJECT
public:
    struct Step {
        QString title;
        QString who;
        std::optional<QDateTime> at;
        std::optional<QString> comment;
        QColor dot;
        bool operator==(const Step &) const = default;
    };
    [[nodiscard]] static QList<Step> steps(const SwapRequestDto &swap);
    // "Im Dienstplan übernommen · 05.03.2026, 07:30." or the text of no change.
    [[nodiscard]] static QString outcome(const SwapRequestDto &swap);

    SwapDoneDetail(ProviderScope &scope, SwapRequestDto swap, std::function<void()> close = {},
                   QWidget *parent = nullptr);

private:
    QPointer<ProviderScope> m_scope;
    SwapRequestDto m_swap;
    std::function<void()> m_close;
};

class SwapDoneView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    SwapDoneView(ProviderScope &scope, const QList<SwapRequestDto> &swaps, QWidget *parent = nullptr);
    ~SwapDoneView() override;

    // New data: the search texts are built once here; state stays.
    void setSwaps(const QList<SwapRequestDto> &swaps);

    // The query trimmed and lower-cased; empty matches every swap. The
    // haystack is searchTextOf the swap.
    [[nodiscard]] static bool matchesSearch(const SwapRequestDto &swap, const QString &search);
    [[nodiscard]] static bool matchesQuery(const QString &haystack, const QString &query);
    [[nodiscard]] static QString searchTextOf(const SwapRequestDto &swap);
    [[nodiscard]] static QString normalizedQuery(const QString &search);
    // "HEUTE · MO 03.02.", "FR 31.01.", "DI 31.12.2024".
    [[nodiscard]] static QString dayTitle(const QDate &day, const QDate &today);

    // Clears the search and shows every result of any age.
    void reset();
    void setSearch(const QString &text);
    void setResultFilter(SwapResultFilter filter);
    void setPeriodFilter(SwapPeriodFilter period);
    void choose(qint64 id);

    [[nodiscard]] QString search() const { return m_search; }
    [[nodiscard]] SwapResultFilter resultFilter() const { return m_result; }
    [[nodiscard]] SwapPeriodFilter periodFilter() const { return m_period; }
    [[nodiscard]] std::optional<qint64> storedId() const { return m_chosen; }
    // Wide only: the swap the detail pane shows.
    [[nodiscard]] std::optional<qint64> shownId() const;
    [[nodiscard]] QList<qint64> visibleIds() const;
    // Per filter the count of the period-and-search set.
    [[nodiscard]] int countFor(SwapResultFilter filter) const;
    [[nodiscard]] bool isWide() const;
    // The list's row of a key ("swap-done-12", "swap-done-day-2025-03-01")
    // in its viewport; empty when not shown.
    [[nodiscard]] QRect rectForKey(const QString &key) const;
    [[nodiscard]] QListView *listView() const;
    [[nodiscard]] SwapDoneModel *model() const { return m_model; }
    // The day of today, from the clock.
    [[nodiscard]] QDate today() const;

    // The filter step alone: the visible list and the model (the benchmark's keystroke).
    void refilter();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        const SwapRequestDto *swap;
        QString haystack;
        QDate day;
        qint64 createdMs;
    };
    QWidget *build(bool wide);
    QWidget *buildFilterHeader(bool wide);
    void updateChrome();
    void updateDetail();
    void rowTapped(qint64 id);
    void applyHeight();

    QPointer<ProviderScope> m_scope;
    QList<SwapRequestDto> m_swaps;
    std::vector<Entry> m_entries;
    QString m_search;
    SwapResultFilter m_result = SwapResultFilter::All;
    SwapPeriodFilter m_period = SwapPeriodFilter::Days30;
    std::optional<qint64> m_chosen;
    std::vector<const Entry *> m_visible;
    int m_counts[4] = {0, 0, 0, 0};
    SwapDoneModel *m_model;
    BreakpointBox *m_box = nullptr;
    // Of the current layout.
    QPointer<QListView> m_list;
    QPointer<QLineEdit> m_searchField;
    QPointer<QComboBox> m_periodMenu;
    QPointer<QWidget> m_chips;
    QPointer<QWidget> m_emptyNote;
    QPointer<QWidget> m_detailPane;
    QPointer<QWidget> m_wideCard;
    std::optional<qint64> m_detailShown;
    int m_generation = 0;
    int m_detailGeneration = -1;
    bool m_wide = true;
    QPointer<QWidget> m_watchedWindow;
};
