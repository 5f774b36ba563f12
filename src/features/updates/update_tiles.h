#pragma once

// The self-update's entries of the settings page's about section. Each tile
// follows the controller's state itself, so a page builds them once:
//
//   if (scope.read(updateControllerProvider).supported)
//       for (QWidget *tile : updateSettingsTiles(scope, section))
//           section->addEntry(tile);
//
// UpdateAvailableTile shows itself only while a release is offered.

#include <QList>
#include <QString>
#include <QWidget>

#include "core/widgets/content_button.h"

class ProviderScope;
class QLabel;
class SwitchRow;
struct UpdateState;

// The second line of the check tile.
[[nodiscard]] QString updateCheckSubtitle(const UpdateState &state);

// UpdateAvailableTile, UpdateCheckTile, UpdateAutoCheckTile, in this order.
[[nodiscard]] QList<QWidget *> updateSettingsTiles(ProviderScope &scope, QWidget *parent);

class UpdateAvailableTile final : public ContentButton {
    Q_OBJECT
public:
    UpdateAvailableTile(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void refresh(const UpdateState &state);

    ProviderScope &m_scope;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
};

class UpdateCheckTile final : public ContentButton {
    Q_OBJECT
public:
    UpdateCheckTile(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void refresh(const UpdateState &state);

    ProviderScope &m_scope;
    QLabel *m_subtitle;
    QWidget *m_spinner;
};

class UpdateAutoCheckTile final : public QWidget {
    Q_OBJECT
public:
    UpdateAutoCheckTile(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] SwitchRow *row() const { return m_row; }

private:
    SwitchRow *m_row;
};
