/*
 * Builds the administration's menu from what it watches: the session, the section counts, the fold
 * state and the open total. Each watch stores its value in a member and calls rebuild, as does
 * typing in the search field; rebuild then empties the list and builds it anew, so entries are not
 * updated in place. groupsFor decides, without touching widgets, which groups and sections show
 * and which are open, and addGroup turns that into headers, items or a summary line. A click on an
 * item leaves through the callbacks in the options; a click on a fold flips a provider and returns
 * through its watch.
 */
#include "features/admin/admin_menu.h"

#include "core/widgets/accessibility.h"

#include "core/widgets/paint_helpers.h"
#include "features/admin/admin_menu_colors.h"
#include "features/admin/overview/admin_todos.h"
#include "features/admin/widgets/admin_list.h"

#include "core/shell/shell_navigation.h"
#include "core/widgets/pill.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"

#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Whether the foldable group was opened by hand. It lives in a provider rather than in the widget,
// so a menu built later starts from the same state.
const ControllerProvider<AdminSetupExpanded> adminSetupExpandedProvider(u"adminSetupExpanded"_s);

namespace {

constexpr int kDenseMenuRowPaddingV = 7;
constexpr int kMenuEntryTitleGap = 1;  // between an entry's title and its subtitle
constexpr int kMenuGroupGap = 18;       // above a group's heading
// Duration of the arrow's turn in the dense menu; the entries themselves appear at once with the
// rebuild.
constexpr int kMenuFoldMs = 150;
constexpr int kMenuDenseIconSize = 20;
constexpr int kMenuTileSize = 36;
constexpr int kMenuTileIconSize = 20;

// Replaces only size and weight of the theme's body style, so everything else about the font
// follows the theme.
QFont menuFont(qreal pixelSize, int weight)
{
    return DesignTokens::of().textStyle(TextRole::BodyMedium).withPixelSize(pixelSize).withWeight(weight).font();
}

QLabel *menuLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool elided = false)
{
    QLabel *label = elided ? new ElidedTextLabel(text, parent) : new QLabel(text, parent);
    // Labels also carry names from the session, such as the organisation's. As plain text a name
    // containing angle brackets shows as typed instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // The labels lie on top of buttons. Without this they would be the widget under the mouse
    // instead of the button they belong to.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A text button whose text wraps inside the menu's width: a plain button is
// as wide as its text and would widen the menu past its edge.
ContentButton *wrappingLink(const QString &text, const QFont &font, const QColor &color, std::optional<Icon> icon,
                            QWidget *parent)
{
    auto *button = new ContentButton(parent);
    setThemeVariant(button, ThemeVariant::TextButton);
    button->setCursor(Qt::PointingHandCursor);
    // Ignored drops the width of the size hint: the button takes the width the layout has to give,
    // and the label inside wraps to it.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceSM,
                            DesignTokens::kSpaceXsS);
    row->setSpacing(DesignTokens::kSpaceXs);
    if (icon) {
        QLabel *mark = iconLabel(*icon, color, DesignTokens::kIconM, button);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        // At the top, so the symbol stays beside the first line when the text wraps.
        row->addWidget(mark, 0, Qt::AlignTop);
    }
    QLabel *label = menuLabel(text, font, color, button);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return button;
}

// The square tile of the narrow menu: the section's symbol on grey, or on
// red while something waits there.
class MenuTile final : public QWidget {
public:
    MenuTile(Icon icon, bool attention, QWidget *parent) : QWidget(parent), m_icon(icon), m_attention(attention)
    {
        setFixedSize(kMenuTileSize, kMenuTileSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(attention ? u"admin-menu-tile-attention"_s : u"admin-menu-tile"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AdminMenuColors &c = adminMenuColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_attention ? c.attentionTileFill : c.tileFill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // Centres the symbol in the tile: (36 - 20) / 2 leaves 8 pixels on each side.
        const QRectF glyph((width() - kMenuTileIconSize) / 2.0, (height() - kMenuTileIconSize) / 2.0,
                           kMenuTileIconSize, kMenuTileIconSize);
        QColor color = m_attention ? c.attentionTileIcon : c.tileIcon;
        // The tile gets no enabled flag of its own. Disabling the item disables its children too,
        // and that is what is read here at paint time.
        if (!isEnabled())
            color.setAlphaF(0.38);
        paintIcon(painter, glyph, m_icon, color);
    }

private:
    Icon m_icon;
    bool m_attention;
};

// Everything an item shows, fixed when it is built. The item's constructor reads it once; a
// changed count or selection reaches the screen through a new item from the next rebuild.
struct MenuItemLook {
    Icon icon = Icon::Dashboard;
    QString label;
    QString subtitle;  // empty: none
    int count = 0;
    bool selected = false;
    bool dense = true;
    bool attention = false;
    bool enabled = true;
    // Object name for the badge, used only when count is at least 1 and a badge is made.
    QString badgeName;
};

// A disabled item reads faded, its texts and symbol with it.
QColor faded(QColor color, bool enabled)
{
    if (!enabled)
        color.setAlphaF(0.45);
    return color;
}

// One tappable line of the menu: a section or "Übersicht".
class MenuItem final : public QAbstractButton {
public:
    // Lays the item out in one of two forms. Dense: a bare symbol, a small title and a subtitle
    // that wraps. Narrow: a tile, a larger title, a subtitle cut to one line and an arrow at the
    // end. Colours are taken from the look here, so the caller must pass the same enabled value
    // that it later sets on the widget.
    MenuItem(const MenuItemLook &look, QWidget *parent) : QAbstractButton(parent), m_dense(look.dense), m_selected(look.selected)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setProperty("selected", look.selected);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setText(look.label);
        setAccessibleName(look.label);
        setAccessibleDescription(look.subtitle);
        // The open section is the selected one to assistive technology too.
        setCheckable(true);
        setChecked(look.selected);
        exposeAsSelectable(this, SelectableRole::Button);
        const AdminMenuColors &c = adminMenuColors();
        auto *row = new QHBoxLayout(this);
        row->setSpacing(look.dense ? DesignTokens::kSpaceSM : DesignTokens::kSpaceM);
        if (look.dense) {
            row->setContentsMargins(DesignTokens::kSpaceSM, kDenseMenuRowPaddingV, DesignTokens::kSpaceSM,
                                    kDenseMenuRowPaddingV);
            const QColor iconColor = faded(look.selected ? c.selectedText : c.itemIcon, look.enabled);
            QLabel *glyph = iconLabel(look.icon, iconColor, kMenuDenseIconSize, this);
            glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With a subtitle the symbol stays level with the title, however many lines the
            // subtitle wraps to; a lone title is centred against it.
            row->addWidget(glyph, 0, look.subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
        } else {
            row->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                    DesignTokens::kSpaceSM);
            row->addWidget(new MenuTile(look.icon, look.attention, this), 0, Qt::AlignVCenter);
        }
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(kMenuEntryTitleGap);
        const QColor textColor = faded(look.selected ? c.selectedText : c.itemText, look.enabled);
        // In the dense menu the weight marks the selection, 500 against 600. In the narrow one the
        // title is 600 either way.
        QLabel *title = menuLabel(look.label, menuFont(look.dense ? 14 : 15, look.dense && !look.selected ? 500 : 600),
                                  textColor, this, true);
        title->setObjectName(u"admin-menu-item-label"_s);
        texts->addWidget(title);
        if (!look.subtitle.isEmpty()) {
            // The last argument asks for an elided label in the narrow menu; the dense one gets a
            // plain label, which can wrap.
            QLabel *sub = menuLabel(look.subtitle, menuFont(look.dense ? 12 : 13, 400),
                                    faded(c.itemSubtitle, look.enabled), this, !look.dense);
            sub->setObjectName(u"admin-menu-item-subtitle"_s);
            if (look.dense)
                sub->setWordWrap(true);
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        // A count of 0 leaves the badge out, so the texts get its room.
        if (look.count >= 1) {
            Pill *badge = countBadge(look.count, true, this);
            badge->setObjectName(look.badgeName);
            row->addWidget(badge, 0, Qt::AlignVCenter);
        }
        if (!look.dense) {
            QLabel *arrow = iconLabel(Icon::ChevronRight, faded(c.itemSubtitle, look.enabled), 20, this);
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(arrow, 0, Qt::AlignVCenter);
        }
    }

    // A wrapped description makes the item taller: the layout answers for the width.
    [[nodiscard]] QSize sizeHint() const override { return layout()->totalSizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    // The height follows from the width because the dense subtitle wraps: the narrower the menu,
    // the more lines it needs. Without this answer the row would be sized by its hint alone and a
    // long subtitle could be cut.
    [[nodiscard]] int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side: a row 200 wide is painted from 0.5 to 199.5, so an outline
        // one pixel wide would stay inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Rows in the narrow menu fill their card from side to side, so they get square corners.
        const qreal radius = m_dense ? DesignTokens::kRadius : 0;
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(adminMenuColors().selectedFill);
            painter.drawRoundedRect(box, radius, radius);
        }
        // The hover argument is false for the selected row, which already has its fill, and for a
        // disabled one, which cannot be pressed.
        paintRowFeedback(painter, this, box, radius, !m_selected && underMouse() && isEnabled());
    }

private:
    bool m_dense;
    bool m_selected;
};

// The heading of a group; a tap target (with its arrow or its word) while
// the group can be folded by hand.
class MenuGroupHeader final : public QAbstractButton {
public:
    // wasOpen is the state the group had in the previous build. Empty, or equal to open, means the
    // arrow stands still; only a difference starts the turn. It is needed because the header is a
    // new widget after each rebuild and cannot remember the earlier state itself.
    MenuGroupHeader(const QString &text, bool dense, bool tappable, bool open, std::optional<bool> wasOpen, QWidget *parent)
        : QAbstractButton(parent), m_dense(dense), m_tappable(tappable)
    {
        setText(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        // A heading that folds nothing is no button: nothing to press, no Tab stop.
        if (!tappable)
            replaceAccessibleInterface(this, new QAccessibleWidget(this, QAccessible::Heading));
        // Hovered also when it only heads its group: a cut heading shows its whole text as tool tip.
        setAttribute(Qt::WA_Hover);
        if (tappable)
            setCursor(Qt::PointingHandCursor);
        const AdminMenuColors &c = adminMenuColors();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(dense ? DesignTokens::kSpaceSM : DesignTokens::kSpaceXs, 0,
                                dense ? DesignTokens::kSpaceXsS : DesignTokens::kSpaceXs, 0);
        row->setSpacing(DesignTokens::kSpaceS);
        // Only the visible label is in capitals. The button's text and accessible name keep the
        // normal spelling set above.
        QLabel *label = menuLabel(text.toUpper(), menuFont(11.5, 700), c.groupHeading, this, true);
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        label->setFont(font);
        label->setObjectName(u"admin-menu-group-label"_s);
        m_label = label;
        row->addWidget(label, 1);
        if (tappable && dense) {
            m_arrow = new QWidget(this);
            m_arrow->setFixedSize(20, 20);
            m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The arrow is a plain QWidget; eventFilter below paints it, so it needs no class of
            // its own.
            m_arrow->installEventFilter(this);
            row->addWidget(m_arrow);
            // The symbol points down at 0 degrees, for a closed group, and up at 180, for an open
            // one.
            m_angle = open ? 180 : 0;
            // For a group just opened, wasOpen is false and open is true: the angle starts at 0
            // and runs to 180. Closing runs from 180 back to 0.
            if (wasOpen && *wasOpen != open) {
                auto *turn = new QVariantAnimation(this);
                turn->setDuration(kMenuFoldMs);
                turn->setStartValue(open ? 0.0 : 180.0);
                turn->setEndValue(open ? 180.0 : 0.0);
                // Back to the starting angle before the first paint; otherwise the arrow could
                // show its end position for a moment and then jump back.
                m_angle = open ? 0 : 180;
                connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                    m_angle = value.toReal();
                    m_arrow->update();
                });
                // The animation frees itself at its end. As a child of the header it also goes
                // with it when a rebuild comes in mid-turn.
                turn->start(QAbstractAnimation::DeleteWhenStopped);
            }
        } else if (tappable) {
            // The narrow menu names the action with a word instead of an arrow, so nothing is
            // animated there and m_arrow stays null.
            QLabel *word = menuLabel(open ? u"Weniger"_s : u"Anzeigen"_s, menuFont(13, 600), c.foldText, this);
            word->setObjectName(u"admin-menu-group-fold"_s);
            row->addWidget(word);
        }
        setFixedHeight(dense ? 30 : 34);
    }

    [[nodiscard]] qreal arrowAngle() const { return m_angle; }
    [[nodiscard]] QSize sizeHint() const override { return layout()->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While there is no arrow, m_arrow is null and no watched object equals it, so the event
        // goes on to the base class.
        if (watched == m_arrow && event->type() == QEvent::Paint) {
            QPainter painter(m_arrow);
            painter.setRenderHint(QPainter::Antialiasing);
            // The origin moves to the middle of the arrow before the rotation, and the symbol is
            // drawn from -10 to 10 around it. That way it turns on the spot instead of swinging
            // around the corner.
            painter.translate(m_arrow->width() / 2.0, m_arrow->height() / 2.0);
            painter.rotate(m_angle);
            paintIcon(painter, QRectF(-10, -10, 20, 20), Icon::KeyboardArrowDown, adminMenuColors().groupHeading);
            // Handled: the widget's own paint event is not run after this.
            return true;
        }
        return QAbstractButton::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // The label has its new width by now: the whole heading while it is cut, else nothing.
        setPlainToolTip(this, m_label->accessibleDescription());
    }

    void paintEvent(QPaintEvent *) override
    {
        // A heading that cannot be folded gets no feedback, although it does take hover for its
        // tool tip.
        if (!m_tappable)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        paintRowFeedback(painter, this, box, DesignTokens::kRadius, underMouse());
    }

private:
    bool m_dense;
    bool m_tappable;
    QLabel *m_label = nullptr;
    QWidget *m_arrow = nullptr;
    qreal m_angle = 0;
};

// A white card with a thin border holding the narrow menu's items, with
// thin lines between them.
class MenuItemCard final : public QWidget {
public:
    explicit MenuItemCard(QWidget *parent) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        // Leaves the width of the border free all round, so the items do not cover the line that
        // paintEvent draws on the card itself.
        m_column->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                     DesignTokens::kLineWidth);
        m_column->setSpacing(0);
    }

    void addItem(QWidget *item)
    {
        // The line goes in front of an item, and not before the first. Three items make two lines,
        // with none at the lower edge.
        if (m_column->count() > 0) {
            m_column->addWidget(divider(Qt::Horizontal, {.color = adminMenuColors().panelDivider}, this));
        }
        m_column->addWidget(item);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration().paint(painter, QRectF(rect()));
    }

private:
    QVBoxLayout *m_column;
};

QString joinedLabels(const QList<AdminSection> &sections)
{
    QStringList labels;
    for (AdminSection section : sections)
        labels.append(section.label());
    return labels.join(u", "_s);
}

} // namespace

// --- Rules -------------------------------------------------------------------

QString AdminMenu::queryOf(const QString &searchText)
{
    // The form matches expects. "  Team " becomes "team", and a text of spaces becomes empty,
    // which counts as no search at all.
    return searchText.trimmed().toLower();
}

// Expects a query from queryOf, since only the section's texts are lowered here. The space between
// label and description keeps the last word of one from running into the first word of the other
// and giving false hits.
bool AdminMenu::matches(AdminSection section, const QString &query)
{
    return (section.label() + u' ' + section.description()).toLower().contains(query);
}

// The rules of the menu, without a widget: drops station groups while there is no station, keeps
// the sections the session may see and the query matches, and drops groups left empty. counts goes
// to visibleSections, so the counts have a say in which sections are listed. The order of
// AdminMenuGroup::all() is kept.
QList<AdminMenuGroupView> AdminMenu::groupsFor(const Session &session, const AdminSectionCounts &counts,
                                               std::optional<AdminSection> openSection, const QString &query,
                                               bool setupExpanded)
{
    QList<AdminMenuGroupView> views;
    for (AdminMenuGroup group : AdminMenuGroup::all()) {
        if (group.scope() == AdminScope::Station && !session.station)
            continue;
        AdminMenuGroupView view{group, {}, false, false};
        for (AdminSection section : group.visibleSections(session, counts)) {
            if (query.isEmpty() || matches(section, query))
                view.candidates.append(section);
        }
        if (view.candidates.isEmpty())
            continue;
        // Looked up among the candidates after the search filter, so an open section that the
        // query hides does not pin its group.
        view.pinned = openSection && view.candidates.contains(*openSection);
        // A foldable group opens for one of three reasons: it was opened by hand, a search is
        // running, or it holds the open section. With setupExpanded false and no query, a group
        // with the open section in it is still open, so the current entry is not hidden behind the
        // fold.
        view.open = !group.collapsible() || setupExpanded || !query.isEmpty() || view.pinned;
        views.append(view);
    }
    return views;
}

// The line in place of a closed group's entries. Four candidates read "4 Bereiche · selten
// gebraucht" in the dense menu; the narrow one lists their labels, separated by commas.
QString AdminMenu::summaryText(const QList<AdminSection> &candidates, bool dense)
{
    if (dense)
        return QString::number(candidates.size()) + u" Bereiche · selten gebraucht"_s;
    return joinedLabels(candidates) + u" – selten gebraucht"_s;
}

int AdminMenu::countOf(AdminSection section) const
{
    // Sections without a count provider never get an entry in m_counts; value() answers for them
    // with its default and adds nothing.
    return m_counts.value(section.value());
}

// --- The menu ----------------------------------------------------------------

AdminMenu::AdminMenu(ProviderScope &scope, AdminMenuOptions options, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_options(std::move(options))
{
    setObjectName(m_options.dense ? u"admin-menu-dense"_s : u"admin-menu"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *content = new QWidget;
    content->setObjectName(u"admin-menu-content"_s);
    auto *column = new QVBoxLayout(content);
    if (m_options.dense)
        column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                                   DesignTokens::kSpaceL);
    else
        column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceXl);
    column->setSpacing(0);
    // Widgets handed in by the caller. Adding them to the layout makes them children of content,
    // so they go with the menu. They stand outside m_list and survive its rebuilds.
    for (QWidget *first : std::as_const(m_options.first)) {
        column->addWidget(first);
        column->addSpacing(DesignTokens::kSpaceL);
    }

    const DesignTokens &t = DesignTokens::of();
    m_search = new QLineEdit(content);
    m_search->setObjectName(u"admin-menu-search"_s);
    m_search->setPlaceholderText(u"Bereich suchen …"_s);
    // A placeholder is no name: it goes while the user types.
    m_search->setAccessibleName(u"Bereich suchen"_s);
    // Named: the icon is a button to assistive technology.
    // The icon is a button to assistive technology: it needs a name.
    QAction *searchMark = m_search->addAction(tintedIcon(Icon::Search, t.textSecondary()),
        QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Suchen"));
    QAction *clear = m_search->addAction(tintedIcon(Icon::Close, t.textSecondary()), QLineEdit::TrailingPosition);
    clear->setToolTip(u"Suche löschen"_s);
    clear->setText(u"Suche löschen"_s);
    // The line edit shows the action through a small button of its own. The action's associated
    // objects include both the field and that button, so the field is skipped and only the button
    // gets the name and the tool tip.
    for (QObject *object : clear->associatedObjects()) {
        if (auto *button = qobject_cast<QWidget *>(object); button && button != m_search) {
            button->setObjectName(u"admin-menu-search-clear"_s);
            button->setToolTip(u"Suche löschen"_s);
            button->setAccessibleName(u"Suche löschen"_s);
        }
    }
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    m_search->setText(m_options.searchText);
    // Set by hand once, because the initial text goes in before textChanged is connected below.
    clear->setVisible(!m_search->text().isEmpty());
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        rebuild();
    });
    column->addWidget(m_search);
    column->addSpacing(m_options.dense ? DesignTokens::kSpaceS : DesignTokens::kSpaceM);

    // Holds just the part that rebuild replaces. The search field stays outside it, so typing does
    // not cost the field its focus or cursor position.
    m_list = new QWidget(content);
    m_list->setObjectName(u"admin-menu-list"_s);
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    column->addWidget(m_list);
    column->addStretch(1);

    QScrollArea *scroll = verticalScrollArea(content, this);
    scroll->setObjectName(u"admin-menu-scroll"_s);
    outer->addWidget(scroll);

    // The session is stored as an optional. While it is empty, rebuild lists no groups and
    // stationHint gives no hint.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        m_session = session;
        rebuild();
    });
    for (AdminSection section : AdminSection::all()) {
        // Not every section has something to count; those without a provider are skipped. The
        // section is captured by value, as the loop variable is gone when the callback runs.
        if (const Provider<int> *count = section.countProvider()) {
            watchProvider(this, scope, *count, [this, section](const int &open) {
                m_counts.insert(section.value(), open);
                rebuild();
            });
        }
    }
    watchProvider(this, scope, adminSetupExpandedProvider, [this](const bool &expanded) {
        m_setupExpanded = expanded;
        rebuild();
    });
    // Without an overview callback there is no overview entry, so the total is not watched either.
    if (m_options.openOverview) {
        watchProvider(this, scope, adminOpenTotalProvider, [this](const int &total) {
            m_openTotal = total;
            rebuild();
        });
    }
    // Must come after the watches: a callback that arrives while they are being set up stores its
    // value but builds nothing. The one rebuild below then works with everything stored so far.
    m_ready = true;
    rebuild();
}

QString AdminMenu::searchText() const
{
    return m_search->text();
}

void AdminMenu::toggleSetup()
{
    // Only flips the provider. The new value returns through the watch in the constructor, which
    // sets m_setupExpanded and rebuilds, so the member has a single writer.
    m_scope.controller(adminSetupExpandedProvider).toggle();
}

void AdminMenu::rebuild()
{
    if (!m_ready)
        return;
    // The focus stays on the control of the same name across the rebuild.
    QString focused;
    // Only focus inside the list is remembered. The search field is not part of it and keeps its
    // focus through the rebuild.
    if (QWidget *focus = QApplication::focusWidget(); focus && m_list->isAncestorOf(focus)) {
        focused = focus->objectName();
        // Parked on the menu meanwhile: a focused control that goes hands the
        // focus on down the chain, and the scroll area would follow it there.
        setFocus(Qt::OtherFocusReason);
    }

    ContentSlot(m_column).clear();

    const QString query = queryOf(m_search->text());
    const bool dense = m_options.dense;
    // An empty session stands in while none is there, so the code below can take a plain
    // reference; the groups still check m_session itself.
    const Session session = m_session.value_or(Session{});
    if (m_options.openOverview) {
        MenuItemLook look;
        look.icon = Icon::Dashboard;
        look.label = u"Übersicht"_s;
        look.count = m_openTotal;
        // The overview is the selected entry exactly when no section is open.
        look.selected = !m_options.openSection;
        look.dense = dense;
        look.badgeName = u"admin-menu-badge-overview"_s;
        auto *entry = new MenuItem(look, m_list);
        entry->setObjectName(u"admin-menu-overview"_s);
        // The callback is copied into the connection, so the click does not reach back into
        // m_options.
        connect(entry, &QAbstractButton::clicked, this, [open = m_options.openOverview] { open(); });
        m_column->addWidget(entry);
        m_column->addSpacing(DesignTokens::kSpaceXs);
    }
    if (QWidget *hint = stationHint(session, !query.isEmpty())) {
        m_column->addSpacing(DesignTokens::kSpaceXs);
        m_column->addWidget(hint);
    }

    const QList<AdminMenuGroupView> groups =
        m_session ? groupsFor(session, m_counts, m_options.openSection, query, m_setupExpanded)
                  : QList<AdminMenuGroupView>{};
    int total = 0;
    for (const AdminMenuGroupView &view : groups) {
        // Candidates count even when their group is closed: a folded group shows only its summary
        // but is not an empty result.
        total += int(view.candidates.size());
        addGroup(m_column, view, session);
    }
    // Reached by a query without a hit, and also while the session is missing or has no section to
    // offer.
    if (total == 0) {
        m_column->addSpacing(DesignTokens::kSpaceL);
        QLabel *none = menuLabel(u"Kein Bereich gefunden."_s, menuFont(14, 400), adminMenuColors().itemSubtitle, m_list);
        none->setObjectName(u"admin-menu-no-hit"_s);
        none->setAlignment(Qt::AlignHCenter);
        m_column->addWidget(none);
    }

    // Shown now, not when the layout gets round to it: the focus below needs them.
    for (int i = 0; i < m_column->count(); ++i) {
        // Spacings are layout items too and have no widget, hence the check.
        if (QWidget *widget = m_column->itemAt(i)->widget())
            widget->show();
    }
    // Controls are found again by object name, so the names set in this function and in addGroup
    // must stay the same from one build to the next. A control that is gone leaves the focus on
    // the menu.
    if (!focused.isEmpty()) {
        // A group's summary goes when the group opens; its header folds it again.
        const QString summary = u"admin-menu-group-summary-"_s;
        auto *again = m_list->findChild<QWidget *>(focused);
        // Pressing the summary opens the group and thereby removes the summary. Its prefix is
        // exchanged for the header's, keeping the group id behind it, so the keyboard user lands
        // on the control that closes the group again.
        if (!again && focused.startsWith(summary))
            again = m_list->findChild<QWidget *>(u"admin-menu-group-"_s + focused.mid(summary.size()));
        // A header held open by a search or by the open section takes no focus and is passed over.
        if (again && again->focusPolicy() != Qt::NoFocus)
            again->setFocus(Qt::OtherFocusReason);
    }
}

// Adds one group to the column: spacing, header, then either the summary or the entries. It relies
// on a view from groupsFor, so the candidates are not empty and open is already decided.
void AdminMenu::addGroup(QVBoxLayout *column, const AdminMenuGroupView &view, const Session &session)
{
    const bool dense = m_options.dense;
    const bool queried = !queryOf(m_search->text()).isEmpty();
    QString heading = view.group.label();
    if (view.group == AdminMenuGroup::Organization && session.organization)
        heading = u"Organisation · "_s + session.organization->organizationName;
    // A group held open by a search or by the open section could not be closed by a tap, so its
    // header is no button then.
    const bool tappable = view.group.collapsible() && !queried && !view.pinned;
    std::optional<bool> wasOpen;
    if (view.group == AdminMenuGroup::Setup) {
        // Read before it is overwritten. If the last build showed the group closed and this one
        // shows it open, the header gets false and true and turns its arrow. The next rebuild
        // passes true and true, so a changed count does not start the turn again.
        wasOpen = m_setupShownOpen;
        m_setupShownOpen = view.open;
    }
    column->addSpacing(dense ? DesignTokens::kSpaceML : kMenuGroupGap);
    auto *header = new MenuGroupHeader(heading, dense, tappable, view.open, tappable ? wasOpen : std::nullopt, m_list);
    header->setObjectName(u"admin-menu-group-"_s + view.group.id());
    header->setProperty("open", view.open);
    if (tappable)
        connect(header, &QAbstractButton::clicked, this, [this] { toggleSetup(); });
    column->addWidget(header);
    column->addSpacing(dense ? DesignTokens::kSpaceXxs : DesignTokens::kSpaceXsS);

    if (!view.open) {
        auto *summary = wrappingLink(summaryText(view.candidates, dense), menuFont(13, 500), adminMenuColors().foldText,
                                     std::nullopt, m_list);
        summary->setObjectName(u"admin-menu-group-summary-"_s + view.group.id());
        connect(summary, &QPushButton::clicked, this, [this] { toggleSetup(); });
        column->addWidget(summary);
        // A closed group ends here; its sections get no widgets at all, hidden or otherwise.
        return;
    }

    // The dense menu puts its items straight into the column; the narrow one collects them in a
    // card.
    MenuItemCard *card = dense ? nullptr : new MenuItemCard(m_list);
    for (AdminSection section : view.candidates) {
        const bool usable = section.isUsableFor(session);
        const int count = countOf(section);
        MenuItemLook look;
        look.icon = section.icon();
        look.label = section.label();
        // For a section the user may not use, the reason takes the place of the description.
        const QString subtitle = usable ? section.description() : u"Keine Admin-Rechte für diese Station"_s;
        // The dense menu normally leaves subtitles out. It shows one to explain a disabled item,
        // and during a search, because the hit may lie in the description and would otherwise look
        // unfounded.
        if (!dense || !usable || queried)
            look.subtitle = subtitle;
        look.count = count;
        look.selected = m_options.openSection == section;
        look.dense = dense;
        // The red tile calls for action, so it needs a section the user can open as well as
        // something waiting. The badge goes by the count alone.
        look.attention = usable && count >= 1;
        look.enabled = usable;
        look.badgeName = u"admin-menu-badge-"_s + section.id();
        auto *item = new MenuItem(look, m_list);
        item->setObjectName(u"admin-menu-"_s + section.id());
        item->setEnabled(usable);
        connect(item, &QAbstractButton::clicked, this, [open = m_options.open, section] {
            // The callback may be empty, and calling an empty std::function would throw.
            if (open)
                open(section);
        });
        if (card) {
            card->addItem(item);
        } else {
            column->addWidget(item);
            column->addSpacing(DesignTokens::kSpaceXxs);
        }
    }
    if (card)
        column->addWidget(card);
}

// Explains why station sections are absent or disabled, and returns null when there is nothing to
// explain. Without a station it stays silent during a search, so the hits are not pushed down; a
// station without admin rights is explained even then.
QWidget *AdminMenu::stationHint(const Session &session, bool queried)
{
    if (!m_session)
        return nullptr;
    const AdminMenuColors &c = adminMenuColors();
    QString text;
    // Pointers into the caller's session. They hold only for this call, so nothing that outlives
    // it may capture them.
    QList<const StationRoleRef *> ways;
    if (!session.station) {
        if (queried)
            return nullptr;
        text = session.isOrgAdmin() ? u"Noch keine Station – lege unter „Stationen“ die erste an."_s
                                    : u"Dir ist noch keine Station zugeordnet."_s;
    } else if (!session.canAdministerStation()) {
        text = u"Für „"_s + session.station->name + u"“ hast du keine Admin-Rechte."_s;
        if (session.organization) {
            for (const StationRoleRef &station : session.organization->stations) {
                // Only stations the user administers are offered, since switching to another would
                // lead to the same hint.
                if (station.role == StationRole::StationAdmin)
                    ways.append(&station);
            }
        }
    } else {
        return nullptr;
    }
    auto *hint = new QWidget(m_list);
    hint->setObjectName(u"admin-menu-station-hint"_s);
    hint->setAttribute(Qt::WA_StyledBackground, true);
    // The object name in the selector keeps background and border to the hint itself; a bare rule
    // would pass on to the labels and buttons inside.
    hint->setStyleSheet(u"QWidget#admin-menu-station-hint { background: %1; border: 1px solid %2; border-radius: 8px; }"_s
                            .arg(colorToHex(c.hintFill), colorToHex(c.hintBorder)));
    auto *column = new QVBoxLayout(hint);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXs);
    QLabel *label = menuLabel(text, menuFont(13, 400), c.hintText, hint);
    label->setObjectName(u"admin-menu-station-hint-text"_s);
    label->setWordWrap(true);
    column->addWidget(label);
    // The click may come long after this call, so the scope is held as a guarded pointer and
    // tested before use.
    const QPointer<ProviderScope> scope(&m_scope);
    for (const StationRoleRef *station : std::as_const(ways)) {
        auto *button = wrappingLink(u"Zu "_s + station->stationName + u" wechseln"_s, menuFont(13, 600), c.foldText,
                                    Icon::SwapHoriz, hint);
        button->setObjectName(u"admin-menu-switch-station-%1"_s.arg(station->stationId));
        // Copied out for the connection, because the pointer behind station does not outlast this
        // build.
        const qint64 id = station->stationId;
        connect(button, &QPushButton::clicked, this, [scope, id] {
            if (scope)
                scope->controller(sessionControllerProvider).selectStation(id);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return hint;
}
