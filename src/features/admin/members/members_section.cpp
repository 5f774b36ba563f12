/*
 * Builds a tab bar over a stack of pages and, on the members page, a searchable list whose chosen
 * member opens beside it or on a pushed page. Lists from orgMembersProvider pass through
 * listedMembers into MemberListModel, which filters them and serves a delegate that paints rows
 * without child widgets. MembersTabView holds the search text and the selection, so both outlive a
 * rebuild between wide and narrow. Row heights and painting are computed separately from the same
 * constants and chipBoxes, so a change to the row layout has to reach both.
 */
#include "features/admin/members/members_section.h"

#include "features/admin/admin_providers.h"
#include "features/admin/members/invitations.h"
#include "features/admin/members/member_colors.h"
#include "features/admin/members/member_detail.h"
#include "features/admin/members/organization_tab.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/models/wire_enum.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/count_tab.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMasterWidth = 380;
constexpr int kTabHeight = 44;
// The paddings, text gap, line heights and chip gap enter MemberListTile::heightFor as well as its
// paint. kPadX also pads the section's tabs.
constexpr int kPadX = 16;
constexpr int kPadY = 10;
constexpr int kTextGap = 12;  // avatar to texts
constexpr int kTitleLine = 20;
constexpr int kSubLine = 18;
constexpr int kChipGap = 6;

QFont titleFont()
{
    return DesignTokens::of().textStyle(TextRole::BodyMedium).withWeight(600).font();
}

QFont subtitleFont()
{
    return DesignTokens::of().textStyle(TextRole::BodySmall).font();
}

QString tabKey(MembersTab tab)
{
    switch (tab) {
    case MembersTab::Members:
        return u"tab-members"_s;
    case MembersTab::Invitations:
        return u"tab-invitations"_s;
    case MembersTab::Organization:
        return u"tab-organization"_s;
    }
    return {};
}

// The chips of a row laid out from x = 0 in lines of room pixels: each
// chip's box, in order.
QList<QRectF> chipBoxes(const QList<MemberChipLook> &chips, int room)
{
    // Example with room 200 and chips 90, 90 and 120 wide, each 20 high: the first sits at x 0,
    // the second at 96 and ends at 186. The third would start at 192 and pass 200, so it goes to x
    // 0, y 26.
    QList<QRectF> boxes;
    qreal x = 0;
    qreal y = 0;
    for (const MemberChipLook &chip : chips) {
        const PillData pill = chip.pill();
        const QSizeF size = pill.measure();
        // A chip wider than the line is cut to it: 260 in a room of 200 becomes 200.
        const qreal width = std::min<qreal>(size.width(), room);
        // The test x > 0 keeps the first chip of a line where it is, however wide, so no empty
        // line comes before it.
        if (x > 0 && x + width > room) {
            x = 0;
            y += size.height() + kChipGap;
        }
        boxes.append(QRectF(x, y, width, size.height()));
        x += width + kChipGap;
    }
    return boxes;
}

} // namespace

// --- Rules

MembersTab initialMembersTab(const std::optional<QString> &tab)
{
    // An empty optional compares unequal to the string, so no tab and every other text lead to
    // Members.
    return tab == u"organization"_s ? MembersTab::Organization : MembersTab::Members;
}

QString membersTabLabel(MembersTab tab, std::optional<qsizetype> count)
{
    QString word;
    switch (tab) {
    case MembersTab::Members:
        word = u"Mitglieder"_s;
        break;
    case MembersTab::Invitations:
        word = u"Einladungen"_s;
        break;
    case MembersTab::Organization:
        return u"Organisation"_s;
    }
    // No count means not loaded yet and gives the bare word; a count of zero is shown as "(0)".
    if (!count)
        return word;
    return word + u" ("_s + QString::number(*count) + u')';
}

QList<MemberDto> listedMembers(const QList<MemberDto> &members)
{
    QList<MemberDto> listed;
    listed.reserve(members.size());
    for (const MemberDto &member : members) {
        // Pending memberships are left out. The list and the count on the members tab both use
        // this function, so the two numbers agree.
        if (member.status != MembershipStatus::Pending)
            listed.append(member);
    }
    return listed;
}

QString memberSearchQuery(const QString &typed)
{
    // " Anna " becomes "anna". The texts to search are lowered in the same way, as the comparison
    // itself respects case.
    return typed.trimmed().toLower();
}

QStringList memberSearchTexts(const MemberDto &member)
{
    // The texts stay separate instead of being joined, so a query can't match across the end of
    // the name and the start of the address.
    QStringList texts;
    texts.reserve(2 + member.stations.size());
    texts.append(member.displayName.toLower());
    if (member.email)
        texts.append(member.email->toLower());
    for (const StationRoleRef &station : member.stations)
        texts.append(station.stationName.toLower());
    return texts;
}

bool memberMatches(const QStringList &texts, const QString &query)
{
    if (query.isEmpty())
        return true;
    // A hit in a single text is enough, so typing a station's name lists the people assigned to
    // it.
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(query); });
}

// --- Chips

PillData MemberChipLook::pill() const
{
    // Painted rows use this pill and real widgets use create; both take the same text, colour and
    // icon.
    return tagChipData(text, color, icon);
}

Pill *MemberChipLook::create(QWidget *parent) const
{
    return tagChip(text, color, icon, parent);
}

MemberChipLook OrgAdminChip::look()
{
    return {u"Organisations-Admin"_s, memberColors().orgAdminChip, Icon::AdminPanelSettings};
}

MemberChipLook StationRoleChip::look(const StationRoleRef &station)
{
    // A station "Nord" reads "Nord · Admin" for its admin and plain "Nord" for any other role,
    // with a different colour and icon.
    if (station.role == StationRole::StationAdmin)
        return {station.stationName + u" · Admin"_s, DesignTokens::of().scheme().primary, Icon::Shield};
    return {station.stationName, memberColors().employeeChip, Icon::Domain};
}

// --- The painted row

QList<MemberChipLook> MemberListTile::chipsOf(const MemberDto &member)
{
    // The organisation chip comes first, then the stations in the member's own order. Measuring
    // and painting both call this, so they see the same chips in the same order. The list is empty
    // for a plain member without a station.
    QList<MemberChipLook> chips;
    if (member.role == OrgRole::OrgAdmin)
        chips.append(OrgAdminChip::look());
    for (const StationRoleRef &station : member.stations)
        chips.append(StationRoleChip::look(station));
    return chips;
}

int MemberListTile::heightFor(const MemberDto &member, int width)
{
    // Without chips the texts need 10 + 20 + 18 + 10 = 58 pixels.
    int height = kPadY + kTitleLine + kSubLine + kPadY;
    const QList<MemberChipLook> chips = chipsOf(member);
    // The check is required, as last() must not be called on an empty list.
    if (!chips.isEmpty()) {
        // What is left beside the avatar after the paddings, but at least 40, so that a very
        // narrow view still gives the chips a line with a positive width.
        const int room = std::max(40, width - kPadX - kAvatar - kTextGap - kPadX);
        const QList<QRectF> boxes = chipBoxes(chips, room);
        // Chip sizes are fractional, so the bottom edge is rounded up. Boxes ending at 46 add 6 +
        // 46 to the 58, which makes a row of 110.
        height += kChipGap + int(std::ceil(boxes.last().bottom()));
    }
    // The row never gets lower than the avatar with its padding above and below.
    return std::max(height, kPadY + kAvatar + kPadY);
}

void MemberListTile::paint(QPainter &painter, const QRect &box, bool hovered) const
{
    const DesignTokens &tokens = DesignTokens::of();
    // The view uses one painter for many rows, so font, pen and render hints are restored at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_selected ? memberColors().selectedRow : QColor(Qt::white);
    // Selection wins over hover: a selected row keeps its colour under the mouse.
    if (hovered && !m_selected)
        fill = tokens.scheme().surfaceContainerLow;
    painter.fillRect(box, fill);
    AvatarInitials::paint(painter, QRectF(box.left() + kPadX, box.top() + kPadY, kAvatar, kAvatar),
                          m_member.displayName);
    const int left = box.left() + kPadX + kAvatar + kTextGap;
    const int room = std::max(0, box.right() - kPadX - left);
    int y = box.top() + kPadY;
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(tokens.textPrimary());
    // The text is shortened with the metrics of the font that draws it; other metrics could cut
    // too early or run past the room.
    painter.drawText(QRect(left, y, room, kTitleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(m_member.displayName, Qt::ElideRight, room));
    y += kTitleLine;
    const QFont subtitle = subtitleFont();
    painter.setFont(subtitle);
    painter.setPen(tokens.textSecondary());
    const QString email = m_member.email ? *m_member.email : u"Keine E-Mail-Adresse"_s;
    painter.drawText(QRect(left, y, room, kSubLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(subtitle).elidedText(email, Qt::ElideRight, room));
    y += kSubLine;
    const QList<MemberChipLook> chips = chipsOf(m_member);
    if (!chips.isEmpty()) {
        y += kChipGap;
        const QList<QRectF> boxes = chipBoxes(chips, std::max(40, room));
        for (int i = 0; i < chips.size(); ++i)
            chips.at(i).pill().paint(painter, boxes.at(i).translated(left, y));
    }
    // QRect::bottom() is the last pixel line inside the box, so the divider stays within this row
    // and isn't painted over by the fill of the next one.
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), tokens.divider());
    painter.restore();
}

// --- The model

void MemberListModel::setMembers(QList<MemberDto> members)
{
    m_members = std::move(members);
    // m_texts runs parallel to m_members, one entry per index. The lower-case texts are prepared
    // here once instead of at every key press.
    m_texts.clear();
    m_texts.reserve(m_members.size());
    for (const MemberDto &member : std::as_const(m_members))
        m_texts.append(memberSearchTexts(member));
    // No view has the width -1, so the next rowHeight drops the old heights and sizes the cache
    // for the new list.
    m_heightWidth = -1;
    refilter();
}

void MemberListModel::setSearch(const QString &typed)
{
    const QString query = memberSearchQuery(typed);
    // Compares the normalised queries: going from "anna" to "anna " changes nothing, which spares
    // a model reset and with it the loss of the view's current row.
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

void MemberListModel::refilter()
{
    // m_shown maps rows to indexes in m_members and keeps their order. If members 1 and 4 of five
    // match, it holds 1 and 4, and row 1 shows member 4.
    beginResetModel();
    m_shown.clear();
    m_shown.reserve(m_members.size());
    for (int i = 0; i < m_members.size(); ++i) {
        if (memberMatches(m_texts.at(i), m_query))
            m_shown.append(i);
    }
    endResetModel();
}

void MemberListModel::setSelected(std::optional<qint64> userId)
{
    if (userId == m_selected)
        return;
    // The old id is kept because two rows need a repaint, the one losing the mark and the one
    // gaining it. A row hidden by the search has no valid index and is skipped.
    const std::optional<qint64> before = m_selected;
    m_selected = userId;
    for (const std::optional<qint64> &id : {before, userId}) {
        if (!id)
            continue;
        const QModelIndex index = indexOfUser(*id);
        if (index.isValid())
            emit dataChanged(index, index);
    }
}

const MemberDto *MemberListModel::memberAt(const QModelIndex &index) const
{
    // Invalid and out-of-range indexes give nullptr, so callers must check. The pointer refers
    // into m_members and holds only until the next setMembers.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown.size())
        return nullptr;
    return &m_members.at(m_shown.at(index.row()));
}

const MemberDto *MemberListModel::memberById(qint64 userId) const
{
    // Searches all listed members, including those the search hides, whereas indexOfUser finds
    // just the visible rows.
    const auto found = std::find_if(m_members.cbegin(), m_members.cend(),
                                    [&](const MemberDto &member) { return member.userId == userId; });
    return found == m_members.cend() ? nullptr : &*found;
}

QModelIndex MemberListModel::indexOfUser(qint64 userId) const
{
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_members.at(m_shown.at(row)).userId == userId)
            return index(row);
    }
    return {};
}

QList<qint64> MemberListModel::shownIds() const
{
    QList<qint64> ids;
    ids.reserve(m_shown.size());
    for (const int i : m_shown)
        ids.append(m_members.at(i).userId);
    return ids;
}

int MemberListModel::rowHeight(int row, int width) const
{
    if (row < 0 || row >= m_shown.size())
        return 0;
    // The cache holds heights for one width, as chips wrap differently at another; a new width
    // empties it.
    if (width != m_heightWidth) {
        m_heightWidth = width;
        m_heights = QList<int>(m_members.size(), 0);
    }
    // Heights are stored per member, not per row, so they stay usable when the search moves a
    // member to another row.
    const int member = m_shown.at(row);
    int &height = m_heights[member];
    // Zero can mark a height not yet measured, because heightFor returns at least 58.
    if (height == 0)
        height = MemberListTile::heightFor(m_members.at(member), width);
    return height;
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    const MemberDto *member = memberAt(index);
    if (!member)
        return {};
    // These roles carry the key, the id and the accessible texts. The delegate doesn't paint from
    // them; it takes the member itself through memberAt.
    switch (role) {
    case KeyRole:
        return u"member-"_s + QString::number(member->userId);
    case UserIdRole:
        return member->userId;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return member->displayName;
    case Qt::AccessibleDescriptionRole:
        return member->email.value_or(u"Keine E-Mail-Adresse"_s);
    default:
        return {};
    }
}

// --- Delegate and view

MemberListDelegate::MemberListDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

void MemberListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast holds only while the view is attached directly to a MemberListModel; with a proxy
    // model in between it would be undefined behaviour.
    const auto *model = static_cast<const MemberListModel *>(index.model());
    const MemberDto *member = model->memberAt(index);
    if (!member)
        return;
    const bool selected = model->selected() == member->userId;
    MemberListTile(*member, selected).paint(*painter, option.rect, option.state.testFlag(QStyle::State_MouseOver));
    // Drawn after the tile, whose fill would otherwise cover the ring, and just while the list
    // itself has the focus.
    if (option.state.testFlag(QStyle::State_HasFocus) && m_view && m_view->hasFocus())
        paintFocusRing(*painter, QRectF(option.rect), DesignTokens::kRadiusSmall);
}

QSize MemberListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const MemberListModel *>(index.model());
    // The viewport's width decides how the chips wrap and therefore the height; the option's width
    // is used only if there is no view.
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    return {width, model->rowHeight(index.row(), width)};
}

MemberListView::MemberListView(MemberListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    setObjectName(u"member-list"_s);
    setAccessibleName(u"Mitglieder"_s);
    setModel(model);
    setItemDelegate(new MemberListDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off. The selected member lives in the model as a user id and therefore
    // survives the resets made by a search or a new list.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Rows are laid out 200 at a time, so measuring the chips of a long list doesn't block the
    // event loop in one go.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // Mouse, keyboard and the rows exposed below all end in memberTapped, so the receiver has a
    // single path to handle.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const MemberDto *member = m_model->memberAt(index))
            emit memberTapped(member->userId);
    });
    exposeListRows(this, {.kind = {},
                          .opens = {},
                          .open = [this](const QModelIndex &index) {
                              if (const MemberDto *member = m_model->memberAt(index))
                                  emit memberTapped(member->userId);
                          },
                          .selected = [model](const QModelIndex &index) {
                              const MemberDto *member = model->memberAt(index);
                              return member && model->selected() == member->userId;
                          }});
}

QRect MemberListView::rectForUser(qint64 userId) const
{
    const QModelIndex index = m_model->indexOfUser(userId);
    // An empty rectangle tells that the user isn't listed or is hidden by the search.
    return index.isValid() ? visualRect(index) : QRect();
}

void MemberListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // A handled key doesn't reach the base class. Without a current row memberAt gives
        // nullptr, and the key takes its usual way.
        if (const MemberDto *member = m_model->memberAt(currentIndex())) {
            emit memberTapped(member->userId);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void MemberListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Heights follow the width (the chips wrap).
    scheduleDelayedItemsLayout();
}

// --- The members tab

MembersTabView::MembersTabView(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_model(new MemberListModel(this))
{
    setObjectName(u"members-tab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = AsyncValueView<QList<MemberDto>>::watching(
        scope, orgMembersProvider(organizationId),
        [this](const QList<MemberDto> &members, QWidget *current) -> QWidget * {
            // The model is filled before the widgets are built. Later lists keep the current
            // widget and update just the model, so the search field and its focus remain in place
            // during a reload.
            showMembers(members);
            if (current)
                return current;
            return new SplitBuilder([this](bool wide) { return build(wide); });
        },
        this, u"Mitglieder werden geladen"_s);
    column->addWidget(view);
}

void MembersTabView::showMembers(const QList<MemberDto> &members)
{
    // setMembers already filters with the model's query, so setSearch returns early unless
    // m_search differs. refreshDetail comes last because it looks up the selection in the new
    // list.
    m_model->setMembers(listedMembers(members));
    m_model->setSearch(m_search);
    refreshEmpty();
    refreshDetail();
}

QWidget *MembersTabView::buildMaster()
{
    auto *master = new QWidget;
    master->setObjectName(u"members-master"_s);
    auto *column = new QVBoxLayout(master);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Runs again at each switch between wide and narrow, so the field starts with the stored text.
    // The model isn't rebuilt and is still filtered by it.
    auto *search = new QLineEdit(m_search, master);
    search->setObjectName(u"member-search"_s);
    search->setPlaceholderText(u"Name, E-Mail oder Station suchen"_s);
    search->setAccessibleName(u"Mitglieder suchen"_s);
    search->setClearButtonEnabled(true);
    // Named: the icon is a button to assistive technology.
    // The icon is a button to assistive technology: it needs a name.
    QAction *searchMark = search->addAction(tintedIcon(Icon::Search, DesignTokens::of().textSecondary()), QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Suchen"));
    connect(search, &QLineEdit::textChanged, this, &MembersTabView::searchChanged);
    auto *searchRow = new QWidget(master);
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                     DesignTokens::kSpaceM);
    searchLayout->addWidget(search);
    column->addWidget(searchRow);
    column->addWidget(divider(Qt::Horizontal, {}, master));
    m_list = new MemberListView(m_model, master);
    connect(m_list, &MemberListView::memberTapped, this, &MembersTabView::rowTapped);
    column->addWidget(m_list, 1);
    auto *empty = new EmptyState(Icon::Search, u"Niemand gefunden"_s, {}, std::nullopt, master);
    empty->setObjectName(u"members-nobody-found"_s);
    m_empty = empty;
    // List and empty state share the column with the same stretch; refreshEmpty shows one and
    // hides the other.
    column->addWidget(empty, 1);
    refreshEmpty();
    return master;
}

QWidget *MembersTabView::build(bool wide)
{
    m_wide = wide;
    // The narrow layout has no detail beside the list, so no row is marked. m_selected itself
    // stays and is marked again once the layout is wide.
    m_model->setSelected(wide ? m_selected : std::nullopt);
    QWidget *master = buildMaster();
    if (!wide) {
        m_detailPane = nullptr;
        m_detailShown = false;
        return master;
    }
    auto *pane = new QWidget;
    pane->setObjectName(u"member-detail-pane"_s);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    m_detailPane = pane;
    // The new pane is empty even if the same member is still selected; without this reset
    // refreshDetail would return early and leave it blank.
    m_detailShown = false;
    refreshDetail();
    return new MasterDetailRow(master, pane, kMasterWidth);
}

void MembersTabView::searchChanged(const QString &text)
{
    m_search = text;
    m_model->setSearch(text);
    refreshEmpty();
}

void MembersTabView::refreshEmpty()
{
    const bool nobody = m_model->rowCount() == 0;
    // The first list arrives before buildMaster has run, so both pointers can still be null here.
    if (m_list)
        m_list->setVisible(!nobody);
    if (m_empty)
        m_empty->setVisible(nobody);
}

void MembersTabView::select(std::optional<qint64> userId)
{
    m_selected = userId;
    m_model->setSelected(m_wide ? userId : std::nullopt);
    refreshDetail();
}

void MembersTabView::rowTapped(qint64 userId)
{
    if (m_wide) {
        select(userId);
        return;
    }
    // The member is needed just for the title. The page gets the ids, because the pointer would
    // not outlive the next setMembers.
    const MemberDto *member = m_model->memberById(userId);
    if (!member)
        return;
    QPointer<ProviderScope> scope(&m_scope);
    const qint64 organizationId = m_organizationId;
    // A tap in the narrow layout leaves m_selected unchanged, so widening the window later doesn't
    // select this member.
    pushDetailPage(this, member->displayName, [scope, organizationId, userId](DetailPage *page) -> QWidget * {
        QPointer<DetailPage> guard(page);
        return new MemberDetail(*scope, organizationId, userId, [guard] {
            if (guard)
                guard->dismiss();
        });
    });
}

void MembersTabView::refreshDetail()
{
    if (!m_wide || !m_detailPane)
        return;
    // The selected member is looked up among all listed members, not only the shown ones.
    std::optional<qint64> shownFor;
    // A selected member who is no longer listed leaves shownFor empty, and the placeholder takes
    // the place of the detail.
    if (m_selected && m_model->memberById(*m_selected))
        shownFor = m_selected;
    // For the same member the existing detail stays through a reload, and with it a question or
    // command under way. m_detailShown tells a pane not yet filled from one with the placeholder,
    // since m_detailFor is empty in both cases.
    if (m_detailShown && shownFor == m_detailFor)
        return;
    m_detailShown = true;
    m_detailFor = shownFor;
    QWidget *detail = nullptr;
    if (shownFor) {
        QPointer<MembersTabView> self(this);
        detail = new MemberDetail(m_scope, m_organizationId, *shownFor, [self] {
            // Later: the detail that calls this goes with the new selection.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->select(std::nullopt);
            });
        });
    } else {
        detail = new DetailPlaceholder(Icon::Person, u"Mitglied auswählen"_s,
                                       u"Rolle in der Organisation, Stationen und Entfernen."_s);
    }
    ContentSlot(m_detailPane->layout()).replace(detail);
}

// --- The tab bar

// --- The section

MembersSection::MembersSection(ProviderScope &scope, qint64 organizationId, std::optional<QString> tab,
                               QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_tab(initialMembersTab(tab)),
      m_stack(new QStackedWidget(this))
{
    setObjectName(u"members-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QWidget;
    band->setObjectName(u"members-tabs"_s);
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, Qt::white);
    band->setPalette(bandPalette);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS, 0);
    row->setSpacing(0);
    const DesignTokens &tokens = DesignTokens::of();
    const auto tabFont = [&tokens](int weight) {
        return tokens.textStyle(TextRole::LabelLarge).withWeight(weight).font();
    };
    const CountTabLook look{.font = tabFont(500),
                            .selectedFont = tabFont(600),
                            .text = tokens.textSecondary(),
                            .selectedText = tokens.scheme().primary,
                            .underline = tokens.scheme().primary,
                            .placement = CountTabLook::Placement::Centre,
                            .height = kTabHeight,
                            .labelBottomInset = 3,
                            .padX = kPadX,
                            .extraWidth = 1};
    // The order must match the values of MembersTab, as refreshLabels and showTab turn a button's
    // position back into a tab.
    for (const MembersTab each : {MembersTab::Members, MembersTab::Invitations, MembersTab::Organization}) {
        auto *button = new CountTab(look, band);
        button->setObjectName(tabKey(each));
        connect(button, &QAbstractButton::clicked, this, [this, each] { showTab(each); });
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    // The tabs scroll sideways on a narrow window.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(u"members-tab-bar"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(band);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(kTabHeight);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->viewport()->setAutoFillBackground(false);
    column->addWidget(scroller);
    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(m_stack, 1);
    // One slot per tab, indexed by the enum value. It has to exist before showTab below, which
    // accesses it by index.
    m_pages.resize(3);

    // The counts keep their last value through a reload and its failure.
    watchProvider(this, scope, orgMembersProvider(organizationId), [this](const AsyncValue<QList<MemberDto>> &value) {
        if (value.hasValue())
            m_memberCount = listedMembers(value.value()).size();
        refreshLabels();
    });
    watchProvider(this, scope, invitationsProvider(organizationId), [this](const AsyncValue<QList<InvitationDto>> &value) {
        if (value.hasValue())
            m_invitationCount = value.value().size();
        refreshLabels();
    });
    // Sets the labels without waiting for a list; a count still missing is simply left out.
    refreshLabels();
    showTab(m_tab);
}

QString MembersSection::tabLabel(MembersTab tab) const
{
    switch (tab) {
    case MembersTab::Members:
        return membersTabLabel(tab, m_memberCount);
    case MembersTab::Invitations:
        return membersTabLabel(tab, m_invitationCount);
    case MembersTab::Organization:
        return membersTabLabel(tab, std::nullopt);
    }
    return {};
}

void MembersSection::refreshLabels()
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setLabel(tabLabel(MembersTab(i)));
}

QWidget *MembersSection::tabContent(MembersTab tab) const
{
    // Null for a tab that hasn't been opened yet.
    return m_pages.value(int(tab));
}

void MembersSection::showTab(MembersTab tab)
{
    m_tab = tab;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(MembersTab(i) == tab);
    QPointer<QWidget> &page = m_pages[int(tab)];
    // A page is created when its tab is first opened and then kept, so search text and selection
    // survive a change of tab. page is a reference, so the assignment fills the slot in m_pages.
    if (!page) {
        switch (tab) {
        case MembersTab::Members:
            page = new MembersTabView(m_scope, m_organizationId);
            break;
        case MembersTab::Invitations:
            page = new InvitationsTab(m_scope, m_organizationId);
            break;
        case MembersTab::Organization:
            page = new OrganizationTab(m_scope, m_organizationId);
            break;
        }
        // The pages are created without a parent; the stack takes them over here.
        m_stack->addWidget(page);
    }
    if (page)
        m_stack->setCurrentWidget(page);
}
