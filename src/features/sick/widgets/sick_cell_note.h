#pragma once

// The red note of a cell whose person is reported sick. Until the sick
// reports land it names the report without opening it.

#include <QLabel>

class SickCellNote final : public QLabel {
public:
    SickCellNote(qint64 reportId, qint64 userId, bool countsAsWork, QWidget *parent = nullptr)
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
};
