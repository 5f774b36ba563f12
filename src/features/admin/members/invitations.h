#pragma once

// The organisation's invitations by e-mail: the list (rows offer no action)
// and the form that invites an address, optionally into a station.
//
//   auto *tab = new InvitationsTab(scope, organizationId);
//   auto *form = new InviteForm(scope, organizationId, [page] { page->dismiss(); });

#include "core/models/organization_enums.h"
#include "core/models/organization_models.h"
#include "core/models/station_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BusyButton;
class ErrorLine;
class FieldFrame;
class GuardedAction;
class ProviderScope;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class SegmentedChoice;
class ValidateOnSubmit;
struct Session;

struct AssignableStation {
    qint64 id = 0;
    QString name;
    friend bool operator==(const AssignableStation &, const AssignableStation &) = default;
};

// No id: none; a known station: its name; any other id: "Station #" and the id.
[[nodiscard]] std::optional<QString> invitationStationName(std::optional<qint64> stationId,
                                                           const QList<StationDto> &stations);
// The stations an invitation may name: for an organisation administrator the
// organisation's (or, while there are none, the own memberships), for anyone
// else the own stations they administer.
[[nodiscard]] QList<AssignableStation> assignableStations(const Session &session, const QList<StationDto> &stations);
// The selected station when it is assignable, else the first one for a
// station-only viewer, else none.
[[nodiscard]] std::optional<qint64> presetStation(const Session &session, const QList<AssignableStation> &assignable);
// "Mitglied · Chirurgie (Mitarbeiter)".
[[nodiscard]] QString invitationRoleLine(const InvitationDto &invitation, const std::optional<QString> &stationName);

class InvitationTile final : public QWidget {
    Q_OBJECT
public:
    InvitationTile(const InvitationDto &invitation, const std::optional<QString> &stationName,
                   QWidget *parent = nullptr);
};

class InviteForm final : public QWidget {
    Q_OBJECT
public:
    InviteForm(ProviderScope &scope, qint64 organizationId, std::function<void()> onDone = {},
               QWidget *parent = nullptr);

    [[nodiscard]] std::optional<qint64> station() const { return m_station; }
    [[nodiscard]] bool isStationOnly() const { return !m_admin; }
    void submit();

private:
    void showFor(const std::optional<Session> &session);
    void build();
    void fillStations();
    void refreshStationRole();
    void resetValidation();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    std::function<void()> m_onDone;
    std::shared_ptr<Session> m_session;
    QList<StationDto> m_orgStations;
    QList<AssignableStation> m_assignable;
    bool m_admin = false;
    bool m_presetDone = false;
    OrgRole m_role = OrgRole::Member;
    std::optional<qint64> m_station;
    StationRole m_stationRole = StationRole::Employee;
    QString m_email;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QLineEdit> m_emailEdit;
    QPointer<FieldFrame> m_emailFrame;
    QPointer<FieldFrame> m_stationFrame;
    QPointer<FieldFrame> m_stationRoleFrame;
    QPointer<QComboBox> m_stationChoice;
    QPointer<ErrorLine> m_errorLine;
    QPointer<BusyButton> m_send;
    QPointer<GuardedAction> m_action;
    QPointer<ValidateOnSubmit> m_validation;
};

class InvitationsTab final : public QWidget {
    Q_OBJECT
public:
    InvitationsTab(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

private:
    QWidget *build(bool wide);
    void fillList();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    QList<InvitationDto> m_invitations;
    QList<StationDto> m_stations;
    bool m_wide = false;
    bool m_loaded = false;
    QPointer<QVBoxLayout> m_rows;
};
