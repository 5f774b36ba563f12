#pragma once

// The detail of one change: its day, before and after, the extra facts of
// swaps, time off and sick reports, who changed it and when, comment and
// note, the day's history as a timeline, and "Im Dienstplan zeigen".
//
//   showLogChangeDetail(this, change, [this, change] { openInPlan(change); }, viewerId, true);
//
// Wide windows get a dialog (at most 520 × 760), narrow ones a bottom sheet
// of at most 88 % of the window's height whose body scrolls. "Im Dienstplan
// zeigen" closes the panel first and then calls onShowInPlan.

#include "core/models/plan_change_models.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ModalOverlay;
class QScrollArea;

class LogChangeDetailView final : public QWidget {
    Q_OBJECT
public:
    LogChangeDetailView(const PlanChange &change, std::optional<qint64> viewerId, bool showPerson,
                        std::function<void()> onClose, std::function<void()> onShowInPlan, QWidget *parent = nullptr);

    // The facts under the panel, in order; empty when the change has none.
    [[nodiscard]] static QStringList extraLines(const PlanChange &change);

    [[nodiscard]] QScrollArea *body() const { return m_scroll; }
    // Header and the whole body: the panel takes no more than that.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    QWidget *m_header;
    QScrollArea *m_scroll;
    QWidget *m_content;
};

// The history node of one entry: a ring in the kind's colour, filled when the
// entry belongs to the change shown.
class LogTimelineNode final : public QWidget {
    Q_OBJECT
public:
    LogTimelineNode(PlanChangeKind kind, bool current, bool last, QWidget *parent = nullptr);
    [[nodiscard]] bool isCurrent() const { return m_current; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlanChangeKind m_kind;
    bool m_current;
    bool m_last;
};

// Opens the detail over context; returns the panel (null without context).
ModalOverlay *showLogChangeDetail(QWidget *context, const PlanChange &change, std::function<void()> onShowInPlan,
                                  std::optional<qint64> viewerId, bool showPerson);
