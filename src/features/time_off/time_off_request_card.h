#pragma once

// One time-off request, or the days of one range, as a card: for the lead's
// inbox and for the member's own list. The card decides nothing: every
// button calls the host's callback, and the host says which action runs
// (busy) and which card the user was sent to (highlighted), rebuilding the
// card when either changes.
//
//   auto *card = new TimeOffRequestCard(group, {.forLead = true, .busy = busyOf(group.key()),
//                                               .onApprove = [this, group] { approve(group); }}, list);

#include "core/models/time_off_models.h"
#include "features/time_off/time_off_groups.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class ColorTransition;

// The action running on a card; a host keeps at most one per group key.
enum class TimeOffBusy { Approve, Reject, Revoke, Withdraw };

class Pill;
class QLayout;
class QVBoxLayout;

// The status's label in a pill coloured by status, dashed while requested
// ("time-off-status-<WIRE>").
[[nodiscard]] Pill *timeOffStatusChip(TimeOffStatus status, QWidget *parent = nullptr);

struct TimeOffRequestCardFields {
    bool forLead = false;
    std::optional<TimeOffBusy> busy{};
    bool highlighted = false;
    std::function<void()> onApprove{};                         // lead
    std::function<void()> onReject{};                          // lead
    std::function<void(const TimeOffRequestDto &)> onRevoke{}; // lead, one day
    std::function<void()> onWithdraw{};                        // member
    std::function<void()> onOpenPlan{};                        // member
};

// The card's headline: "Zeitraum · " and the days of a range, else the kind and the day.
[[nodiscard]] QString timeOffGroupHeadline(const TimeOffGroup &group);

class TimeOffRequestCard final : public QFrame {
public:
    TimeOffRequestCard(TimeOffGroup group, TimeOffRequestCardFields fields, QWidget *parent = nullptr);
    ~TimeOffRequestCard() override;

    [[nodiscard]] const TimeOffGroup &group() const { return m_group; }
    // The status the header shows: the only one, requested among several, else the first day's.
    [[nodiscard]] static TimeOffStatus shownStatus(const TimeOffGroup &group);
    // Highlight and busy change in place; the frame's colours move over 250 ms.
    void setHighlighted(bool highlighted);
    // A reload or a new busy mark: the same card shows the group anew.
    void setGroup(TimeOffGroup group, TimeOffRequestCardFields fields);
    [[nodiscard]] const TimeOffRequestCardFields &fields() const { return m_fields; }
    [[nodiscard]] QColor frameFill() const;
    [[nodiscard]] QColor frameBorder() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    [[nodiscard]] QLayout *buildHeader(const QString &label, const QString &headline);
    void addDetails(QVBoxLayout *column, const QString &label);
    void addActions(QVBoxLayout *column);
    void updateFrame();

    TimeOffGroup m_group;
    TimeOffRequestCardFields m_fields;
    ColorTransition *m_colors = nullptr;
};
