/*
 * Shows a card for an offered update: icon, title, detail, progress bar and the buttons that fit
 * the phase. The constructor builds the fixed widgets once and then watches the update
 * controller's provider; refresh takes each state, asks contentOf for texts and tone, writes them
 * into those widgets and builds the buttons anew. Clicks go to the controller through a guarded
 * scope or open the update dialog. placeButtons moves the button group between the top row and a
 * row of its own, by width alone, and runs after a refresh, a resize and a show.
 */
#include "features/updates/update_banner.h"

#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/updates/update_controller.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "features/updates/update_dialog.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

// The second line: at most two lines, the rest cut with an ellipsis.
class TwoLineLabel final : public QLabel {
public:
    explicit TwoLineLabel(QWidget *parent) : QLabel(parent)
    {
        // Plain text keeps markup in a message, such as an error text, from being interpreted.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // The ignored width keeps a long text from widening the banner; the text is cut to the
        // width that the layout gives.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Keeps the whole text apart from the shown one, since text() may hold only the cut form. When
    // the label grows, it is cut anew from m_full, and the tooltip has it in full.
    void setFullText(const QString &text)
    {
        m_full = text;
        setPlainToolTip(this, text);
        elide();
    }
    [[nodiscard]] QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // elide sets a new text, which can change the height and resize the label again; reacting
        // to the width alone keeps that from repeating the work.
        if (event->size().width() != event->oldSize().width())
            elide();
    }

private:
    void elide()
    {
        // The floor of 40 gives a usable wrap width while the label has not been laid out yet.
        const int width = std::max(40, contentsRect().width());
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        QList<QTextLine> lines;
        while (true) {
            QTextLine line = layout.createLine();
            // A third line is laid out only to learn that the text overflows; what comes after it
            // does not matter.
            if (!line.isValid() || lines.size() == 3)
                break;
            line.setLineWidth(width);
            lines.append(line);
        }
        layout.endLayout();
        if (lines.size() <= 2) {
            setText(m_full);
            return;
        }
        // If the second line starts at character 50, the first 50 stay as they are, and everything
        // after them is cut to the width of one line. simplified() turns line breaks in that rest
        // into spaces, which keeps them from opening a third line.
        const int secondStart = lines.at(1).textStart();
        const QString rest = m_full.mid(secondStart);
        setText(m_full.left(secondStart) + fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, width));
    }

    QString m_full;
};

namespace {

// What one state puts on the card, worked out without touching a widget; an empty detail hides its
// label.
struct BannerContent {
    QString title;
    QString detail;
    bool warning = false;
    // Without a value: the bar runs without one; none: no bar.
    std::optional<std::optional<double>> bar;
};

// Needs a state with an offered release, which refresh checks first. The warning tone is set for a
// failed download and for a mandatory update in the idle phase; while a mandatory one is loading,
// the card has the normal tone.
BannerContent contentOf(const UpdateState &state)
{
    const UpdateRelease &release = *state.offeredRelease();
    const QString v = release.version.display();
    BannerContent out;
    switch (state.phase) {
    case UpdatePhase::Downloading:
        out.title = QStringLiteral("Update %1 wird geladen").arg(v);
        if (state.progress && state.progress->received > 0)
            out.detail = formatDownloadProgress(*state.progress);
        // The conditional yields an optional<double>, so the outer optional is set in both cases:
        // a fraction of 0.25 gives a bar with a value, and no bytes yet gives a set outer value
        // with an empty inner one. Assigning a bare nullopt to bar would hide the bar instead.
        out.bar = state.progress && state.progress->received > 0 ? std::optional<double>(state.progress->fraction())
                                                                  : std::nullopt;
        break;
    case UpdatePhase::Verifying:
        out.title = QStringLiteral("Update %1 wird geprüft …").arg(v);
        out.bar = std::optional<double>();
        break;
    case UpdatePhase::Ready:
        out.title = QStringLiteral("Update %1 ist bereit").arg(v);
        out.detail = QStringLiteral("Installieren startet den App Installer von Windows.");
        break;
    case UpdatePhase::Installing:
        out.title = QStringLiteral("App Installer wird geöffnet …");
        break;
    case UpdatePhase::Failed:
        out.title = QStringLiteral("Update %1: Download fehlgeschlagen").arg(v);
        // Without a message the detail stays empty and the title stands alone.
        out.detail = state.errorMessage.value_or(QString());
        out.warning = true;
        break;
    case UpdatePhase::Idle:
        if (state.mandatory()) {
            out.title = QStringLiteral("Bitte aktualisieren – diese Version wird nicht mehr unterstützt");
            out.detail = QStringLiteral("Version %1 ist verfügbar.").arg(v);
            out.warning = true;
        } else {
            out.title = QStringLiteral("Version %1 ist verfügbar").arg(v);
            // The installed version may be unknown; the title alone then has to do.
            if (state.installed)
                out.detail = QStringLiteral("Installiert ist %1.").arg(state.installed->version.display());
        }
        break;
    }
    return out;
}

QPushButton *bannerButton(const QString &label, const QString &name, ThemeVariant variant, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    setThemeVariant(button, variant);
    return button;
}

} // namespace

UpdateBanner::UpdateBanner(ProviderScope &scope, bool wide, QWidget *parent) : QWidget(parent), m_scope(&scope)
{
    setObjectName(QStringLiteral("update-banner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(wide ? QMargins(DesignTokens::kSpaceXl, 0, DesignTokens::kSpaceXl, DesignTokens::kSpaceL)
                                   : QMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceM, DesignTokens::kSpaceSM));
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("update-banner-card"));
    outer->addWidget(m_card);

    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    m_column->setSpacing(DesignTokens::kSpaceS);
    m_top = new QHBoxLayout;
    m_top->setSpacing(DesignTokens::kSpaceM);
    m_column->addLayout(m_top);

    m_icon = new QLabel(m_card);
    m_icon->setFixedSize(24, 24);
    m_top->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("update-banner-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    m_title->setFont(bold);
    texts->addWidget(m_title);
    m_detail = new TwoLineLabel(m_card);
    m_detail->setObjectName(QStringLiteral("update-banner-detail"));
    texts->addWidget(m_detail);
    m_bar = new QProgressBar(m_card);
    m_bar->setObjectName(QStringLiteral("update-banner-progress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    texts->addWidget(m_bar);
    m_top->addLayout(texts, 1);

    m_buttons = new QWidget(m_card);
    m_buttonRow = new QHBoxLayout(m_buttons);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(DesignTokens::kSpaceS);
    // This stretch is item 0 of the row: it pushes the buttons to the right, and refresh clears
    // from item 1 on so that it stays.
    m_buttonRow->addStretch(1);
    // Starts in the top row, in step with the initial true of m_oneLine.
    m_top->addWidget(m_buttons, 0, Qt::AlignVCenter);

    setAccessibleName(QStringLiteral("Update"));
    // Hidden until refresh finds something to show. The watch below comes last because refresh
    // writes to the widgets made above.
    hide();
    watchProvider(this, scope, updateControllerProvider, [this](const UpdateState &state) { refresh(state); });
}

// The banner starts hidden, so its width may be settled only when it is first shown.
void UpdateBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeButtons();
}

void UpdateBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void UpdateBanner::placeButtons()
{
    const bool oneLine = width() >= kOneLineWidth;
    // Compares where the buttons are with where they belong, so a call that changes nothing leaves
    // the layouts alone. At a width of 500 with the buttons still in the top row, true meets false
    // and the move goes on.
    if ((m_top->indexOf(m_buttons) >= 0) == oneLine)
        return;
    m_oneLine = oneLine;
    // Taken out of both layouts without asking which one holds them; removeWidget does nothing for
    // a widget it does not find.
    m_top->removeWidget(m_buttons);
    m_column->removeWidget(m_buttons);
    if (oneLine)
        m_top->addWidget(m_buttons, 0, Qt::AlignVCenter);
    else
        m_column->addWidget(m_buttons);
}

void UpdateBanner::refresh(const UpdateState &state)
{
    if (!m_scope)
        return;
    // The clock decides at drawing time whether a postponed release hides it.
    const bool visible = state.supported && state.offeredRelease() && state.showBanner(programNow(*m_scope));
    // A hidden card keeps its old content. Past the return below a release is certain, which
    // contentOf depends on.
    setVisible(visible);
    if (!visible)
        return;
    const BannerContent content = contentOf(state);
    const DesignTokens &tokens = DesignTokens::of(this);
    const PanelColors &panels = tokens.panels();
    const QColor fill = content.warning ? panels.warningFill : panels.infoFill;
    const QColor border = content.warning ? panels.warningBorder : panels.infoBorder;
    const QColor accent = content.warning ? panels.warningIcon : panels.infoIcon;
    m_card->setProperty("tone", content.warning ? QStringLiteral("warning") : QStringLiteral("info"));
    setBoxLook(m_card, DesignTokens::of().cardDecoration(fill, border));
    // Drawn for the screen's pixel ratio so that the icon stays sharp on scaled displays.
    m_icon->setPixmap(iconPixmap(content.warning ? Icon::Warning : Icon::Update, accent, 24, devicePixelRatioF()));
    m_title->setText(content.title);
    m_detail->setFullText(content.detail);
    m_detail->setVisible(!content.detail.isEmpty());
    m_bar->setVisible(content.bar.has_value());
    if (content.bar) {
        // The range is set each time because the same bar may come from its other form. A fraction
        // of 0.25 becomes 250 of 1000, while a range from 0 to 0 makes Qt show a busy bar without
        // a value.
        if (*content.bar) {
            m_bar->setRange(0, 1000);
            m_bar->setValue(int(**content.bar * 1000.0));
        } else {
            m_bar->setRange(0, 0);
        }
    }

    // Buttons, in their order.
    // Out of the tree at once; it may be the button whose click led here.
    ContentSlot(m_buttonRow).clearFrom(1);
    // The handlers hold this guarded copy and test it on the click, as the scope may be gone by
    // then.
    QPointer<ProviderScope> scope = m_scope;
    // Only an optional update in the idle phase can be postponed here; its row reads Später,
    // Details. A mandatory idle one has Details alone, and a failed one has Erneut versuchen,
    // Details.
    if (state.phase == UpdatePhase::Idle && !state.mandatory()) {
        QPushButton *later = bannerButton(QStringLiteral("Später"), QStringLiteral("update-banner-later"),
                                          ThemeVariant::TextButton, m_buttons);
        connect(later, &QPushButton::clicked, this, [scope] {
            if (scope)
                (void)scope->controller(updateControllerProvider).snooze();
        });
        m_buttonRow->addWidget(later);
    }
    if (state.phase == UpdatePhase::Failed) {
        QPushButton *retry = bannerButton(QStringLiteral("Erneut versuchen"), QStringLiteral("update-banner-retry"),
                                          ThemeVariant::TextButton, m_buttons);
        connect(retry, &QPushButton::clicked, this, [scope] {
            if (scope)
                (void)scope->controller(updateControllerProvider).download();
        });
        m_buttonRow->addWidget(retry);
    }
    // Installing from here needs a packaged installation; otherwise, also when the installed
    // version is unknown, the dialog is offered. Ready therefore shows a single button, either
    // Installieren or Details.
    if (state.phase == UpdatePhase::Ready && state.installed && state.installed->packaged) {
        QPushButton *install = bannerButton(QStringLiteral("Installieren"), QStringLiteral("update-banner-install"),
                                            ThemeVariant::FilledButton, m_buttons);
        connect(install, &QPushButton::clicked, this, [scope] {
            if (scope)
                (void)scope->controller(updateControllerProvider).install();
        });
        m_buttonRow->addWidget(install);
    } else {
        QPushButton *details = bannerButton(QStringLiteral("Details"), QStringLiteral("update-banner-details"),
                                            ThemeVariant::FilledButton, m_buttons);
        connect(details, &QPushButton::clicked, this, [this, scope] {
            if (scope)
                showUpdateDialog(this, *scope);
        });
        m_buttonRow->addWidget(details);
    }

    // A layout shows new children only on the next turn; these are usable at once.
    for (QPushButton *button : m_buttons->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        button->show();

    // A live region: assistive technology hears each new text.
    const QString spoken = content.detail.isEmpty() ? content.title : content.title + QStringLiteral(". ") + content.detail;
    // A refresh that leaves title and detail as they were stays silent, even if the buttons were
    // rebuilt.
    if (spoken != m_spoken) {
        m_spoken = spoken;
        // The new name must be in place before the event goes out, since a screen reader asks for
        // it in response.
        setAccessibleName(spoken);
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    placeButtons();
}
