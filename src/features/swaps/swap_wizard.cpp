/*
 * Leads a member through a swap request in one sheet: pick a colleague, pick the days, look at the
 * preview, send. SwapWizardState holds the choices and requests, while SwapWizard displays them: a
 * change of state, plan or session ends in rebuild(), which asks currentStep() for the step and
 * builds its widgets anew. Clicks go the other way, into the state, whose changed signal leads
 * back to rebuild(). The search field and the message editor outlive the steps, so they are parked
 * in a hidden widget before old content is retired. openSwapWizard() puts the wizard into an
 * adaptive sheet and waits for it.
 */
#include "features/swaps/swap_wizard.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/roster/staffing_rules.h"
#include "features/swaps/swap_commands.h"
#include "features/swaps/swap_display_rules.h"
#include "features/swaps/swap_displays.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Month and day are zero-padded and the form does not depend on the locale, so object names built
// from it are the same on each system.
QString wizardDayKey(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

// Both days go into the key, since one day can appear in several options. The prefix keeps the
// option list and the quick choices of the ready step apart.
QString wizardOptionKey(const QString &prefix, const SwapOptionDto &option)
{
    return prefix + wizardDayKey(option.myDate) + u"-"_s + wizardDayKey(option.theirDate);
}

QLabel *wizardLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, int weight = -1,
                  bool wrap = true)
{
    auto *label = new QLabel(text, parent);
    // Names and server texts end up here; without the fixed format QLabel would render text that
    // looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont font = DesignTokens::of().textStyle(role).font(label->font());
    // The default of -1 keeps the weight of the text role; a positive value replaces it.
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QVBoxLayout *wizardColumn(QWidget *widget, int spacing, QMargins margins = {})
{
    auto *column = new QVBoxLayout(widget);
    // Set even when zero, because a new layout otherwise brings the style's own margins, which
    // would add up in nested columns.
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// A rounded box painted behind its children.
class WizardBox : public QWidget {
public:
    // No outline is drawn when the border colour is invalid or the width is 0; Notice passes both.
    WizardBox(QColor fill, QColor border, QWidget *parent, qreal borderWidth = 1)
        : QWidget(parent), m_fill(fill), m_border(border), m_borderWidth(borderWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal half = m_borderWidth / 2;
        // A pen is centred on its path, so the box is drawn half a line inside the widget to keep
        // the whole stroke visible. With width 1 a widget of 100 by 40 gets a box at 0.5, 0.5
        // measuring 99 by 39.
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.setPen(m_border.isValid() && m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        const qreal radius = DesignTokens::kRadius + 2;
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    QColor m_fill;
    QColor m_border;
    qreal m_borderWidth;
};

// The rows stacked with thin dividers inside a rounded card; muted: grey fill and border.
class ListCard final : public WizardBox {
public:
    // Adopts the rows, which callers create without a parent. The muted look changes the fill as
    // well as the colour of border and dividers.
    ListCard(const QList<QWidget *> &rows, bool muted, QWidget *parent)
        : WizardBox(muted ? swapColors().mutedFill : QColor(Qt::white),
                    muted ? swapColors().mutedBorder : swapColors().optionBorder, parent)
    {
        const QColor line = muted ? swapColors().mutedBorder : swapColors().optionBorder;
        // The margin of one line width keeps the rows off the border, which the base class paints
        // underneath its children.
        auto *column = wizardColumn(this, 0,
                                    QMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                             DesignTokens::kLineWidth, DesignTokens::kLineWidth));
        for (int i = 0; i < rows.size(); ++i) {
            // Dividers stand between rows only, so three rows get two and a single row none.
            if (i > 0) {
                column->addWidget(divider(Qt::Horizontal, {.color = line}, this));
            }
            rows[i]->setParent(this);
            column->addWidget(rows[i]);
        }
    }
};

// A symbol in its colour and a wrapping text on a light grey box.
class Notice final : public WizardBox {
public:
    Notice(Icon icon, const QColor &iconColor, const QString &text, QWidget *parent)
        : WizardBox(swapColors().noticeFill, QColor(), parent, 0)
    {
        // A general name; callers that have to tell their notice apart set another one afterwards.
        setObjectName(u"swap-notice"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(icon, iconColor, 20, this), 0, Qt::AlignTop);
        row->addWidget(wizardLabel(text, TextRole::BodyMedium, DesignTokens::of().textPrimary(), this), 1);
    }
};

// The failure of the options request and "Erneut versuchen" at the right.
class OptionsError final : public QWidget {
public:
    OptionsError(std::exception_ptr error, std::function<void()> retry, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"swap-options-error"_s);
        auto *column = wizardColumn(this, DesignTokens::kSpaceS);
        column->addWidget(new Notice(Icon::Info, DesignTokens::of().textSecondary(), describeError(error, swapErrorTexts), this));
        auto *button = new QPushButton(u"Erneut versuchen"_s, this);
        button->setObjectName(u"swap-options-retry"_s);
        button->setFlat(true);
        // The callback is moved into the connection and lives as long as that does. The caller has
        // to make sure it still works then, which optionsFallback() does with a QPointer.
        connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
        column->addWidget(button, 0, Qt::AlignRight);
    }
};

QLabel *wizardStepTitle(const QString &text, QWidget *parent)
{
    auto *label = wizardLabel(text, TextRole::TitleMedium, DesignTokens::of().textPrimary(), parent, QFont::DemiBold);
    label->setObjectName(u"swap-step-title"_s);
    return label;
}

QLabel *wizardHint(const QString &text, QWidget *parent)
{
    return wizardLabel(text, TextRole::BodySmall, DesignTokens::of().textSecondary(), parent);
}

// Scrolls the step and asks for the step's whole height, so that the
// dialog grows with it up to its limit before it scrolls.
class WizardScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    [[nodiscard]] QSize sizeHint() const override
    {
        // Wrapped labels get taller as the width shrinks, so the height is asked for the
        // viewport's width, or for the content's own width as long as the viewport has none. The
        // larger value wins: 620 for the width against a plain hint of 540 gives 620, and the -1
        // of content without height-for-width loses to its hint.
        QSize size = QScrollArea::sizeHint();
        if (const QWidget *content = widget()) {
            const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
            const int forWidth = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
            size.setHeight(std::max(forWidth, content->sizeHint().height()));
        }
        return size;
    }
    // The small minimum lets the dialog make the step lower than its hint, and that is when it
    // starts to scroll.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 80}; }
};

// The colleague asked, labelled "Von", "An" or "Mit", below the fixed day when there is one.
class ChosenColleagueCard final : public WizardBox {
public:
    ChosenColleagueCard(const SwapWizardState &state, const MonthPlanDto &plan, std::function<void()> onChange,
                        QWidget *parent)
        : WizardBox(Qt::white, swapColors().optionBorder, parent)
    {
        setObjectName(u"swap-chosen-colleague"_s);
        const auto &f = state.fields();
        // Needs a chosen colleague, as the id is read without a test. optionStep() meets this
        // because currentStep() returns Option only once a colleague is set.
        const qint64 colleague = *f.colleagueId;
        const QString name = state.colleagueName();
        auto *column = wizardColumn(this, DesignTokens::kSpaceS,
                                    QMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                                             DesignTokens::kSpaceM));
        // The captions here and in the colleague's row below have the same fixed width, so that
        // days and name line up.
        const auto dutyLine = [&](const QString &caption, const QDate &day, qint64 userId) {
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceS);
            row->addWidget(new SwapCapsLabel(caption, std::nullopt, kCaptionWidth, this));
            row->addWidget(new SwapDutyLine(day, planSwapShift(plan, userId, day), std::nullopt, 14, true, this), 1);
            column->addLayout(row);
        };
        // The fixed day decides the wording: the colleague's day gives "Von", the member's own day
        // "An", neither "Mit". The colleague's day is tested first and wins if both are set.
        QString caption = u"Mit"_s;
        if (f.theirDate.isValid()) {
            dutyLine(u"Du übernimmst"_s, f.theirDate, colleague);
            caption = u"Von"_s;
        } else if (f.myDate.isValid() && state.myUserId()) {
            dutyLine(u"Du gibst"_s, f.myDate, *state.myUserId());
            caption = u"An"_s;
        }
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(new SwapCapsLabel(caption, std::nullopt, kCaptionWidth, this));
        row->addWidget(new AvatarInitials(name, 28, std::nullopt, false, this));
        // An empty qualification leaves the plain name, without a trailing separator.
        const QString qualification = state.qualification(colleague);
        auto *who = wizardLabel(qualification.isEmpty() ? name : name + u" · "_s + qualification, TextRole::BodyMedium,
                                DesignTokens::of().textPrimary(), this);
        who->setObjectName(u"swap-chosen-name"_s);
        row->addWidget(who, 1);
        // An empty function means that the colleague cannot be changed, and the button is left
        // out.
        if (onChange) {
            auto *change = new QPushButton(u"Ändern"_s, this);
            change->setObjectName(u"swap-colleague-change"_s);
            change->setFlat(true);
            connect(change, &QPushButton::clicked, this, [onChange = std::move(onChange)] { onChange(); });
            row->addWidget(change);
        }
        column->addLayout(row);
    }

private:
    static constexpr int kCaptionWidth = 96;
};

// One of the other days of the ready step: the radio, the day that varies
// and the compact rule tag; the chosen one is framed blue and not tappable.
class QuickOption final : public ContentButton {
public:
    // giveVaries picks the side shown. When the colleague's day is fixed the member's own day
    // differs between the options, so that one is shown; otherwise it is the colleague's.
    QuickOption(const SwapOptionDto &q, bool chosen, bool giveVaries, std::function<void()> onTap, QWidget *parent)
        : ContentButton(parent)
    {
        setObjectName(wizardOptionKey(u"swap-quick-option-"_s, q));
        setProperty("chosen", chosen);
        setCursor(chosen ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // The chosen option has a 1.5 px border in the highlight colours, the others 1 px on
        // white. Minimum height and padding are zeroed so that the layout's margins alone set the
        // spacing.
        const SwapColors &c = swapColors();
        // Own sheet: an option card, its border and fill the choice's.
        setStyleSheet(u"QPushButton { min-height: 0px; padding: 0px; border: %1px solid %2; border-radius: 8px;"
                      " background: %3; }"_s
                          .arg(chosen ? u"1.5"_s : u"1"_s, (chosen ? c.sideHighlightBorder : c.optionBorder).name(),
                               (chosen ? c.sideHighlightFill : QColor(Qt::white)).name()));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
        line->setSpacing(DesignTokens::kSpaceS);
        line->addWidget(new SwapRadio(chosen, this));
        line->addWidget(new SwapDutyLine(giveVaries ? q.myDate : q.theirDate, giveVaries ? q.myShift : q.theirShift,
                                         std::nullopt, 14, false, this),
                        1);
        // There may be no tag for these findings, and then the duty line keeps the full width.
        if (Pill *tag = swapRuleTag(q.findings, true, this))
            line->addWidget(tag);
        // The labels lie on top of the button and would otherwise get the mouse events meant for
        // it. This has to come after the last child is added, as findChildren() sees only those
        // that exist.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The chosen option comes with an empty function, so clicking it does nothing.
        if (onTap)
            connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Wizard

SwapWizard::SwapWizard(ProviderScope &scope, PlanKey key, QDate myDate, std::optional<qint64> targetUserId,
                       QDate theirDate, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_key(key), m_close(close)
{
    setObjectName(u"swap-wizard"_s);
    // Comes before the widgets because the connections and the first rebuild() use it. As a child
    // of the wizard it goes with it, which is why later callbacks hold it through a QPointer.
    m_state = new SwapWizardState(scope, key, myDate, targetUserId, theirDate, close, this);

    // Two pages: the loading view, and the frame with heading, scrolled step and footer. rebuild()
    // switches between them.
    m_pages = new QStackedLayout(this);
    m_loading = new LoadingView(QString(), SkeletonVariant::Form, std::nullopt, this);
    m_loading->setObjectName(u"swap-wizard-loading"_s);
    m_pages->addWidget(m_loading);

    m_frame = new QWidget(this);
    auto *column = wizardColumn(m_frame, DesignTokens::kSpaceM);
    auto *heading = new PanelHeading(u"Diensttausch · "_s + formatYearMonth(key.month), u"Tausch anfragen"_s,
                                     [close] { close(); }, m_frame);
    column->addWidget(heading);
    m_scroll = new WizardScrollArea(m_frame);
    m_scroll->setObjectName(u"swap-wizard-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The step follows the viewport's width. With the horizontal bar switched off, long texts have
    // to wrap instead of running out sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    column->addWidget(divider(Qt::Horizontal, {}, m_frame));
    m_footer = new QWidget(m_frame);
    m_footer->setObjectName(u"swap-wizard-footer"_s);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(DesignTokens::kSpaceS);
    footer->addStretch(1);
    m_cancel = new QPushButton(u"Abbrechen"_s, m_footer);
    m_cancel->setObjectName(u"swap-wizard-cancel"_s);
    m_cancel->setFlat(true);
    // Cancelling hands close to discardThen() as the action to follow, instead of calling it
    // directly.
    connect(m_cancel, &QPushButton::clicked, this, [this, close] { ModalOverlay::discardThen(this, close); });
    footer->addWidget(m_cancel);
    column->addWidget(m_footer);
    m_pages->addWidget(m_frame);

    // The hidden home of the two inputs between steps. What lies in here is not shown and is not
    // retired together with a step, so text, cursor and undo history survive a rebuild.
    m_park = new QWidget(this);
    m_park->hide();
    m_search = new QLineEdit(m_park);
    m_search->setObjectName(u"swap-search"_s);
    m_search->setPlaceholderText(u"Kollegen suchen"_s);
    m_search->setClearButtonEnabled(true);
    // Named: the icon is a button to assistive technology.
    // The icon is a button to assistive technology: it needs a name.
    QAction *searchMark = m_search->addAction(tintedIcon(Icon::Search, DesignTokens::of().textSecondary()), QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Suchen"));
    // The state is the context object, so the connection ends with it. Typing reaches the state
    // here, and rebuild() writes back only a text that differs, which keeps field and state from
    // triggering each other endlessly.
    connect(m_search, &QLineEdit::textChanged, m_state, [this](const QString &text) { m_state->setSearchText(text); });
    m_message = new LimitedTextEdit(500, 2, 4, m_park);
    m_message->setObjectName(u"swap-message"_s);
    connect(m_message, &QPlainTextEdit::textChanged, m_state, [this] { m_state->setMessageText(m_message->text()); });

    connect(m_state, &SwapWizardState::changed, this, [this] { rebuild(); });
    // Taken before the watches start, so that onPlan() can tell the arrival of a plan from an
    // update to one that was already there.
    m_hadPlan = bool(m_state->plan());
    watchProvider(this, scope, planControllerProvider(key), [this](const AsyncValue<MonthPlanPtr> &) { onPlan(); },
                  false);
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    rebuild();
    // After the first frame, and only while the sheet is still there (a plan
    // that arrived in between has asked already).
    const QPointer<SwapWizardState> state(m_state);
    // Deferred to the event loop, so the sheet can show first. A sequence still at 0 means that no
    // request for options has started, which keeps this and onPlan() from both asking.
    QTimer::singleShot(0, this, [state] {
        if (state && state->fields().optionsRequestSeq == 0)
            state->loadOptions();
    });
}

// Loads the options only on the change from no plan to a plan. A later update of the plan rebuilds
// the view without a new request, and a plan that disappears and returns counts as arriving again.
void SwapWizard::onPlan()
{
    const bool hasPlan = bool(m_state->plan());
    const bool arrived = hasPlan && !m_hadPlan;
    m_hadPlan = hasPlan;
    rebuild();
    if (arrived)
        m_state->loadOptions();
}

// The step is derived from the state on each call, so going back needs no code of its own:
// clearing the option leads to Option, clearing the colleague to Colleague. The order counts, as
// the plan must exist before its status is read, and a closed month outranks choices already made.
SwapWizard::Step SwapWizard::currentStep() const
{
    const MonthPlanPtr plan = m_state->plan();
    if (!plan || !m_state->myUserId())
        return Step::Loading;
    if (plan->status() == PlanStatus::Closed)
        return Step::Closed;
    const auto &f = m_state->fields();
    if (!f.colleagueId)
        return Step::Colleague;
    if (!f.option)
        return Step::Option;
    return Step::Ready;
}

void SwapWizard::primaryButton(const QString &label, std::optional<Icon> icon, std::function<void()> onPressed)
{
    // The button is kept while its label stays the same, so it does not lose focus on a rebuild.
    // The icon is not compared, so one label must go with one icon, as "Anfrage senden" does in
    // both places.
    if (m_primary && m_primary->label() != label) {
        retireContent(m_primary);
        m_primary = nullptr;
    }
    if (!m_primary) {
        m_primary = new BusyButton(label, icon, m_footer);
        m_primary->setObjectName(u"swap-wizard-primary"_s);
        m_footer->layout()->addWidget(m_primary);
    }
    // Set on each call, so that a kept button does not hold on to the action of an earlier state.
    m_primary->setAction(std::move(onPressed));
}

// Runs after each change of the state. The order matters: note the focus, park the inputs, build
// the step, which may fetch them back, exchange the content, then restore focus and scroll
// position.
void SwapWizard::rebuild()
{
    const Step step = currentStep();
    // Returns before the frame is touched, so the old step and the inputs stay where they are
    // behind the loading view.
    if (step == Step::Loading) {
        m_pages->setCurrentWidget(m_loading);
        m_shownStep = step;
        return;
    }
    const auto &f = m_state->fields();
    // Read before the inputs are hidden, because a hidden widget loses the focus.
    QWidget *focused = QApplication::focusWidget();
    const bool searchFocused = focused == m_search;
    const bool messageFocused = focused == m_message;
    // Both inputs must leave the old step before it is retired below; as its children they would
    // go with it.
    m_search->hide();
    m_search->setParent(m_park);
    m_message->hide();
    m_message->setParent(m_park);

    QWidget *content = nullptr;
    switch (step) {
    case Step::Closed:
        content = closedNotice();
        primaryButton(u"Anfrage senden"_s, Icon::ArrowForward);
        break;
    case Step::Colleague:
        content = colleagueStep();
        primaryButton(u"Kollegen wählen"_s);
        break;
    case Step::Option:
        content = optionStep();
        // Just the member's own day is fixed in the first case, so what is missing is a day;
        // otherwise a duty has to be picked. Like the colleague step, this one passes no action,
        // because the choice is made in the list.
        primaryButton(f.myDate.isValid() && !f.theirDate.isValid() ? u"Tag wählen"_s : u"Dienst wählen"_s);
        break;
    case Step::Ready: {
        content = readyStep();
        // Sending needs a finished preview. One that is still held while a newer one loads does
        // not count, so the member cannot send on the strength of outdated findings.
        const bool ready = !f.sending && f.preview && !f.previewLoading;
        primaryButton(u"Anfrage senden"_s, Icon::ArrowForward, ready ? std::function<void()>([this] { m_state->send(); }) : nullptr);
        break;
    }
    case Step::Loading:
        break;
    }
    // Each step that reaches this point has called primaryButton(), so the button exists. Leaving
    // the ready step also ends the busy look.
    m_primary->setBusy(step == Step::Ready && f.sending);
    m_cancel->setEnabled(!f.sending);
    // Locked while sending, so the text on show stays the one the request was started with.
    m_message->setEnabled(!f.sending);
    // Written only when it differs, because setting a text puts the cursor back, which would
    // disturb typing: each key press comes through here.
    if (m_message->text() != f.messageText)
        m_message->setText(f.messageText);
    if (m_search->text() != f.searchText)
        m_search->setText(f.searchText);

    // Has to be read before the old step is taken out, as the bar's range then shrinks and the
    // value with it.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    const bool sameStep = step == m_shownStep;
    // setWidget() alone would delete the old step at once, perhaps while the click of one of its
    // own buttons is still being handled. Taking it out first leaves its end to retireContent().
    retireContent(m_scroll->takeWidget());
    // Room for the scroll bar beside the cards.
    content->layout()->setContentsMargins(0, 0, DesignTokens::kScrollBarThickness + DesignTokens::kSpaceXs, 0);
    m_scroll->setWidget(content);
    // The scroll area fills what it is given with the window colour; the sheet's own shows through.
    content->setAutoFillBackground(false);
    m_pages->setCurrentWidget(m_frame);
    m_shownStep = step;
    // Asks whether the new step has fetched the input back. A parked one lies under a hidden
    // parent, does not pass, and gets no focus.
    if (searchFocused && m_search->isVisibleTo(this))
        m_search->setFocus();
    if (messageFocused && m_message->isVisibleTo(this))
        m_message->setFocus();
    // The position is kept within one step only; a new step starts at the top. The value is set
    // from the event loop because the bar gets its new range with the layout, and a value set now
    // could be cut to the old one.
    if (sameStep && scrolled > 0) {
        const QPointer<QScrollArea> scroll(m_scroll);
        QTimer::singleShot(0, m_scroll, [scroll, scrolled] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    // Reports that the size hint has changed with the content, so that the dialog can follow the
    // height of the new step.
    m_scroll->updateGeometry();
}

QWidget *SwapWizard::closedNotice()
{
    auto *content = new QWidget;
    auto *column = wizardColumn(content, DesignTokens::kSpaceM);
    QWidget *box = new Notice(Icon::Lock, DesignTokens::of().textSecondary(),
                          u"Der Monat ist abgeschlossen – Tausche sind nicht mehr möglich."_s, content);
    box->setObjectName(u"swap-closed-notice"_s);
    column->addWidget(box);
    // Keeps the notice at the top when the scroll area is taller than the step; the other steps
    // end in the same way.
    column->addStretch(1);
    return content;
}

// Null means that the options are there, and callers rely on it when they read them. The error
// comes first and so hides options still held from before. Options that are merely being reloaded
// are no case for this method: the callers dim them instead.
QWidget *SwapWizard::optionsFallback(QWidget *parent)
{
    const auto &f = m_state->fields();
    if (f.optionsError) {
        return new OptionsError(f.optionsError, [state = QPointer<SwapWizardState>(m_state)] {
            if (state)
                state->loadOptions();
        }, parent);
    }
    if (!f.options) {
        auto *rows = new SkeletonRows(3, true, 0, parent);
        rows->setObjectName(u"swap-options-loading"_s);
        return rows;
    }
    return nullptr;
}

QWidget *SwapWizard::colleagueStep()
{
    const DesignTokens &tokens = DesignTokens::of();
    const auto &f = m_state->fields();
    const MonthPlanPtr plan = m_state->plan();
    auto *content = new QWidget;
    auto *column = wizardColumn(content, DesignTokens::kSpaceM);

    // Shown only when the wizard was opened for one of the member's own duties; it recalls what is
    // being given away.
    if (f.myDate.isValid()) {
        auto *box = new WizardBox(swapColors().sideFill, swapColors().sideBorder, content);
        box->setObjectName(u"swap-give-box"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                DesignTokens::kSpaceSM);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(DesignTokens::kSpaceXs);
        texts->addWidget(new SwapCapsLabel(u"Du gibst ab"_s, std::nullopt, std::nullopt, box));
        // The plan is read without a test because currentStep() stays at Loading without one.
        const auto mine = m_state->myUserId() ? planSwapShift(*plan, *m_state->myUserId(), f.myDate) : std::nullopt;
        texts->addWidget(new SwapDutyLine(f.myDate, mine, std::nullopt, 15, true, box));
        row->addLayout(texts, 1);
        row->addWidget(iconLabel(Icon::SwapHoriz, swapColors().exchangeIcon, 22, box));
        column->addWidget(box);
    }

    column->addWidget(wizardStepTitle(u"Mit wem tauschen?"_s, content));
    column->addWidget(wizardHint(u"Zuerst die Kollegen mit den meisten passenden Tagen."_s, content));
    // Fetches the field out of the park. Changing the parent hides a widget, hence the explicit
    // show().
    m_search->setParent(content);
    m_search->show();
    column->addWidget(m_search);

    // Stands below the search field, so typing can begin while the options are still loading.
    if (QWidget *fallback = optionsFallback(content)) {
        column->addWidget(fallback);
        column->addStretch(1);
        return content;
    }
    auto *lists = new QWidget(content);
    lists->setObjectName(u"swap-colleague-lists"_s);
    auto *listColumn = wizardColumn(lists, DesignTokens::kSpaceM);
    // A reload keeps the old lists on show at half strength, which avoids a jump to the skeleton
    // and back. The widget owns the effect.
    if (f.optionsLoading) {
        auto *fade = new QGraphicsOpacityEffect(lists);
        fade->setOpacity(0.5);
        lists->setGraphicsEffect(fade);
    }
    // The search ignores case and outer spaces and matches anywhere in the name: " An " becomes
    // "an" and finds both "Anna" and "Jan".
    const QString query = f.searchText.trimmed().toLower();
    QList<QWidget *> withOptions;
    QList<QWidget *> without;
    for (const SwapColleagueOptionsDto &entry : f.options->colleagues) {
        const qint64 id = entry.user.id;
        // A colleague without a known name gets an empty one. Such a row is listed until something
        // is typed, as an empty name contains no search text.
        const QString name = m_state->nameOf(id).value_or(QString());
        if (!query.isEmpty() && !name.toLower().contains(query))
            continue;
        // Splits the colleagues into two lists, each in the order received. The rows have no
        // parent yet, because ListCard adopts them.
        if (entry.options.isEmpty()) {
            auto *row = new SwapNoOptionRow(name, entry.reason.value_or(QString()));
            row->setObjectName(u"swap-no-option-%1"_s.arg(id));
            without.append(row);
            continue;
        }
        // The row keeps the id and not the entry, as the options may have been replaced by the
        // time it is clicked.
        auto *row = new SwapColleagueRow(name, m_state->qualification(id), entry.options,
                                         [state = QPointer<SwapWizardState>(m_state), id] {
                                             if (state)
                                                 state->chooseColleague(id);
                                         },
                                         f.myDate);
        row->setObjectName(u"swap-colleague-%1"_s.arg(id));
        withOptions.append(row);
    }
    if (!withOptions.isEmpty()) {
        listColumn->addWidget(new ListCard(withOptions, false, lists));
    } else {
        // The wording separates the two reasons for an empty list: no possible swap at all, or no
        // hit for the search.
        auto *none = wizardHint(query.isEmpty() ? u"Mit niemandem gibt es gerade einen passenden Tag."_s : u"Niemand gefunden."_s,
                          lists);
        none->setObjectName(u"swap-colleagues-empty"_s);
        listColumn->addWidget(none);
    }
    if (!without.isEmpty()) {
        listColumn->addWidget(new SwapCapsLabel(u"Kein passender Tag"_s, std::nullopt, std::nullopt, lists));
        listColumn->addWidget(new ListCard(without, true, lists));
    }
    column->addWidget(lists);
    column->addStretch(1);
    (void)tokens;
    return content;
}

namespace {

// The step's title and hint for what the options show.
std::pair<QString, QString> optionStepTitles(SwapOptionView view, const QString &shortName)
{
    // Each view has its own question and hint, and %1 takes the colleague's short name.
    switch (view) {
    case SwapOptionView::Both:
        return {u"Welcher Tausch passt?"_s,
                u"Du gibst einen Dienst ab und übernimmst dafür einen von %1."_s.arg(shortName)};
    case SwapOptionView::Give:
        return {u"Welchen Dienst gibst du ab?"_s, u"Deine Dienste, an denen %1 frei ist."_s.arg(shortName)};
    case SwapOptionView::Take:
        return {u"Welchen Dienst übernimmst du?"_s, u"Tage, an denen %1 Dienst hat und du frei bist."_s.arg(shortName)};
    }
    // Reached only with a value outside the enumerators, and then gives two empty texts.
    return {};
}

// The findings are optional: an option for which none were delivered does not count as clean, only
// one whose list is present and empty.
bool isCleanOption(const SwapOptionDto &o)
{
    return o.findings && o.findings->isEmpty();
}

} // namespace

QWidget *SwapWizard::optionStep()
{
    const MonthPlanPtr plan = m_state->plan();
    const QString name = m_state->colleagueName();
    const QString s = shortNameOf(name);
    auto *content = new QWidget;
    auto *column = wizardColumn(content, DesignTokens::kSpaceM);

    // The chosen colleague, with the fixed day above it; "Ändern" unless the colleague is fixed.
    std::function<void()> change;
    // Clearing the colleague makes currentStep() return Colleague, so this is the way back. With a
    // fixed colleague the function stays empty and the card shows no button.
    if (!m_state->colleagueFixed()) {
        change = [state = QPointer<SwapWizardState>(m_state)] {
            if (state)
                state->chooseColleague(std::nullopt);
        };
    }
    column->addWidget(new ChosenColleagueCard(*m_state, *plan, std::move(change), content));

    const auto [title, subtitle] = optionStepTitles(m_state->optionView(), s);
    column->addWidget(wizardStepTitle(title, content));
    column->addWidget(wizardHint(subtitle, content));

    if (QWidget *fallback = optionsFallback(content)) {
        column->addWidget(fallback);
        column->addStretch(1);
        return content;
    }
    const QList<SwapOptionDto> options = m_state->colleagueOptions();
    // The lists and the note both get the unfiltered options, so the note does not change when the
    // filter does.
    column->addWidget(optionLists(options, name, content));
    column->addWidget(optionRulesNote(options, content));
    column->addStretch(1);
    return content;
}

// The options, dimmed while they load: a notice when there are none, else the filter chips and the cards.
QWidget *SwapWizard::optionLists(const QList<SwapOptionDto> &options, const QString &name, QWidget *parent)
{
    const QString s = shortNameOf(name);
    auto *lists = new QWidget(parent);
    lists->setObjectName(u"swap-option-lists"_s);
    auto *listColumn = wizardColumn(lists, DesignTokens::kSpaceS);
    if (m_state->fields().optionsLoading) {
        auto *fade = new QGraphicsOpacityEffect(lists);
        fade->setOpacity(0.5);
        lists->setGraphicsEffect(fade);
    }
    if (options.isEmpty()) {
        QString text = u"Mit %1 gibt es gerade keinen passenden Tag."_s.arg(s);
        // The reason is appended as a sentence of its own with a full stop added, so it is
        // expected to come without one.
        const auto entry = m_state->colleagueEntry();
        if (entry && entry->reason)
            text += u" "_s + *entry->reason + u"."_s;
        QWidget *box = new Notice(Icon::CalendarMonth, DesignTokens::of().textSecondary(), text, lists);
        box->setObjectName(u"swap-no-options"_s);
        listColumn->addWidget(box);
        return lists;
    }
    addOptionFilters(listColumn, options, lists);
    addOptionCards(listColumn, options, name, lists);
    return lists;
}

// "Alle n" and "Ohne Auffälligkeiten m".
void SwapWizard::addOptionFilters(QVBoxLayout *listColumn, const QList<SwapOptionDto> &options, QWidget *lists)
{
    const auto &f = m_state->fields();
    // Both numbers are counted over the unfiltered options and stay the same whichever chip is
    // active. Five options, two of them without findings, give "Alle 5" and "Ohne Auffälligkeiten
    // 2".
    const int n = int(options.size());
    const int m = int(std::count_if(options.begin(), options.end(), isCleanOption));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(DesignTokens::kSpaceS);
    auto *all = new ChoiceChip(u"Alle %1"_s.arg(n), lists);
    all->setObjectName(u"swap-filter-all"_s);
    // The marks come from the state and not from the click: a click tells the state, and the
    // rebuild that follows creates both chips anew.
    all->setChecked(!f.onlyClean);
    auto *clean = new ChoiceChip(u"Ohne Auffälligkeiten %1"_s.arg(m), lists);
    clean->setObjectName(u"swap-filter-clean"_s);
    clean->setChecked(f.onlyClean);
    const QPointer<SwapWizardState> state(m_state);
    connect(all, &QAbstractButton::clicked, m_state, [state] {
        if (state)
            state->setOnlyClean(false);
    });
    connect(clean, &QAbstractButton::clicked, m_state, [state] {
        if (state)
            state->setOnlyClean(true);
    });
    chips->addWidget(all);
    chips->addWidget(clean);
    chips->addStretch(1);
    listColumn->addLayout(chips);
}

// The shown options' cards: those of two days first, then (under "Am selben Tag") those of one.
void SwapWizard::addOptionCards(QVBoxLayout *listColumn, const QList<SwapOptionDto> &options, const QString &name,
                                QWidget *lists)
{
    const auto &f = m_state->fields();
    const QPointer<SwapWizardState> state(m_state);
    QList<SwapOptionDto> shown;
    for (const SwapOptionDto &o : options) {
        if (!f.onlyClean || isCleanOption(o))
            shown.append(o);
    }
    const auto addCard = [&](const SwapOptionDto &o) {
        // The option is captured by value, since the list it comes from ends with this method and
        // the click comes later.
        auto *optionCard = new SwapOptionCard(o, m_state->optionView(), name, [state, o] {
            if (state)
                state->choose(o);
        }, lists);
        optionCard->setObjectName(wizardOptionKey(u"swap-option-"_s, o));
        listColumn->addWidget(optionCard);
    };
    // Counted so that the caption below appears only when it separates two groups. With same-day
    // options alone the cards start without it.
    int differentDays = 0;
    for (const SwapOptionDto &o : shown) {
        if (!o.sameDay) {
            addCard(o);
            ++differentDays;
        }
    }
    const bool anySameDay = std::any_of(shown.begin(), shown.end(), [](const SwapOptionDto &o) { return o.sameDay; });
    if (anySameDay && differentDays > 0) {
        auto *caps = new SwapCapsLabel(u"Am selben Tag"_s, std::nullopt, std::nullopt, lists);
        caps->setObjectName(u"swap-same-day-caption"_s);
        listColumn->addWidget(caps);
    }
    for (const SwapOptionDto &o : shown) {
        if (o.sameDay)
            addCard(o);
    }
    // Can happen only with the filter on, because optionLists() does not come this far with an
    // empty list.
    if (shown.isEmpty()) {
        auto *none = wizardHint(u"Kein Tag ohne Auffälligkeiten."_s, lists);
        none->setObjectName(u"swap-no-clean-option"_s);
        listColumn->addWidget(none);
    }
}

// The rules note, which names who is free on the own day when an option lies on another day.
QWidget *SwapWizard::optionRulesNote(const QList<SwapOptionDto> &options, QWidget *parent)
{
    const auto &f = m_state->fields();
    const MonthPlanPtr plan = m_state->plan();
    const QString s = shortNameOf(m_state->colleagueName());
    // A same-day option trades two duties of one day and says nothing about the colleague being
    // free then. The sentence is therefore left out if there are only such options, or if no own
    // day is fixed.
    const bool freeOtherDay = f.myDate.isValid()
        && std::any_of(options.begin(), options.end(), [](const SwapOptionDto &o) { return !o.sameDay; });
    const QString rules = u"Auffälligkeiten sperren nicht, die Stationsleitung sieht sie."_s;
    QString note = rules;
    if (freeOtherDay) {
        // If the plan has no shift for the member on that day, the note falls back to the general
        // word "Dienst".
        const auto mine = m_state->myUserId() ? planSwapShift(*plan, *m_state->myUserId(), f.myDate) : std::nullopt;
        note = u"Am %1 ist %2 frei – %3 kann deinen %4 übernehmen. "_s.arg(
                   formatWeekdayDayMonth(f.myDate), s, m_state->colleagueIsFemale() ? u"sie"_s : u"er"_s,
                   mine ? mine->label() : u"Dienst"_s)
            + rules;
    }
    QWidget *rulesNote = new Notice(Icon::Info, swapColors().exchangeIcon, note, parent);
    rulesNote->setObjectName(u"swap-rules-note"_s);
    return rulesNote;
}

QWidget *SwapWizard::readyStep()
{
    const DesignTokens &tokens = DesignTokens::of();
    const auto &f = m_state->fields();
    // Set here, as currentStep() returns Ready only with an option. It refers into the state, so
    // it serves for building the widgets and must not be captured for later clicks.
    const SwapOptionDto &o = *f.option;
    const QString s = shortNameOf(m_state->colleagueName());
    auto *content = new QWidget;
    auto *column = wizardColumn(content, DesignTokens::kSpaceM);

    auto *sides = new QHBoxLayout;
    sides->setSpacing(DesignTokens::kSpaceS);
    auto *give = new SwapSideCard(u"Du gibst ab"_s, o.myDate, o.myShift, u"übernimmt "_s + s, false, content);
    give->setObjectName(u"swap-side-give"_s);
    auto *get = new SwapSideCard(u"Du bekommst"_s, o.theirDate, o.theirShift, u"von "_s + s, true, content);
    get->setObjectName(u"swap-side-get"_s);
    sides->addWidget(give, 1);
    sides->addWidget(iconLabel(Icon::SwapHoriz, swapColors().exchangeIcon, 22, content));
    sides->addWidget(get, 1);
    column->addLayout(sides);
    // The dates are compared directly, and the hint explains why both cards show the same day.
    if (o.myDate == o.theirDate)
        column->addWidget(wizardHint(u"Tausch am selben Tag – ihr tauscht nur die Dienste dieses Tages."_s, content));

    column->addWidget(previewResult(content));
    addOtherDays(column, content);

    // The message.
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::RichText);
    // The name is escaped because this label, unlike the others, renders markup. Both arguments go
    // into one arg() call, so a "%2" inside a name is not taken for a placeholder.
    label->setText(u"%1 <span style=\"color:%2\">(optional)</span>"_s.arg(
        (u"Nachricht an "_s + s).toHtmlEscaped(), tokens.textSecondary().name()));
    label->setObjectName(u"swap-message-label"_s);
    column->addWidget(label);
    // Fetches the editor from the park with the text typed so far; show() is needed because the
    // change of parent has hidden it.
    m_message->setParent(content);
    m_message->show();
    column->addWidget(m_message);
    label->setBuddy(m_message);
    // The label's markup only colours "(optional)": the field's name is the plain words.
    m_message->setAccessibleName(u"Nachricht an "_s + s + u" (optional)"_s);

    // Until a preview has arrived the approval is assumed, so the hint announces one step too many
    // rather than one too few.
    const bool needsApproval = !f.preview || f.preview->requiresApproval;
    const QString approval = needsApproval
        ? u"%1 bekommt die Anfrage sofort. Nach %2 Zusage gibt die Stationsleitung frei."_s.arg(
              s, m_state->colleagueIsFemale() ? u"ihrer"_s : u"seiner"_s)
        : u"%1 bekommt die Anfrage sofort."_s.arg(s);
    auto *approvalHint = wizardHint(approval, content);
    approvalHint->setObjectName(u"swap-approval-hint"_s);
    column->addWidget(approvalHint);
    column->addStretch(1);
    return content;
}

// The preview's answer: its error, a loading row, its findings or "Keine Auffälligkeiten".
QWidget *SwapWizard::previewResult(QWidget *parent)
{
    // The first match wins: an error, then a missing preview, then findings. A preview that is
    // held during a reload stays on show, while rebuild() keeps the send button without an action.
    const auto &f = m_state->fields();
    const QString s = shortNameOf(m_state->colleagueName());
    if (f.previewError) {
        auto *box = new NoticeBox(describeError(f.previewError, swapErrorTexts), NoticeTone::Warning, QString(), std::nullopt, parent);
        box->setObjectName(u"swap-preview-error"_s);
        return box;
    }
    if (!f.preview) {
        auto *row = new SkeletonRows(1, false, 0, parent);
        row->setObjectName(u"swap-preview-loading"_s);
        return row;
    }
    if (!f.preview->previewFindings.isEmpty()) {
        // The member appears as "Du" and the colleague by short name. The colleague's id can be
        // read without a test, as an option is only considered once a colleague is chosen.
        QHash<qint64, QString> names;
        if (m_state->myUserId())
            names.insert(*m_state->myUserId(), u"Du"_s);
        names.insert(*f.colleagueId, s);
        auto *findings = new SwapFindings(f.preview->previewFindings, names, parent);
        findings->setObjectName(u"swap-preview-findings"_s);
        return findings;
    }
    auto *box = new NoticeBox(u"Keine Auffälligkeiten"_s, NoticeTone::Success, QString(), Icon::Check, parent);
    box->setObjectName(u"swap-preview-clean"_s);
    return box;
}

// "Anderer Tag?": the chosen option and up to two others to switch to, and the way back to all of them.
void SwapWizard::addOtherDays(QVBoxLayout *column, QWidget *content)
{
    const DesignTokens &tokens = DesignTokens::of();
    const auto &f = m_state->fields();
    const SwapOptionDto &o = *f.option;
    const QList<SwapOptionDto> options = m_state->colleagueOptions();
    // With a single option there is nothing to switch to, and the whole section is left out.
    if (options.size() >= 2) {
        auto *heading = new QHBoxLayout;
        heading->addWidget(wizardLabel(u"Anderer Tag?"_s, TextRole::TitleSmall, tokens.textPrimary(), content, QFont::DemiBold));
        heading->addStretch(1);
        // With neither day fixed the options differ in both days, so they are called
        // "Möglichkeiten"; with one day fixed they differ in the other and are called "Tage".
        const bool anyDay = !f.myDate.isValid() && !f.theirDate.isValid();
        auto *allButton = new QPushButton(
            anyDay ? u"Alle %1 Möglichkeiten"_s.arg(options.size()) : u"Alle %1 passenden Tage"_s.arg(options.size()), content);
        allButton->setObjectName(u"swap-all-options"_s);
        allButton->setFlat(true);
        // Clearing the option makes currentStep() return Option, which shows the full list again.
        connect(allButton, &QPushButton::clicked, m_state, [state = QPointer<SwapWizardState>(m_state)] {
            if (state)
                state->choose(std::nullopt);
        });
        heading->addWidget(allButton);
        column->addLayout(heading);

        // The chosen option comes first, followed by the first two others in list order: from A,
        // B, C, D with C chosen the row is C, A, B. Leaving out the chosen one in the loop keeps
        // it from appearing twice.
        QList<SwapOptionDto> quick{o};
        for (const SwapOptionDto &q : options) {
            if (quick.size() >= 3)
                break;
            if (!SwapWizardState::sameOption(q, o))
                quick.append(q);
        }
        auto *quickColumn = new QVBoxLayout;
        quickColumn->setSpacing(DesignTokens::kSpaceXsS);
        for (const SwapOptionDto &q : quick) {
            const bool chosen = SwapWizardState::sameOption(q, o);
            // Stays empty for the chosen option, which QuickOption then leaves without a click
            // handler. The others capture their option by value, as the list is gone by the time
            // of the click.
            std::function<void()> onTap;
            if (!chosen) {
                onTap = [state = QPointer<SwapWizardState>(m_state), q] {
                    if (state)
                        state->choose(q);
                };
            }
            quickColumn->addWidget(new QuickOption(q, chosen, f.theirDate.isValid(), std::move(onTap), content));
        }
        column->addLayout(quickColumn);
    }
}

// ---------------------------------------------------------------------------

QCoro::Task<void> openSwapWizard(QWidget *context, ProviderScope &scope, PlanKey key, QDate myDate,
                                 std::optional<qint64> targetUserId, QDate theirDate)
{
    // Without a widget to open the sheet from, the task ends at once and nothing is shown.
    if (!context)
        co_return;
    // The scope is captured as a pointer and has to outlive the sheet; the other values are copied
    // into the builder, so they do not depend on the caller's variables.
    ProviderScope *scopePtr = &scope;
    SheetBuilder builder = [scopePtr, key, myDate, targetUserId, theirDate](ModalOverlay *,
                                                                             std::function<void()> close) -> QWidget * {
        return new SwapWizard(*scopePtr, key, myDate, targetUserId, theirDate, std::move(close));
    };
    // The sheet itself must not scroll, because the wizard has a scroll area for the step alone
    // and heading and footer are to stay in view.
    co_await awaitAdaptiveSheet(context, std::move(builder), {.maxWidth = 620, .scrollable = false});
}
