#pragma once
// The form that founds an organisation, side by side on the onboarding page
// and stacked in the bottom sheet of phones. Founding creates the
// organisation (and its first station), selects it, reloads the user and
// opens "/admin". A founding whose later steps failed is completed by the
// next press, never started again: the server keeps the organisation.
#include "core/models/organization_models.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BusyButton;
class ErrorLine;
class ModalOverlay;
class ProviderScope;
class QLineEdit;

// "Mindestens 3 Zeichen." for fewer than 3 characters after trimming.
[[nodiscard]] std::optional<QString> validateOrganizationName(const QString &value);

class FoundOrganizationForm final : public QWidget {
    Q_OBJECT
public:
    FoundOrganizationForm(ProviderScope &scope, bool sideBySide, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    // Enter in either field and the button.
    void found();

private:
    QCoro::Task<void> foundTask();
    void setBusy(bool busy);

    ProviderScope &m_scope;
    bool m_busy = false;
    // Created on the server by an earlier press whose later steps failed.
    std::optional<OrganizationDto> m_created;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_station = nullptr;
    ErrorLine *m_error = nullptr;
    BusyButton *m_submit = nullptr;
};

// The stacked form in a bottom sheet; it closes with its page.
ModalOverlay *showFoundOrganizationSheet(QWidget *context, ProviderScope &scope);
