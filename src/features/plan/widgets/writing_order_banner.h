#pragma once

// The writing order while a plan is written: a banner above the wide roster,
// a bar on narrow windows, and the sheet with the whole order.

#include "core/models/plan_models.h"
#include "features/plan/plan_keys.h"

#include <QWidget>

#include <optional>

class ProviderScope;
class QLabel;

class WritingOrderBar final : public QWidget {
    Q_OBJECT

public:
    WritingOrderBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent = nullptr);
    void setPlan(MonthPlanPtr plan);

private:
    QLabel *m_line;
};

class NarrowWritingBar final : public QWidget {
    Q_OBJECT

public:
    NarrowWritingBar(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent = nullptr);
    void setPlan(MonthPlanPtr plan);

private:
    QLabel *m_line;
};

// An adaptive sheet of at most 520 px; highlights that person's turn.
void showWritingOrder(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan, std::optional<qint64> highlightUserId);
