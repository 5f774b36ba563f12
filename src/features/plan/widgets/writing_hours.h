#pragma once

// The hours of the writing phase: the indicator above the roster (a card on
// narrow windows, a strip inside the wide writing-order banner) that opens
// the weeks sheet, the hours line at the top of that sheet, and the rows and
// pills of single calendar weeks. The figures are the server's; nothing
// here blocks writing.

#include "core/models/plan_models.h"
#include "core/widgets/content_button.h"
#include "features/plan/widgets/writing_hours_texts.h"
#include "features/roster/plan_keys.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class ColorTransition;
class Pill;
class ProviderScope;
class QLabel;

// A thin rounded bar: value 0 to 1 in the accent colour on the track.
class HoursBar final : public QWidget {
    Q_OBJECT
public:
    HoursBar(double value, const QColor &accent, int thickness, QWidget *parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] QColor accent() const { return m_accent; }
    void setValue(double value, const QColor &accent);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    QColor m_accent;
    int m_thickness;
};

// "KW 11" with a mark in the colours of the week's status, keyed
// "writing-hours-week-" + the status's wire value ("writing-hours-week-OVER").
[[nodiscard]] Pill *weekPill(const WeekSummaryDto &week, QWidget *parent = nullptr);

// The person's hours against the month's target, keyed "writing-hours";
// hidden without a summary or without a target. A tap opens the weeks sheet
// of the plan and person.
class WritingHoursIndicator final : public ContentButton {
    Q_OBJECT
public:
    // card: the card above the narrow roster; else the strip of the wide banner.
    WritingHoursIndicator(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, qint64 userId, bool card,
                          QWidget *parent = nullptr);

    void setPlan(MonthPlanPtr plan);
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] HoursState state() const { return m_state; }
    // What the text shows, with no-break spaces in the figures.
    [[nodiscard]] QString hoursText() const { return m_hoursText; }
    // The colours the card moves to (they change over 200 ms).
    [[nodiscard]] QColor cardFill() const;
    [[nodiscard]] QColor cardBorder() const;

    // The text wraps, so the height follows the width.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // At its present width: layouts that size by hint still give it every line.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    ProviderScope &m_scope;
    PlanKey m_key;
    MonthPlanPtr m_plan;
    qint64 m_userId;
    bool m_card;
    bool m_shown = false;
    HoursState m_state = HoursState::Remaining;
    QString m_hoursText;
    ColorTransition *m_colors;
    QWidget *m_body = nullptr;
    int m_hintWidth = 0;
};

// The hours headline and figures above a 4 px bar, at the top of the weeks sheet.
class WritingHoursLine final : public QWidget {
    Q_OBJECT
public:
    explicit WritingHoursLine(const EmployeeSummaryDto &summary, QWidget *parent = nullptr);
};

// One calendar week: label, work time against the maximum, the bar and the
// notes; keyed "week-" + the ISO week.
class WeekRow final : public QWidget {
    Q_OBJECT
public:
    explicit WeekRow(const WeekSummaryDto &week, QWidget *parent = nullptr);
};

// The headline in bold in the state's colour, " · " and the figures, with
// every blank of the figures a no-break space. Rich text of our own words.
[[nodiscard]] QString hoursRichText(const EmployeeSummaryDto &summary);
