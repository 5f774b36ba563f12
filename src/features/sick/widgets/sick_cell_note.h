#pragma once

// The red note of a cell whose person is reported sick. Until the sick
// reports land it names the report without opening it.

#include <QLabel>

class SickCellNote final : public QLabel {
    Q_OBJECT
public:
    SickCellNote(qint64 reportId, qint64 userId, bool countsAsWork, QWidget *parent = nullptr);
};
