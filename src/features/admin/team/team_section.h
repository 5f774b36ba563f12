#pragma once

// The station team, a station lead's working page: the members in wheel
// order with qualification, hours, role, account and login-code state and
// the protection markers; from here a lead opens a profile, adds a member,
// creates an employee, invites a person with a personal code, creates codes
// for several members at once and opens the overview of all codes. A member
// set in teamMemberFocusProvider (a notification) is brought into view and
// highlighted.
//
//   auto *section = new TeamSection(scope, organizationId, stationId);

#include "core/models/station_models.h"
#include "core/widgets/icons.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class MasterDetailRow;
class ProviderScope;
class QScrollArea;
class QVBoxLayout;
class SplitBuilder;

struct ProtectionMarker {
    Icon icon;
    QString label;
    friend bool operator==(const ProtectionMarker &, const ProtectionMarker &) = default;
};

// One marker per protection flag that is set, in the profile's order.
[[nodiscard]] QList<ProtectionMarker> protectionMarkers(const StationMemberDto &member);
// "DGKP · 38:30 h · NSchG": qualification, weekly hours and the night-work law.
[[nodiscard]] QString stationMemberSubtitle(const StationMemberDto &member);
// The wheel position counted from 1, or "–".
[[nodiscard]] QString stationMemberWheelText(const StationMemberDto &member);

class StationMemberTile final : public QWidget {
    Q_OBJECT
public:
    // chosen: none outside batch mode, else whether the member is in the batch.
    StationMemberTile(const StationMemberDto &member, std::function<void()> onTap, bool selected,
                      std::optional<bool> chosen, bool issuable, QWidget *parent = nullptr);

    [[nodiscard]] qint64 userId() const { return m_userId; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qint64 m_userId;
    std::function<void()> m_onTap;
    bool m_selected;
};

// The waits of the focus: tests shorten them.
struct TeamFocusTimings {
    int retryMs = 100;
    int scrollMs = 250;
    int retries = 10;
};

class TeamSection final : public QWidget {
    Q_OBJECT
public:
    struct AddingMember {
        friend bool operator==(AddingMember, AddingMember) = default;
    };
    struct CreatingEmployee {
        friend bool operator==(CreatingEmployee, CreatingEmployee) = default;
    };
    struct PersonalInvite {
        friend bool operator==(PersonalInvite, PersonalInvite) = default;
    };
    using Opened = std::variant<std::monostate, qint64, AddingMember, CreatingEmployee, PersonalInvite>;

    TeamSection(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent = nullptr);

    static void setFocusTimings(TeamFocusTimings timings);

    [[nodiscard]] const Opened &opened() const { return m_opened; }
    [[nodiscard]] bool inBatchMode() const { return m_batch.has_value(); }
    [[nodiscard]] QList<qint64> batchSelection() const;
    [[nodiscard]] std::optional<qint64> highlighted() const { return m_highlighted; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] QScrollArea *listScrollArea() const;
    [[nodiscard]] StationMemberTile *tileOf(qint64 userId) const;

    void open(Opened opened);
    void startBatch();
    void leaveBatch();
    void createBatch();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *build(bool wide);
    QWidget *buildList(const QList<StationMemberDto> &members, QWidget *current);
    QWidget *buildHeader(const QList<StationMemberDto> &members, QWidget *parent);
    QWidget *buildBatchBar(QWidget *parent);
    QWidget *buildDetail();
    [[nodiscard]] std::optional<qint64> detailMember() const;
    [[nodiscard]] QString detailKey() const;
    void openNarrow(const Opened &opened);
    void refresh();
    void refreshDetail();
    void takeFocus();
    void reveal(qint64 userId, int triesLeft);
    void tapped(qint64 userId);
    [[nodiscard]] const StationMemberDto *memberOf(qint64 userId) const;

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    Opened m_opened;
    std::optional<QSet<qint64>> m_batch;
    bool m_batchBusy = false;
    std::optional<qint64> m_highlighted;
    bool m_wide = false;
    bool m_firstFrameSeen = false;

    QList<StationMemberDto> m_members;
    QSet<qint64> m_issuable;
    SplitBuilder *m_split = nullptr;
    QPointer<MasterDetailRow> m_row;
    QPointer<QWidget> m_listView;  // the AsyncValueView of the members
    QPointer<QScrollArea> m_scroll;
    QString m_detailKey;  // what the detail pane shows now
};
