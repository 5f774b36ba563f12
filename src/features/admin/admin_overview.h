#pragma once

// The administration's overview of the selected station: the greeting, the
// to-do card, who is on duty today, the next three plan months, the
// staffing of the next days and the new colleagues. Wide beside the menu,
// compact on top of it. Both follow the session and build again when it
// changes; a section opens through the caller's action.
//
//   auto *overview = new AdminOverview(scope, [this](const QString &section) { open(section); });

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BreakpointBox;
class ProviderScope;
class QDateTime;
class QVBoxLayout;
struct Session;

using OpenAdminSection = std::function<void(const QString &sectionId)>;

// The station the overview is about: the selected one, when the user may administer it.
[[nodiscard]] std::optional<qint64> overviewStationOf(const std::optional<Session> &session);

// "Guten Morgen, Eva" above "Dienstag, 10. März".
class OverviewGreeting final : public QWidget {
    Q_OBJECT
public:
    OverviewGreeting(const Session &session, const QDateTime &now, bool compact, QWidget *parent = nullptr);
    [[nodiscard]] static QString greetingText(const Session &session, const QDateTime &now);
    [[nodiscard]] static QString dateText(const QDateTime &now);
};

// Two controls side by side, two thirds and one third, from 760 px; one
// under the other below. Without a second control only the first.
class OverviewSplitRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBreakpoint = 760;
    using Make = std::function<QWidget *()>;

    OverviewSplitRow(Make first, Make second, QWidget *parent = nullptr);
    [[nodiscard]] std::optional<bool> sideBySide() const;

private:
    BreakpointBox *m_box = nullptr;
};

// Why the overview shows no station, with a way to each station the user leads.
class OverviewStationNotice final : public QWidget {
    Q_OBJECT
public:
    OverviewStationNotice(ProviderScope &scope, const Session &session, QWidget *parent = nullptr);
    [[nodiscard]] static QString noticeText(const Session &session);
};

// The plan month being written (else the first) as a compact month card;
// nothing while the months have no value.
class CompactWritingMonth final : public QWidget {
    Q_OBJECT
public:
    CompactWritingMonth(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);

private:
    ProviderScope &m_scope;
    qint64 m_stationId;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

class AdminOverviewBase : public QWidget {
    Q_OBJECT
protected:
    AdminOverviewBase(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent);
    // Watches the session; call once from the derived constructor.
    void follow();
    virtual QWidget *build(const std::optional<Session> &session) = 0;

    ProviderScope &m_scope;
    OpenAdminSection m_open;

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

// One scrolling column ("admin-overview").
class AdminOverview final : public AdminOverviewBase {
    Q_OBJECT
public:
    AdminOverview(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent = nullptr);

protected:
    QWidget *build(const std::optional<Session> &session) override;
};

// A column without its own scrolling ("admin-overview-compact").
class AdminOverviewCompact final : public AdminOverviewBase {
    Q_OBJECT
public:
    AdminOverviewCompact(ProviderScope &scope, OpenAdminSection openSection, QWidget *parent = nullptr);

protected:
    QWidget *build(const std::optional<Session> &session) override;
};
