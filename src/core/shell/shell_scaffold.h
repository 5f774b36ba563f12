#pragma once

// The frame of every shell page and its three header controls: the
// organisation and station switcher, the notification bell and the user badge.
//
//   ShellScaffoldOptions options;
//   options.title = QStringLiteral("Dienstplan");
//   options.showStationSwitcher = true;
//   auto *page = new ShellScaffold(scope, options, body);
//
// Wide windows (at least 840 logical pixels) show the page header above the
// body, narrow ones the app bar; the page's own controls move between them.

#include "core/widgets/icons.h"
#include "core/shell/shell_session.h"

#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <optional>

class BadgedIcon;
class ProviderScope;
class QLabel;
class QMenu;

class NotificationBell final : public QToolButton {
    Q_OBJECT
public:
    explicit NotificationBell(ProviderScope &scope, QWidget *parent = nullptr);

    void setCount(int count);
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] BadgedIcon *badgedIcon() const { return m_icon; }
    // "Benachrichtigungen, 120 ungelesen", or "Benachrichtigungen" without unread ones.
    [[nodiscard]] static QString accessibleLabel(int count);
    [[nodiscard]] QSize sizeHint() const override;

private:
    ProviderScope &m_scope;
    BadgedIcon *m_icon;
    int m_count = -1;
};

enum class SwitcherStyle { Outlined, Text, Compact };

class OrgStationSwitcher final : public QPushButton {
    Q_OBJECT
public:
    OrgStationSwitcher(ProviderScope &scope, SwitcherStyle style, QWidget *parent = nullptr);

    void setSession(const ShellSession &session);
    [[nodiscard]] QString buttonText() const { return m_text; }
    // The menu as it would open now; the caller owns it.
    [[nodiscard]] QMenu *buildMenu(QWidget *parent);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();

    ProviderScope &m_scope;
    SwitcherStyle m_style;
    ShellSession m_session;
    QString m_text;
};

class UserBadge final : public QPushButton {
    Q_OBJECT
public:
    UserBadge(ProviderScope &scope, bool compact, QWidget *parent = nullptr);

    void setState(const ShellSession &session, int accountCount);
    // The display name as the regular badge shows it at its current width.
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont nameFont() const;
    [[nodiscard]] QFont roleFont() const;
    [[nodiscard]] int textWidth() const;

    ProviderScope &m_scope;
    bool m_compact;
    ShellSession m_session;
};

struct ShellScaffoldOptions {
    QString title;
    std::optional<QString> narrowTitle; // the app bar's title where it differs
    std::optional<QString> subtitle;
    QWidget *bottom = nullptr;      // an extra control beside the title (wide) or in a strip (narrow)
    QList<QWidget *> actions;
    bool showStationSwitcher = false;
    QWidget *leading = nullptr;     // a button before the title
    bool leadingNarrowOnly = false; // leading only in the narrow app bar: the wide title then lines up with the page
    bool impliedBackButton = false; // narrow: a back button when the page can be left
};

class ShellScaffold final : public QWidget {
    Q_OBJECT
public:
    ShellScaffold(ProviderScope &scope, ShellScaffoldOptions options, QWidget *body, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *body() const { return m_body; }
    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    [[nodiscard]] QWidget *header() const { return m_header; }
    // For a page whose title and controls change with its view: the header
    // is built again; controls of the old options that the new ones do not
    // name are deleted.
    void setOptions(ShellScaffoldOptions options);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildHeader(bool wide);
    [[nodiscard]] QWidget *buildPageHeader();
    [[nodiscard]] QWidget *buildAppBar();

    ProviderScope &m_scope;
    ShellScaffoldOptions m_options;
    QWidget *m_body;
    QWidget *m_header = nullptr;
    bool m_wide = false;
    bool m_built = false;
};
