#pragma once

// The small pieces of the swap wizard: an option's card, the rows of
// colleagues with and without options, the two side cards of the chosen
// swap, the line of one day's duty, the rule tag and its colours, the radio
// mark and the caps label, and the pair of avatars that also heads the
// review and the approval cards. None holds state or talks to the server;
// names, person lines, reasons and finding titles are plain text.
//
//   auto *card = new SwapOptionCard(option, SwapOptionView::Both, u"Bernd M."_s, [this, option] { choose(option); });
//   Pill *tag = swapRuleTag(option.findings, /*compact=*/true);

#include "core/models/common_models.h"
#include "core/models/swap_option_models.h"
#include "core/widgets/content_button.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Pill;
class QLabel;

// What the member picks in the option step: the day to take (own day
// fixed), the day to give (colleague's day fixed), or both.
enum class SwapOptionView { Take, Give, Both };

// The first finding of the highest severity; none for an empty list.
[[nodiscard]] std::optional<Finding> worstSwapFinding(const QList<Finding> &findings);

struct SwapTagColors {
    QColor fill;
    QColor text;
};
// The rule tag's colours for the worst severity; none means no finding.
[[nodiscard]] SwapTagColors tagColors(std::optional<Severity> severity);

// "Mo" … "So".
[[nodiscard]] QString swapWeekdayShort(const QDate &date);

// Small semi-bold capitals on one line, cut with an ellipsis.
class SwapCapsLabel final : public QWidget {
    Q_OBJECT
public:
    explicit SwapCapsLabel(const QString &text, std::optional<QColor> color = std::nullopt,
                           std::optional<int> width = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QColor color() const { return m_color; }

private:
    QString m_text;
    QColor m_color;
};

// A day label in bold, the duty's chip and, with showTimes, the times of a
// typed duty (an own time's chip shows them already).
class SwapDutyLine final : public QWidget {
    Q_OBJECT
public:
    SwapDutyLine(const QDate &day, const std::optional<SwapShiftDto> &duty, std::optional<int> labelWidth,
                 qreal fontSize, bool showTimes, QWidget *parent = nullptr);

    // The grey times shown beside the chip; empty when none are.
    [[nodiscard]] QString timesText() const { return m_times; }

private:
    QString m_times;
};

// The worst finding as a small tag: compact "passt" or the severity's
// label; full "Keine Auffälligkeiten" behind a check mark, or the label with
// the rule. Without a list there is no tag (null). Named "swap-rule-tag".
[[nodiscard]] Pill *swapRuleTag(const std::optional<QList<Finding>> &findings, bool compact, QWidget *parent = nullptr);

// The round choice mark: a thick blue ring when selected, else a thin grey one.
class SwapRadio final : public QWidget {
    Q_OBJECT
public:
    explicit SwapRadio(bool selected, QWidget *parent = nullptr);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

// A text on a coloured fill, optionally followed by a small duty chip.
class Tag final : public QWidget {
    Q_OBJECT
public:
    Tag(const QString &text, const QColor &fill, const QColor &textColor,
        const std::optional<SwapShiftDto> &trailingDuty = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_fill;
};

// One option as a white card and one tap target: the duties by the view
// (or the one-line same-day swap), the full rule tag and a grey note.
class SwapOptionCard final : public ContentButton {
    Q_OBJECT
public:
    SwapOptionCard(const SwapOptionDto &option, SwapOptionView view, const QString &colleagueName,
                   std::function<void()> onTap, QWidget *parent = nullptr);

    // The grey note under the duties; empty when there is none.
    [[nodiscard]] QString note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_note;
};

// A colleague with options: avatar, name, the tag of the member's day and
// the person line, and the count of options or matching days.
class SwapColleagueRow final : public ContentButton {
    Q_OBJECT
public:
    SwapColleagueRow(const QString &name, const QString &personLine, const QList<SwapOptionDto> &options,
                     std::function<void()> onTap, const QDate &myDate = QDate(), QWidget *parent = nullptr);

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] QString unit() const { return m_unit; }
    // The tag beside the person line; null when there is none.
    [[nodiscard]] Tag *dayTag() const { return m_tag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    QString m_unit;
    Tag *m_tag = nullptr;
};

// A colleague without options, greyed, with the server's reason; not tappable.
class SwapNoOptionRow final : public QWidget {
    Q_OBJECT
public:
    SwapNoOptionRow(const QString &name, const QString &reason, QWidget *parent = nullptr);
};

// One side of the chosen swap: title, day, duty with its times and a grey line.
class SwapSideCard final : public QWidget {
    Q_OBJECT
public:
    SwapSideCard(const QString &title, const QDate &day, const std::optional<SwapShiftDto> &duty,
                 const QString &lineBelow, bool highlighted, QWidget *parent = nullptr);

    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] QString timesText() const { return m_times; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted;
    QString m_times;
};

// Two overlapping initials avatars ringed in the colour of what lies behind.
class SwapAvatarPair final : public QWidget {
    Q_OBJECT
public:
    SwapAvatarPair(const QString &first, const QString &second, const QColor &ring, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {56, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_first;
    QString m_second;
    QColor m_ring;
};
