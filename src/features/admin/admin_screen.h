#pragma once

// The page of the shell's branch "Verwaltung": the menu and, beside it or
// instead of it, the overview or one section.
//
//   auto *screen = new AdminScreen(scope, AdminSection::Rules, u"gutschriften"_s);
//
// Wide windows (840 and more) keep the dense menu on the left and the
// content on the right; narrow ones show the menu under the compact overview,
// and a section as a page of its own with a back button. The section's body
// is built once and moves between the two forms, so a window resized across
// the breakpoint keeps what was typed (and the menu its query). Every move
// away asks the leave guard first; moves replace the location.

#include "features/admin/admin_sections.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AdminMenu;
class AdminSectionBody;
class ProviderScope;
class QVBoxLayout;
class ShellScaffold;

class AdminScreen final : public QWidget {
    Q_OBJECT
public:
    AdminScreen(ProviderScope &scope, std::optional<AdminSection> section, std::optional<QString> tab,
                QWidget *parent = nullptr);

    [[nodiscard]] std::optional<AdminSection> section() const { return m_section; }
    [[nodiscard]] AdminMenu *menu() const;
    [[nodiscard]] AdminSectionBody *body() const;
    // The form shown; none before the screen was first shown.
    [[nodiscard]] std::optional<bool> wideLayout() const { return m_wide; }

    // Nothing for the section already open; else after the leave question.
    void openSection(AdminSection section);
    // From a section only, after the leave question.
    void openOverview();
    // The narrow section page's back button: pops where it can, else "/admin".
    void goBack();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void decide();
    void build(bool wide, bool allowed);
    [[nodiscard]] QWidget *wideContent();
    [[nodiscard]] QWidget *narrowContent();
    void leaveTo(QString location);

    ProviderScope &m_scope;
    std::optional<AdminSection> m_section;
    std::optional<QString> m_tab;
    ShellScaffold *m_frame;
    QVBoxLayout *m_holder;
    QPointer<QWidget> m_content;
    QPointer<AdminMenu> m_menu;
    QPointer<AdminSectionBody> m_body;
    std::optional<bool> m_wide;
    std::optional<bool> m_allowed;
    QString m_searchText;
};
