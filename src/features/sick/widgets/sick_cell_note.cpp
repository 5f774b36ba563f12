#include "features/sick/widgets/sick_cell_note.h"

SickCellNote::SickCellNote(qint64 reportId, qint64 userId, bool countsAsWork, QWidget *parent)
    : QLabel(countsAsWork ? QStringLiteral("Krank gemeldet – der Dienst zählt als Arbeitszeit.")
                          : QStringLiteral("Krank gemeldet."),
             parent)
{
    Q_UNUSED(reportId)
    Q_UNUSED(userId)
    setObjectName(QStringLiteral("sick-cell-note"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setProperty("tone", QStringLiteral("violation"));
}
