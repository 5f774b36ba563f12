#pragma once

// A personal invitation code for someone with neither an account nor a place
// in the station team: the person scans it, confirms the proposed name and is
// at once an active member of the station. Everything typed is a proposal the
// person may still change. After the code's sheet is closed the form empties
// (the station stays) for the next person.
//
//   auto *form = new PersonalInviteForm(scope, orgId, stationId, [page] { page->dismiss(); });

#include "core/models/login_code_models.h"
#include "core/session/session_controller.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class DurationFormField;
class ErrorLine;
class GenderSelector;
class GuardedAction;
class ProviderScope;
class QComboBox;
class QLineEdit;
class ValidateOnSubmit;

// The stations the viewer may invite to: every one for an organisation
// administrator, else those the viewer administers; in the given order.
[[nodiscard]] QList<StationChoice> inviteStations(const std::optional<Session> &session,
                                                  const QList<StationChoice> &available);

class PersonalInviteForm final : public QWidget {
    Q_OBJECT
public:
    PersonalInviteForm(ProviderScope &scope, qint64 organizationId, qint64 stationId,
                       std::function<void()> onCreated = {}, QWidget *parent = nullptr);

    [[nodiscard]] qint64 stationId() const { return m_stationId; }
    [[nodiscard]] const QList<StationChoice> &stations() const { return m_stations; }
    // What a creation sends now as the proposal.
    [[nodiscard]] LoginCodePrefill prefill() const;
    void create();

private:
    void refreshStations();
    void reset();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    std::function<void()> m_onCreated;
    QList<StationChoice> m_stations;
    std::optional<Gender> m_gender;

    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QWidget *m_stationRow = nullptr;
    QComboBox *m_station = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    GenderSelector *m_genderChoice = nullptr;
    QComboBox *m_qualification = nullptr;
    DurationFormField *m_weekly = nullptr;
    BusyButton *m_createButton = nullptr;
};
