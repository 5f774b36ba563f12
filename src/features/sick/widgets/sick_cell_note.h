#pragma once

// The red "Krank gemeldet" note of a cell that a sick report covers. It
// opens the report for the member whose cell it is and for those who may
// administer the selected station; for everyone else it only names it.
//
//   column->addWidget(new SickCellNote(scope, reportId, cell.userId, /*work*/ true, this));

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>

#include "core/state/family_watch.h"
#include "core/state/provider.h"

class ProviderScope;
class QLabel;
class QVBoxLayout;
class QWidget;
struct SickReportDto;

// The note's title for a loaded report: "Krank gemeldet seit Mo 03.02. (Ende offen)".
[[nodiscard]] QString sickSinceText(const SickReportDto &report, const QDateTime &now);

// own: the member's report page; otherwise the administration's sick-report
// section with the report as its focus, replacing the current location.
void openSickReportOf(QWidget *context, ProviderScope &scope, qint64 reportId, bool own);

class SickCellNote final : public QFrame {
    Q_OBJECT
public:
    // work: the cell holds a working duty; without one a second line says the report holds anyway.
    SickCellNote(ProviderScope &scope, qint64 reportId, qint64 userId, bool work, QWidget *parent = nullptr);

    [[nodiscard]] bool canOpen() const { return m_canOpen; }
    [[nodiscard]] bool isOwn() const { return m_own; }
    [[nodiscard]] QString title() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followSession();
    void refresh();
    void open();

    ProviderScope &m_scope;
    qint64 m_reportId;
    qint64 m_userId;
    bool m_own = false;
    bool m_canOpen = false;
    // The report while the viewer may open it.
    FamilyWatch<FutureProviderFamily<SickReportDto, qint64>> m_report;
    QLabel *m_title = nullptr;
    QLabel *m_chevron = nullptr;
};
