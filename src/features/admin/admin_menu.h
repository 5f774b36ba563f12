#pragma once

// The administration's menu: a search field, the overview entry (wide
// windows), the station hint, and the sections by group with their badges.
// Dense beside the content on wide windows; on narrow ones a page of its own
// with tiles in white cards under the compact overview.
//
//   AdminMenuOptions options;
//   options.openSection = AdminSection::Highlights;
//   options.open = [this](AdminSection section) { openSection(section); };
//   options.dense = true;
//   auto *menu = new AdminMenu(scope, std::move(options));
//
// The menu follows the session, the sections' open counts and the fold of
// "Dienstplan einrichten", and builds its list again whenever one of them or
// the search text changes; the search field itself stays.

#include "features/admin/admin_sections.h"

#include "core/session/session_controller.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

// Whether "Dienstplan einrichten" is unfolded; kept for the whole run.
class AdminSetupExpanded final : public Controller<bool> {
public:
    bool build(Ref &) override { return false; }
    void toggle() { setState(!state()); }
};

extern const ControllerProvider<AdminSetupExpanded> adminSetupExpandedProvider;

struct AdminMenuOptions {
    std::optional<AdminSection> openSection;
    std::function<void(AdminSection)> open;
    bool dense = false;
    // Given on wide windows only: shows "Übersicht" with the total of the to-dos.
    std::function<void()> openOverview;
    // Shown above the search field (the compact overview); the menu takes them.
    QList<QWidget *> first;
    // The search text to start with.
    QString searchText;
};

// What the menu shows of one group.
struct AdminMenuGroupView {
    AdminMenuGroup group;
    QList<AdminSection> candidates;
    bool pinned = false;  // the open section is a candidate: the group stays open, its header plain
    bool open = false;
};

class AdminMenu final : public QWidget {
    Q_OBJECT
public:
    AdminMenu(ProviderScope &scope, AdminMenuOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QString searchText() const;
    [[nodiscard]] bool isDense() const { return m_options.dense; }

    // The search text trimmed and in lower case.
    [[nodiscard]] static QString queryOf(const QString &searchText);
    // The label, a blank and the description contain the query (lower case).
    [[nodiscard]] static bool matches(AdminSection section, const QString &query);
    // The groups that show, in menu order: station groups only with a
    // station, and only groups with candidates.
    [[nodiscard]] static QList<AdminMenuGroupView> groupsFor(const Session &session, const AdminSectionCounts &counts,
                                                             std::optional<AdminSection> openSection,
                                                             const QString &query, bool setupExpanded);
    // The line that stands for a folded group's items.
    [[nodiscard]] static QString summaryText(const QList<AdminSection> &candidates, bool dense);
    // The count the badge of a section shows (0 shows none).
    [[nodiscard]] int countOf(AdminSection section) const;

private:
    void rebuild();
    void addGroup(QVBoxLayout *column, const AdminMenuGroupView &view, const Session &session);
    [[nodiscard]] QWidget *stationHint(const Session &session, bool queried);
    void toggleSetup();

    ProviderScope &m_scope;
    AdminMenuOptions m_options;
    QLineEdit *m_search;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_column = nullptr;

    std::optional<Session> m_session;
    AdminSectionCounts m_counts;
    int m_openTotal = 0;
    bool m_setupExpanded = false;
    // What the setup header showed at the last build, for its arrow's turn.
    std::optional<bool> m_setupShownOpen;
    bool m_ready = false;
};
