/*
 * Builds the frames around the sign-in forms: a responsive page with a brand panel or a brand row,
 * and a plain card page. The responsive page takes ready-made widgets, adopts them into one
 * scrolling column and lays them out again whenever the width crosses between narrow and wide. The
 * widgets survive that change; only the layout object holding them is replaced. The card page has
 * a single arrangement, built once in its constructor.
 */
#include "features/auth/login_layout.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/divider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBrandPanelPadding = 40;

// Moves a text link left by its own padding so its text lines up with the fields.
QWidget *linkStart(QWidget *link, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(-DesignTokens::kSpaceS, 0, 0, DesignTokens::kSpaceS);
    row->addWidget(link);
    // The stretch takes up the rest of the row, so the link keeps its own width and its clickable
    // area ends with its text.
    row->addStretch(1);
    return box;
}

} // namespace

// --- LoginBrandPanel

LoginBrandPanel::LoginBrandPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginBrandPanel"));
    const DesignTokens &tokens = DesignTokens::of(this);
    const QColor ink = tokens.scheme().onPrimary;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kBrandPanelPadding, kBrandPanelPadding, kBrandPanelPadding, DesignTokens::kSpaceXxl);
    column->setSpacing(DesignTokens::kSpaceL);

    auto *nameRow = new QHBoxLayout();
    auto *tile = new QWidget(this);
    tile->setObjectName(QStringLiteral("brandLogoTile"));
    setFillLook(tile, tokens.canvas(), 10);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS,
                                   DesignTokens::kSpaceXsS);
    tileLayout->addWidget(new AppLogo(36, std::nullopt, appLogoPicturePath(), tile));
    nameRow->addWidget(tile);
    nameRow->addWidget(
        textLabel(QStringLiteral("Velmoranthix"), tokens.textStyle(TextRole::TitleLarge), this, {.color = ink}));
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    column->addSpacing(DesignTokens::kSpaceXl);

    auto *headline = textLabel(QStringLiteral("Dienstplanung für Pflegestationen."),
                               tokens.textStyle(TextRole::HeadlineMedium), this, {.color = ink});
    headline->setAccessibleName(headline->text());
    column->addWidget(headline);
    column->addWidget(
        textLabel(QStringLiteral("Fair nach Schreibreihenfolge, mit Regelprüfung – und ohne Zettel im Stationszimmer."),
                  tokens.textStyle(TextRole::BodyLarge), this, {.color = ink}));
    column->addSpacing(DesignTokens::kSpaceS);
    for (const QString &line : {QStringLiteral("Dienste eintragen, wenn du an der Reihe bist"),
                                QStringLiteral("Dienste mit Kolleginnen und Kollegen tauschen"),
                                QStringLiteral("Urlaub und Stunden immer im Blick")}) {
        auto *row = new QHBoxLayout();
        auto *mark = new QLabel(this);
        // Drawn for the label's own pixel ratio, so the check mark is not scaled up from a smaller
        // picture on a high-density screen.
        mark->setPixmap(iconPixmap(Icon::Check, ink, 18, mark->devicePixelRatioF()));
        mark->setFixedSize(26, 26);
        mark->setAlignment(Qt::AlignCenter);
        setFillLook(mark, tokens.markGreen(), 13);
        row->addWidget(mark);
        row->addWidget(textLabel(line, tokens.textStyle(TextRole::BodyLarge), this, {.color = ink}), 1);
        column->addLayout(row);
    }
    column->addStretch(1);
    column->addWidget(
        textLabel(QStringLiteral("© Velmoranthix"), tokens.textStyle(TextRole::BodySmall), this, {.color = ink}));
}

void LoginBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // darker(160) divides the brightness of the primary colour by 1.6, so a value of 200 becomes
    // 125. The colour is looked up at each paint.
    painter.fillRect(rect(), DesignTokens::of(this).scheme().primary.darker(160));
}

// --- LoginBrandRow

LoginBrandRow::LoginBrandRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginBrandRow"));
    setAccessibleName(QStringLiteral("Velmoranthix"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, DesignTokens::kSpaceXl);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AppLogo(40, std::nullopt, appLogoPicturePath(), this));
    row->addWidget(textLabel(QStringLiteral("Velmoranthix"), DesignTokens::of(this).textStyle(TextRole::TitleLarge),
                             this, {.color = DesignTokens::of(this).textPrimary()}));
    row->addStretch(1);
}

// --- LoginLayout

LoginLayout::LoginLayout(LoginLayoutParts parts, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_panel(new LoginBrandPanel(this)), m_brandRow(new LoginBrandRow(this))
{
    setObjectName(QStringLiteral("loginLayout"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, DesignTokens::of(this).pageBackground());
    setPalette(page);

    // Made without a parent; adding it to the centre row below hands it to the content widget.
    m_column = new QWidget();
    m_column->setObjectName(QStringLiteral("loginColumn"));
    auto *content = new QWidget();
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                               DesignTokens::kSpaceL);
    centre->addStretch(1);
    // The weights 1, 100 and 1 give the column about 98 % of the width until it reaches the
    // maximum set in arrange. Beyond that, the two side stretches share the rest equally and
    // centre it.
    centre->addWidget(m_column, 100);
    centre->addStretch(1);
    m_scroll = verticalScrollArea(content, this);

    // The box, not the bare link, is what arrange places, so the shift to the left holds in both
    // arrangements.
    if (m_parts.topLink)
        m_topLinkBox = linkStart(m_parts.topLink, m_column);
    // From here on the column owns the parts, so they outlive each layout that arrange deletes.
    // Parts left null are skipped here and again in arrange.
    for (QWidget *w : {m_parts.body, m_parts.primaryAction, m_parts.registerPrompt, m_parts.serverPill}) {
        if (w)
            w->setParent(m_column);
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_panel);
    outer->addWidget(m_scroll, 1);
    // Gives the page a layout before its first resize; resizeEvent corrects the choice once the
    // real width is known.
    arrange(isWideWidth(width()));
}

int LoginLayout::brandPanelWidth(int windowWidth)
{
    // Examples: 1000 gives 360 and is raised to 380, 1200 gives 432, and 1600 gives 576 and is cut
    // to 560.
    return std::clamp(int(windowWidth * 0.36), 380, 560);
}

void LoginLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(isWideWidth(event->size().width()));
}

// Switches between the two arrangements. It runs on each resize but rebuilds the column only when
// wide differs from the last call.
void LoginLayout::arrange(bool wide)
{
    // Must come before the early return: the panel follows the window width also while the
    // arrangement stays wide.
    if (wide)
        m_panel->setFixedWidth(brandPanelWidth(width()));
    // m_wide starts as false, so without m_arranged a first narrow call would return here and
    // leave the column without a layout.
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;
    m_panel->setVisible(wide);
    m_brandRow->setVisible(!wide);
    m_column->setMaximumWidth(wide ? kFormMaxWidth : kNarrowMaxWidth);
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves its
    // widgets alive, as they belong to the column.
    delete m_column->layout();
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    auto add = [column](QWidget *w, Qt::Alignment align = {}) {
        if (w)
            column->addWidget(w, 0, align);
    };
    if (wide) {
        // This stretch and its twin below the register prompt are equal, so the form sits in the
        // middle of the height with the server pill at the bottom edge.
        column->addStretch(1);
        add(m_topLinkBox);
        add(m_parts.body);
        add(m_parts.primaryAction);
        add(m_parts.registerPrompt);
        column->addStretch(1);
        add(m_parts.serverPill, Qt::AlignHCenter);
    } else {
        // The brand row starts as a child of the page and moves into the column on the first
        // narrow arrangement. It stays there afterwards and is merely hidden when the page gets
        // wide again.
        m_brandRow->setParent(m_column);
        add(m_brandRow);
        add(m_topLinkBox);
        add(m_parts.body);
        // A single stretch between the body and the button: on a tall narrow window the fields
        // stay at the top and the button moves down to the lower edge.
        column->addStretch(1);
        add(m_parts.primaryAction);
        add(m_parts.registerPrompt);
        add(m_parts.serverPill, Qt::AlignHCenter);
    }
    if (wide)
        m_brandRow->setVisible(false);
}

// --- AuthScaffold

AuthScaffold::AuthScaffold(const QString &title, const QString &subtitle, QWidget *form, QWidget *backButton,
                           QWidget *serverPill, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("authScaffold"));
    const DesignTokens &tokens = DesignTokens::of(this);
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, tokens.pageBackground());
    setPalette(page);

    auto *column = new QWidget();
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(DesignTokens::kSpaceM);
    if (backButton)
        layout->addWidget(backButton, 0, Qt::AlignLeft);
    // Scoped by name: the card's border must not reach the fields inside it.
    QFrame *card = cardFrame(QStringLiteral("authCard"), column);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                                   DesignTokens::kSpaceXl);
    cardLayout->setSpacing(DesignTokens::kSpaceS);
    cardLayout->addWidget(new AppLogo(48, std::nullopt, appLogoPicturePath(), card), 0, Qt::AlignHCenter);
    auto *name = textLabel(QStringLiteral("Velmoranthix"), tokens.textStyle(TextRole::TitleLarge), card,
                           {.color = tokens.textPrimary()});
    name->setAlignment(Qt::AlignHCenter);
    cardLayout->addWidget(name);
    auto *tagline = textLabel(QStringLiteral("Dienstplanung für Pflegestationen"),
                              tokens.textStyle(TextRole::BodyMedium), card, {.color = tokens.textSecondary()});
    tagline->setAlignment(Qt::AlignHCenter);
    cardLayout->addWidget(tagline);
    cardLayout->addWidget(divider(Qt::Horizontal, {}, card));
    cardLayout->addWidget(
        textLabel(title, tokens.textStyle(TextRole::TitleLarge), card, {.color = tokens.textPrimary()}));
    cardLayout->addWidget(
        textLabel(subtitle, tokens.textStyle(TextRole::BodyMedium), card, {.color = tokens.textSecondary()}));
    // Form, back button and server pill may each be null; their place is then simply left out.
    if (form)
        cardLayout->addWidget(form);
    layout->addWidget(card);
    if (serverPill)
        layout->addWidget(serverPill, 0, Qt::AlignHCenter);

    // Spare height goes below the card and the pill, so the card stays at the top instead of being
    // stretched.
    layout->addStretch(1);
    // Shares the form width of 420 with the wide arrangement of LoginLayout.
    auto *content = new CentredColumn(column, LoginLayout::kFormMaxWidth,
                                      QMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                                               DesignTokens::kSpaceXl));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(verticalScrollArea(content, this));
}
