#pragma once

// The organisation itself: name, counts and founding day; for an
// organisation administrator also renaming, the export of all its data as
// a ZIP of CSV files, and the deletion after its name has been typed.
//
//   auto *tab = new OrganizationTab(scope, organizationId);
//   co_await exportOrganizationData(this, scope, organizationId);

#include "core/models/organization_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class BusyButton;
class BusyRing;
class ErrorLine;
class FieldFrame;
class ProviderScope;
class QLineEdit;
class QPushButton;

// The typed name, trimmed and lower-cased, equals the organisation's.
[[nodiscard]] bool deletionConfirmed(const QString &typed, const QString &name);

// Yields true when the new name was saved.
[[nodiscard]] QCoro::Task<bool> showRenameOrganizationDialog(QWidget *context, ProviderScope &scope,
                                                             OrganizationDto organization);

// Asks the server for the export's address and hands it to the browser; true when it opened.
[[nodiscard]] QCoro::Task<bool> exportOrganizationData(QWidget *context, ProviderScope &scope, qint64 organizationId);

class OrganizationExportCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 520;

    OrganizationExportCard(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);
    [[nodiscard]] bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run();
    void setBusy(bool busy);
    void arrange();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    bool m_busy = false;
    std::optional<bool> m_beside;
    QWidget *m_texts = nullptr;
    QPushButton *m_button = nullptr;
    BusyRing *m_ring = nullptr;
};

class DeleteOrganizationSheet final : public QWidget {
    Q_OBJECT
public:
    DeleteOrganizationSheet(ProviderScope &scope, OrganizationDto organization, std::function<void()> close,
                            QWidget *parent = nullptr);

    [[nodiscard]] bool isDeleting() const { return m_deleting; }
    [[nodiscard]] bool isExporting() const { return m_exporting; }
    void submit();

private:
    void exportData();
    void refresh();

    QPointer<ProviderScope> m_scope;
    OrganizationDto m_organization;
    std::function<void()> m_close;
    bool m_deleting = false;
    bool m_exporting = false;
    ErrorLine *m_errorLine = nullptr;
    QLineEdit *m_name = nullptr;
    FieldFrame *m_nameFrame = nullptr;
    QPushButton *m_export = nullptr;
    BusyRing *m_exportRing = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_delete = nullptr;
};

class OrganizationDangerZone final : public QWidget {
    Q_OBJECT
public:
    OrganizationDangerZone(ProviderScope &scope, OrganizationDto organization, QWidget *parent = nullptr);
};

class OrganizationTab final : public QWidget {
    Q_OBJECT
public:
    OrganizationTab(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

private:
    QWidget *showOrganization(const OrganizationDto &organization);
    void rename();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    bool m_admin = false;
    std::optional<OrganizationDto> m_organization;
};
