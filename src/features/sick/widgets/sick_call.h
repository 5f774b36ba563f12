#pragma once

// The stations' phone contacts with which a member calls in sick, and the
// dialog that shows one number with "Kopieren" and "Mit Telefon-App".
//
//   column->addWidget(new SickCallCard(scope, this));
//   callNumber(this, scope, contact.phoneDisplay, contact.label, contact.phone);

#include "core/models/station_contact_models.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

class ProviderScope;
class QVBoxLayout;
class SickSection;

// Shows the call dialog for one number while context exists; returns at once.
void callNumber(QWidget *context, ProviderScope &scope, const QString &display, const QString &title,
                const QString &number);

// A tile with a phone icon, the contact's label and its subtitle; the
// primary one is filled. A click runs callNumber.
class SickCallButton final : public QPushButton {
    Q_OBJECT
public:
    SickCallButton(ProviderScope &scope, StationContactDto contact, bool primary, QWidget *parent = nullptr);

    [[nodiscard]] bool isPrimary() const { return m_primary; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProviderScope *m_scope;
    StationContactDto m_contact;
    bool m_primary;
};

// "Bitte zuerst anrufen": the member's stations' contacts, the selected
// station first; headings only when two stations have contacts.
class SickCallCard final : public QWidget {
    Q_OBJECT
public:
    explicit SickCallCard(ProviderScope &scope, QWidget *parent = nullptr);

private:
    void rebuild();

    ProviderScope *m_scope;
    QVBoxLayout *m_layout = nullptr;
    SickSection *m_section = nullptr;
};
