#pragma once

// One member of the organisation: role, stations, and for an organisation
// administrator the role change and the removal. The view follows the
// organisation's member list; it holds no state of its own, and every role
// change or removal asks again (the server decides what is allowed).
//
//   auto *detail = new MemberDetail(scope, organizationId, userId, [this] { select(std::nullopt); });

#include "core/models/organization_enums.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class SegmentedChoice;
struct MemberDto;

// The question before a role change.
struct RoleChangeQuestion {
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;
    friend bool operator==(const RoleChangeQuestion &, const RoleChangeQuestion &) = default;
};

// itself: the change concerns the signed-in user.
[[nodiscard]] RoleChangeQuestion roleChangeQuestion(const QString &displayName, OrgRole newRole, bool itself);

class MemberDetail final : public QWidget {
    Q_OBJECT
public:
    MemberDetail(ProviderScope &scope, qint64 organizationId, qint64 userId, std::function<void()> onRemoved,
                 QWidget *parent = nullptr);

    [[nodiscard]] qint64 userId() const { return m_userId; }
    void changeRole(OrgRole role);
    void remove();

private:
    QWidget *showMember(const QList<MemberDto> &members);
    // Shows the role of the member list again (after a cancel or a failure).
    void mirrorRole();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_userId;
    std::function<void()> m_onRemoved;
    bool m_admin = false;
    std::optional<OrgRole> m_role;  // the member's role in the list shown
    QString m_name;
    QPointer<SegmentedChoice> m_roleChoice;
};
