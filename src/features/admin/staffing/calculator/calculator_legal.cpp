/*
 * Builds the foldable card that shows the legal basis as widgets, and the address rows inside it.
 * The card's frame is made once and stays; each setLegal call builds a fresh header, and when open
 * the details below it, then puts them into the frame in place of the earlier content. A click on
 * the header changes nothing here by itself: it calls the stored toggle, and the card folds or
 * unfolds when setLegal is called again with the other flag. Addresses appear as selectable text
 * beside a copy button, which writes the address to the clipboard.
 */
#include "features/admin/staffing/calculator/calculator_legal.h"

#include "features/admin/widgets/admin_card.h"

#include "core/format/formatters.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Plain text the user may select and copy; never a link.
QLabel *legalSelectable(const QString &text, const QString &key, QWidget *parent, bool bold = false)
{
    QLabel *label = plainLabel(text, parent, DesignTokens::of(parent).textPrimary(), 0, bold);
    label->setObjectName(key);
    // Only the two selection flags are set, none of the link flags, so text that comes from the
    // server can be marked and copied but gives nothing to click.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setOpenExternalLinks(false);
    return label;
}

}  // namespace

QString legalShortTitle(const LegalBasisDto &legal)
{
    return legal.shortTitle.isEmpty() ? u"WWPG-DVO"_s : legal.shortTitle;
}

// --- one address ---------------------------------------------------------------------------------

CalculatorLegalLink::CalculatorLegalLink(const QString &label, const QString &address, const QString &id,
                                         QWidget *parent)
    : QWidget(parent), m_address(address), m_copy(new QToolButton(this))
{
    // The id ends three object names: "eli" gives calc-legal-link-eli for the row, calc-legal-eli
    // for the text and calc-copy-eli for the button. The text shares its prefix with other parts
    // of the card, so an id such as "title" or "version" would clash with a name already used
    // there.
    setObjectName(u"calc-legal-link-"_s + id);
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(textLabel(label, TextRole::BodySmall, this, {.color = DesignTokens::of(this).textSecondary()}));
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceXs);
    QLabel *shown = legalSelectable(address, u"calc-legal-"_s + id, this);
    shown->setWordWrap(true);
    // Addresses have no blanks: let them break anywhere rather than widen the card.
    shown->setMinimumWidth(0);
    // Ignored takes the text's own width out of the layout's reckoning; the stretch of 1 below
    // then gives the label whatever the copy button leaves over.
    shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    shown->setAccessibleName(label);
    row->addWidget(shown, 1);
    m_copy->setObjectName(u"calc-copy-"_s + id);
    m_copy->setIcon(tintedIcon(Icon::ContentCopy, tokens.textSecondary()));
    m_copy->setToolTip(u"Link kopieren"_s);
    m_copy->setAccessibleName(u"Link kopieren: "_s + label);
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    column->addLayout(row);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        // Copies the stored address, not the label's selection, so the whole address is taken even
        // if the user has marked only a part of it.
        QGuiApplication::clipboard()->setText(m_address);
        const QPointer<CalculatorLegalLink> self(this);
        if (self && isVisible())
            showInfoSnackBar(this, u"Link kopiert – im Browser einfügen."_s);
    });
}

// --- the card ------------------------------------------------------------------------------------

CalculatorLegalCard::CalculatorLegalCard(QWidget *parent) : QWidget(parent)
{
    // Until the first setLegal the card is an empty frame. m_content is the layout inside the
    // frame, the one place where later content is swapped.
    setObjectName(u"calc-legal-card"_s);
    auto *holder = new QWidget;
    m_content = new QVBoxLayout(holder);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdminCard(holder, 0, this));
}

// Everything is read from legal during the call and no reference to it is kept, so the caller may
// pass a temporary. New data needs a new call, even if the fold state stays the same.
void CalculatorLegalCard::setLegal(const LegalBasisDto &legal, bool open, std::function<void()> toggle)
{
    m_open = open;
    m_toggle = std::move(toggle);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(legal, open, content));
    // While folded the details are not hidden but absent: calc-legal-details and the widgets in it
    // exist only after a call with open set.
    if (open) {
        column->addWidget(divider(Qt::Horizontal, {}, content));
        column->addWidget(buildDetails(legal, content));
    }
    // The swap comes last, when the new header and details are complete, so no half-built card is
    // put into the frame.
    ContentSlot(m_content).replace(content);
}

// The button that folds the card: the gavel, "Rechtsgrundlage" with the version, the arrow.
QWidget *CalculatorLegalCard::buildHeader(const LegalBasisDto &legal, bool open, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *header = new ContentButton(parent);
    header->setObjectName(u"calc-legal"_s);
    setThemeVariant(header, ThemeVariant::TextButton);
    header->setCursor(Qt::PointingHandCursor);
    header->setAccessibleName(u"Rechtsgrundlage"_s);
    // The arrow shows the fold state only to the eye; this description gives the same state to
    // screen readers.
    header->setAccessibleDescription(open ? u"aufgeklappt"_s : u"zugeklappt"_s);
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                DesignTokens::kSpaceM);
    headRow->setSpacing(DesignTokens::kSpaceM);
    QLabel *gavel = iconLabel(Icon::Gavel, tokens.scheme().primary, 20, header);
    // The labels lie on top of the button. This attribute lets the mouse through to it, so the
    // whole header hovers and clicks as one; a label added here needs it too.
    gavel->setAttribute(Qt::WA_TransparentForMouseEvents);
    headRow->addWidget(gavel, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = plainLabel(u"Rechtsgrundlage"_s, header, tokens.textPrimary(), 15, true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titles->addWidget(title);
    // With an empty short title and version "V1" this reads "WWPG-DVO § 4 · V1". The "§ 4" is
    // fixed text, not taken from the data.
    QLabel *version = textLabel(legalShortTitle(legal) + u" § 4 · "_s + legal.version, TextRole::BodySmall, header,
                                {.color = DesignTokens::of(header).textSecondary()});
    version->setObjectName(u"calc-legal-version"_s);
    version->setAttribute(Qt::WA_TransparentForMouseEvents);
    titles->addWidget(version);
    headRow->addLayout(titles, 1);
    QLabel *arrow = iconLabel(open ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown, tokens.textSecondary(), 22, header);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headRow->addWidget(arrow, 0, Qt::AlignVCenter);
    // The toggle is looked up at the click, not captured when the header is built; an empty one
    // makes the click do nothing.
    connect(header, &QPushButton::clicked, this, [this] {
        if (m_toggle)
            m_toggle();
    });
    return header;
}

// The unfolded part: title, citation, the facts, the summary by section, the
// interpretation note and the two links.
QWidget *CalculatorLegalCard::buildDetails(const LegalBasisDto &legal, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *details = new QWidget(parent);
    details->setObjectName(u"calc-legal-details"_s);
    auto *inner = new QVBoxLayout(details);
    inner->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                              DesignTokens::kSpaceL);
    inner->setSpacing(DesignTokens::kSpaceS);
    inner->addWidget(legalSelectable(legal.title, u"calc-legal-title"_s, details, true));
    QLabel *citation = legalSelectable(legal.citation, u"calc-legal-citation"_s, details);
    // legalSelectable takes no text role, so the small style is applied afterwards, on the basis
    // of the font the label already has.
    citation->setFont(tokens.textStyle(TextRole::BodySmall).font(citation->font()));
    inner->addWidget(citation);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(DesignTokens::kSpaceM);
    facts->setVerticalSpacing(DesignTokens::kSpaceXs);
    // The row is read once, before anything is added: asking again after the label would put the
    // value one row lower. An empty QGridLayout already counts one row, so the facts start at row
    // 1; without an in-force date the check date moves up from row 3 to row 2 and leaves no gap.
    const auto fact = [&](const QString &label, const QString &value, const QString &key) {
        const int row = facts->rowCount();
        facts->addWidget(textLabel(label, TextRole::BodySmall, details,
                                   {.color = DesignTokens::of(details).textSecondary()}), row, 0, Qt::AlignTop);
        QLabel *shown = legalSelectable(value, key, details);
        facts->addWidget(shown, row, 1);
    };
    fact(u"Fassung"_s, legal.version, u"calc-legal-fact-version"_s);
    if (legal.inForceSince)
        fact(u"§ 4 in Kraft seit"_s, formatDate(*legal.inForceSince), u"calc-legal-in-force"_s);
    if (legal.checkedAt)
        fact(u"Geprüft am"_s, formatDate(*legal.checkedAt), u"calc-legal-checked"_s);
    facts->setColumnStretch(1, 1);
    inner->addSpacing(DesignTokens::kSpaceXs);
    inner->addLayout(facts);

    // Without sections the heading is left out too, so it never stands over an empty grid.
    if (!legal.sections.isEmpty()) {
        inner->addSpacing(DesignTokens::kSpaceS);
        inner->addWidget(plainLabel(u"Inhalt (Zusammenfassung)"_s, details, tokens.textPrimary(), 0, true));
        auto *sections = new QGridLayout;
        sections->setHorizontalSpacing(DesignTokens::kSpaceM);
        sections->setVerticalSpacing(DesignTokens::kSpaceS);
        for (const LegalSectionDto &section : legal.sections) {
            const int row = sections->rowCount();
            QLabel *name = plainLabel(section.section, details, tokens.textPrimary(), 0, true);
            // Unwrapped names keep the first column as wide as the longest one, while the
            // summaries take the remaining width and wrap there.
            name->setWordWrap(false);
            sections->addWidget(name, row, 0, Qt::AlignTop);
            sections->addWidget(plainLabel(section.summary, details, tokens.textPrimary()), row, 1);
        }
        sections->setColumnStretch(1, 1);
        inner->addLayout(sections);
    }
    // A missing note and an empty one are treated alike: no box and no extra spacing. The presence
    // test must come first, since the second test dereferences the value.
    if (legal.interpretationNote && !legal.interpretationNote->isEmpty()) {
        inner->addSpacing(DesignTokens::kSpaceS);
        // The catalogue has no light bulb: the information mark stands for it.
        auto *note = new NoticeBox(*legal.interpretationNote, NoticeTone::Info, u"Auslegung, kein Gesetzestext"_s,
                                   Icon::Info, details);
        note->setObjectName(u"calc-legal-interpretation"_s);
        inner->addWidget(note);
    }
    if (legal.eli) {
        inner->addSpacing(DesignTokens::kSpaceS);
        inner->addWidget(
            new CalculatorLegalLink(u"ELI (dauerhafter Link auf § 4)"_s, *legal.eli, u"eli"_s, details));
    }
    // Does not depend on the ELI above: either link can appear alone, and each brings its own
    // spacing.
    if (legal.consolidatedUrl) {
        inner->addSpacing(DesignTokens::kSpaceS);
        inner->addWidget(new CalculatorLegalLink(u"Geltende Fassung im RIS"_s, *legal.consolidatedUrl,
                                                 u"consolidated"_s, details));
    }
    return details;
}
