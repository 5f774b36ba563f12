#pragma once

// The body of one administration section: its view for the session's
// organisation and station, or why the user cannot use it.
//
//   auto *body = new AdminSectionBody(scope, AdminSection::Team, std::nullopt);
//
// The view's identity is the section's id with the station's id (for the
// organisation sections the organisation's): another station or
// organisation builds a new view, so the old one's unsaved input goes.

#include "features/admin/admin_sections.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;

class AdminSectionBody final : public QWidget {
    Q_OBJECT
public:
    AdminSectionBody(ProviderScope &scope, AdminSection section, std::optional<QString> tab, QWidget *parent = nullptr);

    struct Notice {
        Icon icon;
        QString title;
        QString message;
        friend bool operator==(const Notice &, const Notice &) = default;
    };
    // Why the session cannot use the section, checked in a fixed order; none
    // when the view may show.
    [[nodiscard]] static std::optional<Notice> noticeFor(AdminSection section, const std::optional<Session> &session);
    // "team-7", "members-3": the identity of the view for a session that may use it.
    [[nodiscard]] static QString viewKeyFor(AdminSection section, const Session &session);
    // The section's view, or the placeholder while it has none.
    [[nodiscard]] static QWidget *makeView(ProviderScope &scope, AdminSection section, const AdminSectionContext &context);

    [[nodiscard]] AdminSection section() const { return m_section; }
    [[nodiscard]] const std::optional<QString> &tab() const { return m_tab; }
    // The section's view; null while a notice shows.
    [[nodiscard]] QWidget *view() const { return m_notice ? nullptr : m_content.data(); }
    [[nodiscard]] QString viewKey() const { return m_key; }

private:
    void showFor(const std::optional<Session> &session);

    ProviderScope &m_scope;
    AdminSection m_section;
    std::optional<QString> m_tab;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    QString m_key;
    bool m_notice = false;
};
