#pragma once

// The cards of the administration overview and their building blocks. Every
// card watches its providers and rebuilds its body when they change; a value
// kept from before stays shown while a refresh runs or after it failed.
//
//   auto *today = new TodayOnDutyCard(scope, stationId, /*compact=*/false);
//   auto *months = new OverviewPlansRow(scope, stationId);   // side by side from 700 px
//   auto *staffing = new StaffingDaysCard(scope, stationId, [this] { openSection(u"staffing"_s); });

#include "core/models/calendar_types.h"
#include "core/widgets/icons.h"
#include "features/admin/overview/overview_data.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
struct LoginCodeDto;

// A white card with a one-line title, an optional trailing control and a
// body; blue-bordered when highlighted. With a tap action the whole card
// responds to clicks and to Enter and Space.
class OverviewCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QWidget *trailing = nullptr;
        bool highlighted = false;
        bool compact = false;
        std::optional<int> spacing{};
        std::function<void()> onTap{};
    };

    OverviewCard(const QString &title, QWidget *body, Options options, QWidget *parent = nullptr);
    OverviewCard(const QString &title, QWidget *body, QWidget *parent = nullptr) : OverviewCard(title, body, Options{}, parent) {}

    // Replaces the body; the old one goes once the current event is done.
    void setBody(QWidget *body);
    [[nodiscard]] QWidget *body() const { return m_body; }
    void setTitle(const QString &title);
    // Places a control at the header's right end (after any given one).
    void addTrailing(QWidget *control);
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] bool isCompact() const { return m_compact; }
    [[nodiscard]] QString title() const { return m_titleText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_titleText;
    QLabel *m_title;
    QVBoxLayout *m_column;
    QHBoxLayout *m_header;
    QWidget *m_body;
    bool m_highlighted;
    bool m_compact;
    std::function<void()> m_onTap;
};

// Two skeleton rows while the content loads.
class OverviewLoading final : public QWidget {
    Q_OBJECT
public:
    explicit OverviewLoading(QWidget *parent = nullptr);
};

// A text in small grey type (plain text, wrapping).
class OverviewNote final : public QWidget {
    Q_OBJECT
public:
    explicit OverviewNote(const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;

private:
    QLabel *m_label;
};

// A compact blue text button; the icon stands before the label.
class OverviewLink final : public QPushButton {
    Q_OBJECT
public:
    OverviewLink(const QString &label, std::function<void()> action, std::optional<Icon> icon = std::nullopt,
                 QWidget *parent = nullptr);
};

// "Die Dienstpläne konnten nicht geladen werden." with "Erneut versuchen".
[[nodiscard]] QWidget *overviewFailureView(std::function<void()> retry, QWidget *parent = nullptr);

// Who is on duty today, in today's month's plan.
class TodayOnDutyCard final : public OverviewCard {
    Q_OBJECT
public:
    TodayOnDutyCard(ProviderScope &scope, qint64 stationId, bool compact, QWidget *parent = nullptr);

private:
    void rebuild(const AsyncValue<QList<OverviewPlanMonth>> &months);
    QWidget *content(const QList<OverviewPlanMonth> &months);

    ProviderScope *m_scope;
    qint64 m_stationId;
};

// One month: status, writing progress or findings, the overdue deadline, the way to the plan.
class PlanMonthCard final : public OverviewCard {
    Q_OBJECT
public:
    PlanMonthCard(ProviderScope &scope, qint64 stationId, OverviewPlanMonth month, bool compact, QWidget *parent = nullptr);

    [[nodiscard]] const OverviewPlanMonth &month() const { return m_month; }

private:
    QWidget *content();
    QWidget *writingProgress();
    QWidget *firstWriters();

    ProviderScope *m_scope;
    qint64 m_stationId;
    OverviewPlanMonth m_month;
};

// The three months, side by side with equal widths from 700 px, else one under the other.
class OverviewPlansRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBreakpoint = 700;

    OverviewPlansRow(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);

private:
    void rebuild(const AsyncValue<QList<OverviewPlanMonth>> &months);

    ProviderScope *m_scope;
    qint64 m_stationId;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

// The staffing of today and the 13 days after it, with the way to the rules.
class StaffingDaysCard final : public OverviewCard {
    Q_OBJECT
public:
    StaffingDaysCard(ProviderScope &scope, qint64 stationId, std::function<void()> openRules, QWidget *parent = nullptr);

private:
    void rebuild(const AsyncValue<QList<OverviewPlanMonth>> &months);

    ProviderScope *m_scope;
    qint64 m_stationId;
};

// The same 14 days as a strip of small cells; a tap runs the action.
class StaffingStripCompact final : public OverviewCard {
    Q_OBJECT
public:
    StaffingStripCompact(ProviderScope &scope, qint64 stationId, std::function<void()> onTap, QWidget *parent = nullptr);

private:
    void rebuild(const AsyncValue<QList<OverviewPlanMonth>> &months);

    ProviderScope *m_scope;
    qint64 m_stationId;
};

// Invitations for new colleagues: the quick codes, the open personal
// invitations of the station, the hint on incomplete profiles.
class NewColleaguesCard final : public OverviewCard {
    Q_OBJECT
public:
    NewColleaguesCard(ProviderScope &scope, qint64 organizationId, qint64 stationId, QString stationName,
                      std::function<void()> openTeam, bool compact, QWidget *parent = nullptr);

private:
    QWidget *buildBody();
    void refreshCodes();
    void refreshHint();

    ProviderScope *m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    QString m_stationName;
    std::function<void()> m_openTeam;
    QVBoxLayout *m_codes = nullptr;
    QVBoxLayout *m_hint = nullptr;
};

// Shows the month in the plan screen: sets planMonthProvider and replaces the
// location with "/plan". The selected station stays.
void openPlanMonth(QWidget *context, ProviderScope &scope, YearMonth month);
// "Lena M. · DGKP – noch nicht eingelöst · 3 Tage"
[[nodiscard]] QString openInviteText(const LoginCodeDto &code, const QDate &today);
