#pragma once

// The administration section of a station's shift types: the list with its
// counts, the switch for deactivated types, and the shift type form beside
// the list (wide) or on a page of its own (narrow).
//
//   auto *section = new ShiftTypesSection(scope, organizationId, stationId);

#include "core/models/shift_type_models.h"
#include "features/admin/widgets/admin_list.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;
class ShiftTypeForm;

// The line under a type's name: category or absence kind, times, credit or work.
[[nodiscard]] QString describeShiftType(const ShiftTypeDto &type);
// The largest sort order of all types (at least 0) plus 1.
[[nodiscard]] qint64 nextShiftSortOrder(const QList<ShiftTypeDto> &types);

// Chip, name (with "deaktiviert"), description and the catalogue warnings.
class ShiftTypeTile final : public AdminListTile {
    Q_OBJECT
public:
    ShiftTypeTile(const ShiftTypeDto &type, std::function<void()> onTap, bool selected, QWidget *parent = nullptr);
};

class ShiftTypesSection final : public AdminSplitSection {
    Q_OBJECT
public:
    ShiftTypesSection(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent = nullptr);

    [[nodiscard]] bool showsInactive() const { return m_showInactive; }

protected:
    void fillList(QVBoxLayout *column, QWidget *host) override;
    [[nodiscard]] QWidget *detailFor(const AdminSelection &selection) override;
    void refreshDetail() override;

private:
    void open(std::optional<qint64> id);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    qint64 m_stationId;
    QList<ShiftTypeDto> m_types;
    bool m_showInactive = false;
};
