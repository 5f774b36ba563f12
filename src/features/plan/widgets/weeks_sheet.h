#pragma once

// One person's calendar weeks of a month plan against the weekly maximum,
// with the hours against the month's target and the findings of the
// 17-week average. It reads the plan held for its key and the session and
// follows both while open; it holds nothing of its own.

#include "features/roster/plan_keys.h"

#include <QWidget>

#include <functional>

class ModalOverlay;
class ProviderScope;
struct WeekSummaryDto;

// "Höchstens 48 h Arbeit pro Kalenderwoche (Mo–So)." for one maximum of all
// weeks; "Die Wochenhöchstarbeitszeit wird nicht geprüft." for no weeks or
// none with a maximum; else "Wochenhöchstarbeitszeit je Woche siehe unten.".
[[nodiscard]] QString weekLimitSentence(const QList<WeekSummaryDto> &weeks);

// Keyed "weeks-sheet".
class WeeksSheet final : public QWidget {
    Q_OBJECT
public:
    WeeksSheet(ProviderScope &scope, PlanKey key, qint64 userId, std::function<void()> onClose,
               QWidget *parent = nullptr);

private:
    void rebuild();

    ProviderScope &m_scope;
    PlanKey m_key;
    qint64 m_userId;
    std::function<void()> m_onClose;
    QWidget *m_content = nullptr;
};

// The sheet in an adaptive panel of at most 520 px.
ModalOverlay *showWeeksSheet(QWidget *screen, ProviderScope &scope, PlanKey key, qint64 userId);
