#pragma once

// The people of one organisation: three tabs (the members with search and
// detail, the invitations, the organisation itself). The member list is a
// model painted by one delegate, so that a search over thousands of members
// costs one filter pass and one viewport's painting.
//
//   auto *section = new MembersSection(scope, organizationId, context.tab);

#include "core/models/organization_models.h"
#include "core/widgets/icons.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class ProviderScope;
class QLineEdit;
class QHBoxLayout;
class QPainter;
class QStackedWidget;
class CountTab;
class Pill;
struct PillData;

// --- The tabs

enum class MembersTab { Members, Invitations, Organization };

// "organization" exactly opens the third tab; any other value, and none, the first.
[[nodiscard]] MembersTab initialMembersTab(const std::optional<QString> &tab);
// "Mitglieder (12)", or the bare word while there is no count.
[[nodiscard]] QString membersTabLabel(MembersTab tab, std::optional<qsizetype> count);
// The members that the list and the count show: every one that is not pending.
[[nodiscard]] QList<MemberDto> listedMembers(const QList<MemberDto> &members);

// --- The search

// Trimmed and lower-cased.
[[nodiscard]] QString memberSearchQuery(const QString &typed);
// The lower-cased name, e-mail (when there is one) and station names.
[[nodiscard]] QStringList memberSearchTexts(const MemberDto &member);
// query as made by memberSearchQuery; empty matches everybody.
[[nodiscard]] bool memberMatches(const QStringList &texts, const QString &query);

// --- The chips

// What a chip shows, for the chip widget and for painted rows alike.
struct MemberChipLook {
    QString text;
    QColor color;
    Icon icon;

    [[nodiscard]] PillData pill() const;
    [[nodiscard]] Pill *create(QWidget *parent = nullptr) const;
};

struct OrgAdminChip {
    [[nodiscard]] static MemberChipLook look();
    [[nodiscard]] static Pill *create(QWidget *parent = nullptr) { return look().create(parent); }
};

struct StationRoleChip {
    // "Station · Admin" in the primary colour, else the station name in grey.
    [[nodiscard]] static MemberChipLook look(const StationRoleRef &station);
    [[nodiscard]] static Pill *create(const StationRoleRef &station, QWidget *parent = nullptr)
    {
        return look(station).create(parent);
    }
};

// --- The list

// One painted row of the member list: avatar, name, e-mail and the chips,
// wrapping. Its height follows the width (the chips wrap).
class MemberListTile final {
public:
    static constexpr int kAvatar = 34;

    MemberListTile(const MemberDto &member, bool selected) : m_member(member), m_selected(selected) {}

    [[nodiscard]] static int heightFor(const MemberDto &member, int width);
    void paint(QPainter &painter, const QRect &box, bool hovered) const;
    // The chips in order, for painting and measuring.
    [[nodiscard]] static QList<MemberChipLook> chipsOf(const MemberDto &member);

private:
    const MemberDto &m_member;
    bool m_selected;
};

class MemberListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // "member-" and the user id.
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int UserIdRole = Qt::UserRole + 2;

    explicit MemberListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The listed members (no pending ones); their search texts are made here, once.
    void setMembers(QList<MemberDto> members);
    // Filters again with the typed text.
    void setSearch(const QString &typed);
    void setSelected(std::optional<qint64> userId);

    [[nodiscard]] const QList<MemberDto> &members() const { return m_members; }
    [[nodiscard]] std::optional<qint64> selected() const { return m_selected; }
    [[nodiscard]] const MemberDto *memberAt(const QModelIndex &index) const;
    [[nodiscard]] const MemberDto *memberById(qint64 userId) const;
    [[nodiscard]] QModelIndex indexOfUser(qint64 userId) const;
    // The user ids shown, in order.
    [[nodiscard]] QList<qint64> shownIds() const;
    // Row heights are measured once per width.
    [[nodiscard]] int rowHeight(int row, int width) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    void refilter();

    QList<MemberDto> m_members;
    QList<QStringList> m_texts;
    QList<int> m_shown;
    QString m_query;
    std::optional<qint64> m_selected;
    mutable int m_heightWidth = -1;
    mutable QList<int> m_heights;
};

class MemberListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MemberListDelegate(QListView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<QListView> m_view;
};

// The list view of the members: a tap or Enter reports the row's user id.
class MemberListView final : public QListView {
    Q_OBJECT
public:
    explicit MemberListView(MemberListModel *model, QWidget *parent = nullptr);
    [[nodiscard]] MemberListModel *memberModel() const { return m_model; }
    // The row of a user in view coordinates, for tests and tools.
    [[nodiscard]] QRect rectForUser(qint64 userId) const;

Q_SIGNALS:
    void memberTapped(qint64 userId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MemberListModel *m_model;
};

// --- The members tab

class MembersTabView final : public QWidget {
    Q_OBJECT
public:
    MembersTabView(ProviderScope &scope, qint64 organizationId, QWidget *parent = nullptr);

    [[nodiscard]] MemberListModel *model() const { return m_model; }
    [[nodiscard]] MemberListView *listView() const { return m_list; }
    [[nodiscard]] std::optional<qint64> selected() const { return m_selected; }
    [[nodiscard]] bool isWide() const { return m_wide; }
    void select(std::optional<qint64> userId);

private:
    QWidget *build(bool wide);
    QWidget *buildMaster();
    void showMembers(const QList<MemberDto> &members);
    void searchChanged(const QString &text);
    void rowTapped(qint64 userId);
    void refreshDetail();
    void refreshEmpty();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    MemberListModel *m_model;
    QString m_search;
    std::optional<qint64> m_selected;
    bool m_wide = false;
    bool m_detailShown = false;
    std::optional<qint64> m_detailFor;  // the member whose detail is shown; none: the placeholder
    QPointer<MemberListView> m_list;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_detailPane;
};

// --- The section

class MembersSection final : public QWidget {
    Q_OBJECT
public:
    MembersSection(ProviderScope &scope, qint64 organizationId, std::optional<QString> tab, QWidget *parent = nullptr);

    [[nodiscard]] MembersTab currentTab() const { return m_tab; }
    void showTab(MembersTab tab);
    // The label a tab shows now.
    [[nodiscard]] QString tabLabel(MembersTab tab) const;
    // The tab's content, once it has been shown.
    [[nodiscard]] QWidget *tabContent(MembersTab tab) const;

private:
    void refreshLabels();

    ProviderScope &m_scope;
    qint64 m_organizationId;
    MembersTab m_tab;
    std::optional<qsizetype> m_memberCount;
    std::optional<qsizetype> m_invitationCount;
    QList<CountTab *> m_buttons;
    QList<QPointer<QWidget>> m_pages;
    QStackedWidget *m_stack;
};
