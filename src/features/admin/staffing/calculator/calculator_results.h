#pragma once

// The result column of the staffing calculator: the required staff with its
// calculation, the split into DGKP, care and support staff, target against
// actual staff with the server's checks, and the rough persons per day with
// the adoption. Every figure is the server's; the cards only choose signs,
// greys, the mix bar's weights and which checks to warn about. Each card
// keeps its frame and builds its body again on every new state.
//
//   auto *required = new RequiredStaffCard;
//   required->setState(state, 40);
//   required->setUpdating(true);
//   perDay->setResult(state.result, [this] { adopt(); });

#include "features/admin/staffing/calculator/calculator_inputs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyRing;
class QLabel;
class QVBoxLayout;

// A percentage with at most two decimals and " %": 12.5 gives "12,5 %".
[[nodiscard]] QString _percent(double percent);

// One segment of the mix bar: its colour and its weight (×1000, rounded, 1 .. 2^30).
struct StaffMixSegment {
    QColor color;
    qint64 weight = 0;
    bool operator==(const StaffMixSegment &) const = default;
};
// DGKP, care and support in this order, values not above 0 left out; empty
// when the three sum to nothing above 0 (the bar is then one grey area).
[[nodiscard]] QList<StaffMixSegment> staffMixSegments(const CalculatorResultDto &result);

class StaffMixBar final : public QWidget {
    Q_OBJECT
public:
    explicit StaffMixBar(QList<StaffMixSegment> segments, QWidget *parent = nullptr);
    [[nodiscard]] const QList<StaffMixSegment> &segments() const { return m_segments; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<StaffMixSegment> m_segments;
};

class RequiredStaffCard final : public QWidget {
    Q_OBJECT
public:
    explicit RequiredStaffCard(QWidget *parent = nullptr);
    // fullTimeHours: the input's, else the defaults'.
    void setState(const StaffingCalculatorDto &state, double fullTimeHours);
    void setUpdating(bool updating);
    // The notice that the result is not the input's; none hides it.
    void setStale(const std::optional<QString> &text);

private:
    QLabel *m_heading;
    BusyRing *m_updating;
    QVBoxLayout *m_figures;
    QVBoxLayout *m_stale;
    QVBoxLayout *m_lines;
    std::optional<QString> m_staleText;
};

class StaffMixCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit StaffMixCard(QWidget *parent = nullptr);
    // The shares in force: the input's, else the defaults'.
    void setState(const StaffingCalculatorDto &state, double dgkpMinShare, double supportMaxShare);
};

class TargetActualCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit TargetActualCard(QWidget *parent = nullptr);
    // hints: the server's hints that belong to no field.
    void setState(const StaffingCalculatorDto &state, const QList<CalculatorHintDto> &hints);
};

class PerDayCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit PerDayCard(QWidget *parent = nullptr);
    // No adopt action: no button.
    void setResult(const CalculatorResultDto &result, std::function<void()> adopt);
};
