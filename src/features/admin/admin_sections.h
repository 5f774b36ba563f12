#pragma once

// The catalogue of the administration's fifteen sections and their four menu
// groups, and who may see and use them.
//
//   const std::optional<AdminSection> section = AdminSection::fromId(u"accounts"_s);
//   section->label();                        // "Konten der Station"
//   section->isUsableFor(session);           // false without a station the user administers
//   AdminMenuGroup(AdminMenuGroup::Setup).visibleSections(session);
//
// The router keeps its own list of route ids (core cannot see features); a
// test checks that it accepts exactly what fromId knows.

#include "core/widgets/icons.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

struct Session;

enum class AdminScope { Organization, Station };

class AdminSection final {
public:
    // The order is the index the section table rests on.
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
        Rotation,
        ShiftTypes,
        Highlights,
        Staffing,
        StationAccounts,
    };
    static constexpr int kCount = 15;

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
    // Never listed in the menu: reached by its route only.
    [[nodiscard]] bool hidden() const;

    [[nodiscard]] bool isVisibleFor(const Session &session) const;
    // Visible, and for a station section a selected station the user administers.
    [[nodiscard]] bool isUsableFor(const Session &session) const;

private:
    Value m_value;
};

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

    // The group's sections without hidden ones and those the session may not
    // see; visible but unusable ones stay (the menu shows them disabled).
    [[nodiscard]] QList<AdminSection> visibleSections(const Session &session) const;

private:
    Value m_value;
};
