#pragma once

// The server's answer to a new time-off request, and the icon line of the
// forms' and cards' balance texts. Both only show what they are given; the
// server's texts (skip reasons, finding texts, names) are plain text.
//
//   layout->addWidget(new TimeOffResultView(result, /*ownRequest=*/true, std::nullopt));
//   layout->addWidget(new TimeOffInfoLine(Icon::Info, timeOffBalanceLine(label, date, minutes)));

#include "core/models/time_off_models.h"
#include "core/widgets/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The icon (grey unless coloured) at the top, then the text in tabular
// figures, wrapping.
class TimeOffInfoLine final : public QWidget {
    Q_OBJECT
public:
    TimeOffInfoLine(Icon icon, const QString &text, std::optional<QColor> color = std::nullopt,
                    QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor iconColor() const { return m_iconColor; }

private:
    QLabel *m_text;
    QColor m_iconColor;
};

// Key "time-off-result": the headline, the requested days when there are
// several, the skipped days and the findings that matter (violations and
// warnings; unclear and info ones are left out).
class TimeOffResultView final : public QWidget {
    Q_OBJECT
public:
    // ownRequest: the user's own, waiting for the lead. personName: for whom
    // a lead entered it ("Die Person" when none).
    TimeOffResultView(const TimeOffResultDto &result, bool ownRequest, std::optional<QString> personName,
                      QWidget *parent = nullptr);

    // One line of a day list: the day in a fixed column, the detail filling
    // the rest, an optional trailing text; grey when muted; a thin line
    // above every row but the first.
    class DayRow final : public QWidget {
    public:
        DayRow(bool first, const QString &label, const QString &detail, const QString &trailing, bool muted,
               QWidget *parent = nullptr);

        [[nodiscard]] QString label() const;
        [[nodiscard]] QString detail() const;
        [[nodiscard]] QString trailing() const;
        [[nodiscard]] bool muted() const { return m_muted; }

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        bool m_first;
        bool m_muted;
        QLabel *m_label;
        QLabel *m_detail;
        QLabel *m_trailing = nullptr;
    };
};
