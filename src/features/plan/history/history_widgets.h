#pragma once

// The parts that draw a history entry, shared by the plan history list and
// the cell's timeline: the value chips of a change, badges, comments,
// avatars, milestone bars, the swap parties of an entry and the timeline
// item. The looks are values with measure() and paint(), which the list's
// delegate paints without widgets; the widgets wrap the same functions.
// Every text is plain text: names, values and comments come from users.
//
//   const HistoryValueChipLook chip = HistoryValueChipLook::of(HistoryValue::parse(old), plan, true, true);
//   chip.paint(painter, QRectF(topLeft, chip.measure()));

#include "core/widgets/shift_chips.h"
#include "features/plan/history/history_entries.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Pill;
class ProviderScope;
class QLabel;
class QPainter;
struct PillData;
struct SwapRequestDto;

// Styles the widget (by its object name) as a card of that fill and border.
void styleAsBox(QWidget *widget, const QColor &fill, const QColor &border);

// A plain-text label in the font and colour (names and comments are never markup).
[[nodiscard]] QLabel *historyLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

// The chip of one old or new value: a dashed "–" when empty, own times, or the shift type's chip.
struct HistoryValueChipLook {
    enum class Form { Empty, Custom, Shift };
    Form form = Form::Empty;
    ShiftChipData shift;
    CustomTimeChipData custom;
    bool before = false;   // the old value: struck through and faded
    bool compact = false;
    QString accessibleText; // "vorher: leer", "nachher: Frühdienst"

    [[nodiscard]] static HistoryValueChipLook of(const HistoryValue &value, const MonthPlanDto &plan, bool before,
                                                 bool compact);
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
};

// The text after the new chip: the pool person, "gelöscht", or the new value's description.
[[nodiscard]] QString historyChangeText(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan);
// The new value of a change: empty for deletions.
[[nodiscard]] HistoryValue historyNewValue(const PlanHistoryEntryDto &entry);

struct HistoryBadgeLook {
    QString label;
    HistoryBadgeTone tone = HistoryBadgeTone::AfterRelease;
    bool large = false;
    QString key;

    [[nodiscard]] PillData pill() const;
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
    // "Nach der Freigabe geändert (R49)" for the after-release badge.
    [[nodiscard]] QString toolTip() const;
};
// "nach Freigabe", "Tausch", "NG", in this order, as they apply.
[[nodiscard]] QList<HistoryBadgeLook> historyBadges(const PlanHistoryEntryDto &entry, bool large = false);

// The avatar's fill by the name's length.
[[nodiscard]] QColor historyAvatarColor(const QString &name);

// The bar of a status change or writing turn: icon, bold title, " · " and the meta.
struct HistoryMilestoneLook {
    QString title;
    QString meta;
    bool status = false;
    bool wide = false;

    [[nodiscard]] static HistoryMilestoneLook of(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                                                 bool wide);
    [[nodiscard]] qreal height() const;
    // One line, elided at the end when narrower than the text.
    void paint(QPainter &painter, const QRectF &box) const;
    [[nodiscard]] QString text() const { return title + QStringLiteral(" · ") + meta; }
};

// The parties of a swap from its request: the requester, or the target when the
// requester is the entry's own person, and who decided.
[[nodiscard]] SwapParties swapPartiesFromRequest(const PlanHistoryEntryDto &entry, const SwapRequestDto &request);

class HistoryValueChip final : public QWidget {
    Q_OBJECT
public:
    HistoryValueChip(const HistoryValue &value, const MonthPlanDto &plan, bool before, bool compact,
                     QWidget *parent = nullptr);
    [[nodiscard]] const HistoryValueChipLook &look() const { return m_look; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryValueChipLook m_look;
};

struct HistoryChangeOptions {
    bool compact = false;
    bool withNewText = false; // the new value's text after its chip ("history-new-name")
    bool withOldName = false; // the old value's name after its chip
    bool boxed = false;
};

// Old chip, arrow, new chip and the new value's text, in one wrapping line.
class HistoryChange final : public QFrame {
    Q_OBJECT
public:
    HistoryChange(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, HistoryChangeOptions options,
                  QWidget *parent = nullptr);
};

// The badge as a widget, named by its key.
[[nodiscard]] Pill *historyBadge(const HistoryBadgeLook &look, QWidget *parent = nullptr);

// The comment between „ and “; boxed in a light frame.
class HistoryComment final : public QFrame {
    Q_OBJECT
public:
    HistoryComment(const QString &comment, bool boxed, QWidget *parent = nullptr);
};

class HistoryMilestoneBar final : public QWidget {
    Q_OBJECT
public:
    HistoryMilestoneBar(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan, bool wide,
                        QWidget *parent = nullptr);
    [[nodiscard]] const HistoryMilestoneLook &look() const { return m_look; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryMilestoneLook m_look;
};

// Hands its builder the parties of an entry: those given, else for an applied
// swap that names its request the request's parties once it has arrived
// (none while it loads or when it failed). Rebuilds its one child then.
class SwapPartiesBuilder final : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(const std::optional<SwapParties> &parties, QWidget *parent)>;

    SwapPartiesBuilder(ProviderScope &scope, PlanHistoryEntryDto entry, std::optional<SwapParties> parties,
                       Builder builder, QWidget *parent = nullptr);
    [[nodiscard]] const std::optional<SwapParties> &parties() const { return m_parties; }
    [[nodiscard]] QWidget *content() const { return m_content; }

private:
    void build(std::optional<SwapParties> parties);

    PlanHistoryEntryDto m_entry;
    Builder m_builder;
    std::optional<SwapParties> m_parties;
    QWidget *m_content = nullptr;
};

// One entry of a vertical timeline: node, title with badges, the change, the
// meta line and the comment; a line joins it to the next item unless last.
class HistoryTimelineItem final : public QWidget {
    Q_OBJECT
public:
    HistoryTimelineItem(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                        const std::optional<SwapParties> &parties, bool last, HistoryTimelineVariant variant,
                        QWidget *parent = nullptr);
    [[nodiscard]] bool isLast() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryKind m_kind;
    bool m_afterRelease;
    bool m_last;
    HistoryTimelineVariant m_variant;
};
