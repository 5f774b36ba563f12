#pragma once

// The lead's page of one sick report: the person with the state, the call and
// the report's menu; the duties the report took out of the plan with their
// cover state and the colleagues who could stand in; the certificate; the
// history. Beside the section's list (wide) or as a page of its own.
//
//   layout->addWidget(new SickReportLeadView(scope, report.id, report, /*wide*/ true, this));
//   openSickReportLeadScreen(this, scope, report.id, report);

#include "core/models/sick_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class QVBoxLayout;

// The text and tone of a report's state pill.
struct SickReportStateLabel {
    QString label;
    QColor fill;
    QColor text;
};
[[nodiscard]] SickReportStateLabel sickReportState(const SickReportDto &report, const QDate &today);

// How one affected day stands for the lead.
enum class SickDutyState { Missing, Open, Covered, Replaced, Manual, Past };

namespace sick_lead {

// The first rule that holds: taken over, kept by hand, past, no staffing
// information, staffed well enough, else short of staff.
[[nodiscard]] SickDutyState dutyState(const SickDayDto &day, const QDate &today);
// The pill of that state ("2 fehlt", "Ersatz: Eva Berger", "vorbei · unterbesetzt").
[[nodiscard]] SickReportStateLabel dutyPill(const SickDayDto &day, const QDate &today);
// Marked, nobody took it over, and short of staff or without information.
[[nodiscard]] bool needsCover(const SickDayDto &day, const QDate &today);
// "heute 07:30" on now's local day, else "03.02. 07:30".
[[nodiscard]] QString when(const QDateTime &instant, const QDateTime &now);
// Whole calendar days from a to b (negative when b is earlier).
[[nodiscard]] qint64 calendarDays(const QDate &a, const QDate &b);

} // namespace sick_lead

// Marks the report as seen; the outcome as a message while context lives.
[[nodiscard]] QCoro::Task<void> acknowledgeSickReport(QWidget *context, ProviderScope &scope, SickReportDto report);
// Selects the station of the first open (else affected) duty, focuses the plan
// on that day and the person, closes the pages laid over the section and goes
// to the plan. Without days and stations: no station, the focus on `from`.
void showSickReportInPlan(QWidget *context, ProviderScope &scope, const SickReportDto &report);

// The staffing of a day as squares (decoration only: the text beside them
// carries it): max(required, actual) of them, at most 8, the first `actual`
// filled. Without both numbers, or without a requirement, no squares.
class SickStaffingLine final : public QWidget {
    Q_OBJECT
public:
    SickStaffingLine(std::optional<qint64> required, std::optional<qint64> actual, const QString &text,
                     QWidget *parent = nullptr);

    [[nodiscard]] int squares() const { return m_squares; }
    [[nodiscard]] int filledSquares() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_squares = 0;
    int m_filled = 0;
};

class SickReportLeadView final : public QWidget {
    Q_OBJECT
public:
    // known shows until the fresh report is loaded; wide: beside a list.
    SickReportLeadView(ProviderScope &scope, qint64 reportId, const std::optional<SickReportDto> &known, bool wide,
                       QWidget *parent = nullptr);

    [[nodiscard]] qint64 reportId() const { return m_reportId; }

private:
    void refresh();
    void showReport(const SickReportDto &report);

    QPointer<ProviderScope> m_scope;
    qint64 m_reportId;
    std::optional<SickReportDto> m_known;
    bool m_wide;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QByteArray m_shownJson; // what the content was built from
};

// The view as a page of its own: "neu" while unacknowledged, and the
// acknowledge button in a bottom bar when the server allows it.
class SickReportLeadScreen final : public QWidget {
    Q_OBJECT
public:
    SickReportLeadScreen(ProviderScope &scope, qint64 reportId, const std::optional<SickReportDto> &known,
                         QWidget *parent = nullptr);

private:
    void refresh();

    QPointer<ProviderScope> m_scope;
    qint64 m_reportId;
    std::optional<SickReportDto> m_known;
    QWidget *m_newPill;
    QWidget *m_bottomBar;
};

// Pushes the screen over the page of context; onClosed runs when it is left.
void openSickReportLeadScreen(QWidget *context, ProviderScope &scope, qint64 reportId,
                              const std::optional<SickReportDto> &known = std::nullopt,
                              std::function<void()> onClosed = {});
