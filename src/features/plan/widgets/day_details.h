#pragma once

// The details of one day (who is sick, the staffing and what closes its
// gaps, the pool duties, the day's findings) and of one person's month (the
// figures against the target, the row's findings). Shown in the wide
// roster's detail panel and, on narrow windows, in adaptive sheets.

#include "core/models/common_models.h"
#include "features/plan/widgets/cell_details.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MonthPlanDto;
class ProviderScope;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct StaffingStatusDto;

// "−2" for a shortfall (never below 1), "+1" when only the maximum is
// exceeded; none for a met requirement.
[[nodiscard]] std::optional<QString> staffingDifferenceText(const StaffingStatusDto &status);
// Violation when the day has a staffing gap or a violating finding, else warning.
[[nodiscard]] Severity daySeverity(const QList<StaffingStatusDto> &statuses, const QList<Finding> &dayFindings);

// Keyed "day-details". With openMonth the day lies in a neighbour month and
// the view is read-only.
class DayDetailsView final : public HeldPlanView {
    Q_OBJECT
public:
    DayDetailsView(ProviderScope &scope, PlanKey key, QDate date, std::function<void()> onClose,
                   std::function<void()> openMonth = {}, QWidget *parent = nullptr);

private:
    [[nodiscard]] QWidget *buildBody(const MonthPlanDto &plan) override;

    QDate m_date;
    std::function<void()> m_onClose;
    std::function<void()> m_openMonth;
};

// One gap of a window requirement: the window, its note and the count;
// one row from 300 px, the count below the window when narrower.
class StaffingGapRow final : public QWidget {
    Q_OBJECT
public:
    StaffingGapRow(const QString &window, const std::optional<QString> &note, const QString &count, Severity severity,
                   QWidget *parent = nullptr);

    [[nodiscard]] bool isStacked() const { return m_stacked; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool stacked);

    Severity m_severity;
    QGridLayout *m_grid;
    QWidget *m_window;
    QLabel *m_count;
    bool m_stacked = false;
};

// The market and pool actions of one gap under the day's staffing. One busy
// flag: while the market action runs both buttons are off.
class DayGapActions final : public QWidget {
    Q_OBJECT
public:
    DayGapActions(ProviderScope &scope, int index, PlanKey key, QDate date, const StaffingStatusDto &status,
                  QWidget *parent = nullptr);
    ~DayGapActions() override;

    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    void rebuild();
    void runMarket();
    void openPool();
    void setBusy(bool busy);

    QPointer<ProviderScope> m_scope;
    int m_index;
    PlanKey m_key;
    QDate m_date;
    std::unique_ptr<StaffingStatusDto> m_status;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QPushButton *m_market = nullptr;
    QPushButton *m_pool = nullptr;
    bool m_busy = false;
};

// Keyed "employee-details".
class EmployeeMonthDetails final : public HeldPlanView {
    Q_OBJECT
public:
    EmployeeMonthDetails(ProviderScope &scope, PlanKey key, qint64 userId, std::function<void()> onClose,
                         QWidget *parent = nullptr);

private:
    [[nodiscard]] QWidget *buildBody(const MonthPlanDto &plan) override;

    qint64 m_userId;
    std::function<void()> m_onClose;
};

// The widget from which a panel's follow-ups open: the page under the sheet
// the widget sits in, else its window. A sheet it sits in is given in sheet.
[[nodiscard]] QWidget *followUpOrigin(QWidget *widget, class ModalOverlay **sheet = nullptr);
