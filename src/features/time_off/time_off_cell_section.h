#pragma once

// The time-off pieces placed next to a duty: the block of a plan cell (the
// request buttons, or the marker with the decisions the server allows), the
// tiny label of a roster cell and the pill of an own-shift card.
//
//   column->addWidget(new TimeOffCellSection(scope, key, cell, {.compact = true, .topGap = 12}, body));
//   const TimeOffCellBadge badge = TimeOffCellBadge::of(*marker, metrics.dense);
//   badge.paint(painter, QRectF(topLeft, badge.measure()));

#include "core/state/provider.h"
#include "features/plan/plan_keys.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QVBoxLayout;
struct TimeOffMarkerDto;

// "NG?" while requested, "NG" for a decided day, "NG 2h" for an early end.
// Measured once when the cell is laid out; paint measures nothing.
struct TimeOffCellBadge {
    QString text;
    bool requested = false;  // a white label with a thin border; decided ones are filled
    bool compact = false;    // the dense grid's smaller text
    QSizeF size;             // the measured size

    [[nodiscard]] static TimeOffCellBadge of(const TimeOffMarkerDto &marker, bool compact);
    [[nodiscard]] static QString textOf(const TimeOffMarkerDto &marker);

    [[nodiscard]] QSizeF measure() const { return size; }
    // Centred in box at its measured size.
    void paint(QPainter &painter, const QRectF &box) const;

    friend bool operator==(const TimeOffCellBadge &, const TimeOffCellBadge &) = default;
};

// Opens the request form for a cell and runs it to its end. The form is a
// screen, so the application entry fills this in; empty, a tap does nothing.
using TimeOffRequestOpener = std::function<void(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell)>;
extern const Provider<TimeOffRequestOpener> timeOffRequestOpenerProvider;

// What a cell section shows: only the request buttons, only an existing marker, or either.
enum class TimeOffSectionPart { Entry, Marker, Both };

struct TimeOffSectionOptions {
    TimeOffSectionPart part = TimeOffSectionPart::Both;
    bool readOnly = false; // no request buttons, no decisions
    bool compact = false;  // small text buttons and tighter spacing, for cards
    // The widget the request form opens from; the cell editor closes itself
    // first and yields the screen beneath. None, or a null answer: the section.
    std::function<QWidget *()> hostContext{};
    int topGap = 0; // above the block when it shows something
};

// The time off of one plan cell. Follows the plan, the signed-in user and the
// clock; empty (and hidden) while the plan or the user is missing.
class TimeOffCellSection final : public QWidget {
public:
    TimeOffCellSection(ProviderScope &scope, PlanKey planKey, CellRef cell, TimeOffSectionOptions options = {},
                       QWidget *parent = nullptr);
    ~TimeOffCellSection() override;

private:
    void rebuild();
    void addRequestBlock(bool own, const QList<int> &options);

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    CellRef m_cell;
    TimeOffSectionOptions m_options;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    std::vector<ProviderSubscription> m_subscriptions;
};

// The pill on an own-shift card: "NG beantragt · 1:30 h", dashed while it waits.
class TimeOffMarkerChip final : public QWidget {
public:
    explicit TimeOffMarkerChip(const TimeOffMarkerDto &marker, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_requested;
};
