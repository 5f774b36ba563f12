#pragma once

// The catalogue of the administration's sections and their four menu
// groups, and who may see and use them. Each section is one row of
// kAdminSectionRows (admin_sections.cpp): its id, texts, icon, group, scope,
// flags, open count and view; everything here is read from that row.
//
//   const std::optional<AdminSection> section = AdminSection::fromId(u"accounts"_s);
//   section->label();                        // "Konten der Station"
//   section->isUsableFor(session);           // false without a station the user administers
//   AdminMenuGroup(AdminMenuGroup::Setup).visibleSections(session, counts);
//
// The router takes any section id; the administration's page shows the
// not-found page for an id that fromId does not know.

#include "core/state/provider.h"
#include "core/widgets/icons.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

struct Session;
class QWidget;

// What a section's view is given.
struct AdminSectionContext {
    qint64 organizationId = 0;
    qint64 stationId = 0;          // 0 for the organisation sections
    std::optional<QString> tab;    // the route's "tab"
};

enum class AdminScope { Organization, Station };

class AdminSection final {
public:
    // The names of the rows, in their order (a static_assert holds the two together).
    enum Value : quint8 {
        Requests,
        Members,
        Stations,
        AccountTypes,
        Rules,
        Team,
        SwapApprovals,
        TimeOff,
        SickReports,
        Contacts,
        ShiftTypes,
        Staffing,
        Rotation,
        Highlights,
        StationAccounts,
    };
    static constexpr int kCount = StationAccounts + 1;  // the last name

    // Converts both ways, so that a section compares and switches like an enum.
    constexpr AdminSection(Value value) : m_value(value) {}
    [[nodiscard]] constexpr Value value() const { return m_value; }
    [[nodiscard]] constexpr int index() const { return int(m_value); }
    constexpr operator Value() const { return m_value; }

    // Exact and case-sensitive; "accrual-rules" is the rules section (on its accrual tab).
    [[nodiscard]] static std::optional<AdminSection> fromId(const QString &id);
    [[nodiscard]] static const std::array<AdminSection, kCount> &all();

    [[nodiscard]] QString id() const;          // the last segment of its path
    [[nodiscard]] QString label() const;       // menu and wide title
    [[nodiscard]] QString shortTitle() const;  // narrow title
    [[nodiscard]] QString description() const;
    [[nodiscard]] Icon icon() const;
    [[nodiscard]] AdminScope scope() const;
    [[nodiscard]] bool orgAdminOnly() const;
    // Listed in the menu (and found by its search) only while its count is
    // above 0; otherwise reached by its route.
    [[nodiscard]] bool listedWhileOpenOnly() const;
    // What waits in the section for the user's decision, shown as the menu's
    // badge and added to the administration's open total; null for none.
    [[nodiscard]] const Provider<int> *countProvider() const;
    // The section's view; null for a section that has none yet.
    [[nodiscard]] QWidget *makeView(ProviderScope &scope, const AdminSectionContext &context) const;

    [[nodiscard]] bool isVisibleFor(const Session &session) const;
    // Visible, and for a station section a selected station the user administers.
    [[nodiscard]] bool isUsableFor(const Session &session) const;

private:
    Value m_value;
};

// The sections' counts as the menu last saw them (countProvider), by section.
using AdminSectionCounts = QHash<AdminSection::Value, int>;

class AdminMenuGroup final {
public:
    enum Value : quint8 { Inbox, Team, Setup, Organization };
    static constexpr int kCount = 4;

    constexpr AdminMenuGroup(Value value) : m_value(value) {}
    [[nodiscard]] constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    // In menu order.
    [[nodiscard]] static const std::array<AdminMenuGroup, kCount> &all();
    // The group a section is listed in; every section belongs to one.
    [[nodiscard]] static AdminMenuGroup of(AdminSection section);

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] AdminScope scope() const;
    [[nodiscard]] const QList<AdminSection> &sections() const;
    [[nodiscard]] bool collapsible() const;

    // The group's sections the session may see, without those listed only
    // while open that have nothing open; visible but unusable ones stay (the
    // menu shows them disabled).
    [[nodiscard]] QList<AdminSection> visibleSections(const Session &session, const AdminSectionCounts &counts) const;

private:
    Value m_value;
};
