#pragma once

// The organisation's stations: the list with member counts and station
// admins, and StationForm, which creates, renames and describes a station,
// deletes it after asking, and leads to its team.
//
//   auto *section = new StationsSection(scope, organizationId);

#include "core/models/station_models.h"
#include "features/admin/widgets/admin_list.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class FieldFrame;
class ErrorLine;
class GuardedAction;
class LimitedTextEdit;
class ProviderScope;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ValidateOnSubmit;

class StationTile final : public AdminListTile {
    Q_OBJECT
public:
    StationTile(const StationDto &station, std::function<void()> onTap, bool selected, QWidget *parent = nullptr);
};

class StationForm final : public QWidget {
    Q_OBJECT
public:
    // station: none for a new one.
    StationForm(ProviderScope &scope, qint64 organizationId, std::optional<StationDto> station, QWidget *parent = nullptr);

    // The reloaded station: title, admins and member count follow; the typed texts stay.
    void setStation(const StationDto &station);
    [[nodiscard]] const std::optional<StationDto> &station() const { return m_station; }
    void setOnSaved(std::function<void(const StationDto &)> onSaved) { m_onSaved = std::move(onSaved); }
    void setOnDeleted(std::function<void()> onDeleted) { m_onDeleted = std::move(onDeleted); }

    // While a write runs (its own reload may arrive before it completes).
    [[nodiscard]] bool isBusy() const;
    void save();
    void remove();
    void manageTeam();

Q_SIGNALS:
    // After each save or deletion that the form saw to its end.
    void writeFinished();

private:
    void refreshStation();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    std::optional<StationDto> m_station;
    std::function<void(const StationDto &)> m_onSaved;
    std::function<void()> m_onDeleted;
    ValidateOnSubmit *m_validation = nullptr;
    GuardedAction *m_action = nullptr;
    QLabel *m_title = nullptr;
    ErrorLine *m_errorLine = nullptr;
    QLineEdit *m_name = nullptr;
    LimitedTextEdit *m_description = nullptr;
    QWidget *m_adminsGroup = nullptr;
    QVBoxLayout *m_admins = nullptr;
    QPushButton *m_manageTeam = nullptr;
    QPushButton *m_delete = nullptr;
    BusyButton *m_saveButton = nullptr;
};

class StationsSection final : public AdminSplitSection {
    Q_OBJECT
public:
    StationsSection(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

protected:
    void fillList(QVBoxLayout *column, QWidget *host) override;
    [[nodiscard]] QWidget *detailFor(const AdminSelection &selection) override;
    void refreshDetail() override;

private:
    void open(std::optional<qint64> id);

    ProviderScope &m_scope;
    qint64 m_organizationId;
    QList<StationDto> m_stations;
};
