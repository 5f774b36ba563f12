#pragma once

// The month switcher with which every month-based screen steps through
// months, and the bar that holds it at the top of a page.
//
//   auto *bar = new MonthBar(cursor.state(), [&cursor] { cursor.previous(); }, [&cursor] { cursor.next(); });
//   watchProvider(bar, scope, monthCursorProvider, [bar](const YearMonth &m) { bar->switcher()->setMonth(m); });

#include "core/models/calendar_types.h"
#include "core/widgets/icons.h"

#include <QToolButton>
#include <QWidget>

#include <functional>

class QLabel;

// A square outlined 32 × 32 button with an 18 px icon; the tooltip doubles as its accessible name.
class OutlinedIconButton final : public QToolButton {
    Q_OBJECT
public:
    OutlinedIconButton(Icon icon, const QString &tooltip, std::function<void()> action = {},
                       QWidget *parent = nullptr);

    // A missing action disables the button.
    void setAction(std::function<void()> action);

private:
    std::function<void()> m_action;
};

class MonthSwitcher final : public QWidget {
    Q_OBJECT
public:
    MonthSwitcher(const YearMonth &month, std::function<void()> onPrevious, std::function<void()> onNext,
                  QWidget *parent = nullptr);

    void setMonth(const YearMonth &month);
    [[nodiscard]] YearMonth month() const { return m_month; }
    void setActions(std::function<void()> onPrevious, std::function<void()> onNext);

    [[nodiscard]] OutlinedIconButton *previousButton() const { return m_previous; }
    [[nodiscard]] OutlinedIconButton *nextButton() const { return m_next; }
    [[nodiscard]] QLabel *label() const { return m_label; }

private:
    YearMonth m_month;
    OutlinedIconButton *m_previous;
    OutlinedIconButton *m_next;
    QLabel *m_label;
};

// A full-width white bar with a bottom border, the switcher centred; on a
// window too narrow for it the switcher scrolls sideways instead of being cut.
class MonthBar final : public QWidget {
    Q_OBJECT
public:
    MonthBar(const YearMonth &month, std::function<void()> onPrevious, std::function<void()> onNext,
             QWidget *parent = nullptr);

    [[nodiscard]] MonthSwitcher *switcher() const { return m_switcher; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MonthSwitcher *m_switcher;
};
