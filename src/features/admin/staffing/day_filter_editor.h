#pragma once

// Edits a day filter: weekday presets and toggles, the days of the month and
// how holidays count. It holds no value of its own: it shows the filter it is
// given and reports each change as a whole new filter (daysChanged); nothing
// on screen changes until the caller sets the value again.
//
//   auto *editor = new DayFilterEditor(u"accrual"_s, rule.days);
//   connect(editor, &DayFilterEditor::daysChanged, this, [this, editor](const StaffingDays &days) {
//       m_days = days;
//       editor->setDays(days);
//   });
//
// Control keys (object names) are the prefix followed by "-preset-all",
// "-preset-weekdays", "-preset-weekend", "-day-MON" … "-day-SUN",
// "-only-note", "-monthdays", "-monthdays-ALL|EVEN|ODD" and "-holidays"; the
// holiday entries carry "-holidays-AS_SUNDAY" … as their item data. The
// editor itself is "-day-filter", its error line "-days-error".

#include "features/admin/staffing/staffing_rule.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class DayFilterToggle;
class ErrorLine;
class NoticeBox;
class QComboBox;
class SegmentedChoice;

class DayFilterEditor final : public QWidget {
    Q_OBJECT
public:
    DayFilterEditor(QString keyPrefix, StaffingDays days, std::optional<QString> errorText = std::nullopt,
                    QWidget *parent = nullptr);

    [[nodiscard]] StaffingDays days() const { return m_days; }
    void setDays(const StaffingDays &days);
    // The caller's message about the weekdays, under the day row; none hides it.
    void setErrorText(const std::optional<QString> &text);

signals:
    void daysChanged(const StaffingDays &days);

private:
    void showDays();
    void report(const StaffingDays &days);

    QString m_prefix;
    StaffingDays m_days;
    std::array<DayFilterToggle *, 3> m_presets{};
    std::array<DayFilterToggle *, StaffingWeekday::kCount> m_toggles{};
    ErrorLine *m_error = nullptr;
    NoticeBox *m_onlyNote = nullptr;
    SegmentedChoice *m_monthDays = nullptr;
    QComboBox *m_holidays = nullptr;
};
