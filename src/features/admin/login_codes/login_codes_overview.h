#pragma once

// The organisation's login codes with their state, filtered by status and,
// for an organisation administrator, across every station; a still valid
// code can be revoked. Opened as a page of its own ("Login-Codes") from the
// station team and the overview card of new colleagues.
//
//   openLoginCodesOverview(this, scope, organizationId, stationId);

#include "core/models/login_code_models.h"

#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;
class ChoiceChip;
struct LoginCodeQuery;

void openLoginCodesOverview(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId);

// The second line holds the redemption, the validity, the e-mail and the revocation.
[[nodiscard]] QString loginCodeDetails(const LoginCodeDto &code);
// The question before a revocation.
[[nodiscard]] QString loginCodeRevokeQuestion(const LoginCodeDto &code);

class LoginCodesOverview final : public QWidget {
    Q_OBJECT
public:
    LoginCodesOverview(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent = nullptr);

    [[nodiscard]] LoginCodeQuery query() const;
    [[nodiscard]] std::optional<LoginCodeStatus> statusFilter() const { return m_status; }
    [[nodiscard]] bool allStations() const { return m_allStations; }

private:
    void rebuildList();
    void refreshChips();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    std::optional<LoginCodeStatus> m_status = LoginCodeStatus::Active;
    bool m_allStations = false;
    QList<std::pair<ChoiceChip *, std::optional<LoginCodeStatus>>> m_statusChips;
    ChoiceChip *m_allStationsChip = nullptr;
    QVBoxLayout *m_listSlot = nullptr;
    QWidget *m_list = nullptr;
};
