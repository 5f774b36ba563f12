/*
 * Shows the member's swap requests as one scrolling page that follows allMySwapsProvider. Each
 * value goes through an AsyncValueView, whose builder reuses the existing list and hands it the
 * new swaps. The list splits them into open and done and passes keyed entries to KeyedCardList.
 * The refresh action reloads the incoming and outgoing boxes one after the other. placeState()
 * switches the page between its normal and its error layout, and a resize recomputes the
 * alignment.
 */
#include "features/swaps/swaps_tab.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/state_views.h"
#include "features/swaps/swap_card.h"
#include "features/swaps/swap_parts.h"
#include "features/swaps/swap_providers.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumnMaxWidth = 760;
const QString kOpenHeading = u"open"_s;
const QString kDoneHeading = u"done"_s;

QString headingText(const QString &title, int count)
{
    // For example "Offen" with 3 swaps gives "Offen (3)".
    return title + u" ("_s + QString::number(count) + u")"_s;
}

QLabel *sectionHeading(const QString &key, const QString &text)
{
    QLabel *label = swapText(text, TextRole::TitleSmall, DesignTokens::of().textPrimary(), nullptr, true);
    label->setObjectName(u"swaps-section-"_s + key);
    label->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    return label;
}

// The white card around the empty state.
class EmptyCard final : public QWidget {
public:
    explicit EmptyCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"swaps-empty"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceXl);
        column->addWidget(new EmptyState(Icon::SwapHoriz, u"Keine Tauschanfragen"_s,
                                         u"Einen Tausch fragst du im Dienstplan bei deinem Dienst an."_s, std::nullopt, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DesignTokens::of(this).cardDecoration(std::nullopt, std::nullopt, 10).paint(painter, QRectF(rect()));
    }
};

// What the tab shows with data: the empty card or the sections.
class SwapsList final : public QWidget {
public:
    SwapsList(ProviderScope &scope, CardActionTracker *tracker, QWidget *parent)
        : QWidget(parent), m_scope(&scope), m_tracker(tracker), m_cards(new KeyedCardList(12, this)),
          m_empty(new EmptyCard(this))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_empty);
        column->addWidget(m_cards);
        // The stretch takes up spare height, so the cards stay at the top of a tall page.
        column->addStretch(1);
    }

    [[nodiscard]] KeyedCardList *cards() const { return m_cards; }

    void showSwaps(const QList<SwapRequestDto> &swaps)
    {
        QList<SwapRequestDto> open;
        QList<SwapRequestDto> done;
        // Appending in turn keeps the incoming order within each group: swaps 7 open, 5 done, 4
        // open become 7, 4 under "Offen" and 5 under "Erledigt".
        for (const SwapRequestDto &swap : swaps)
            (swapStatusIsOpen(swap.status) ? open : done).append(swap);
        m_empty->setVisible(swaps.isEmpty());
        QList<KeyedCardList::Entry> entries;
        appendSection(entries, kOpenHeading, u"Offen"_s, open);
        appendSection(entries, kDoneHeading, u"Erledigt"_s, done);
        // Entries are set even when there are no swaps, so cards of an earlier value do not linger
        // beside the empty card.
        m_cards->setEntries(entries);
    }

private:
    void appendSection(QList<KeyedCardList::Entry> &entries, const QString &key, const QString &title,
                       const QList<SwapRequestDto> &swaps)
    {
        // An empty group adds no heading either, so a count of 0 is never shown.
        if (swaps.isEmpty())
            return;
        const QString text = headingText(title, int(swaps.size()));
        // An entry is a key, a function that creates the widget and one that updates an existing
        // widget. The static_cast relies on the key always standing for the same widget type: the
        // heading keys are words and the card keys are numbers, so the two cannot meet.
        entries.append({key, [key, text] { return sectionHeading(key, text); },
                        [text](QWidget *heading) { static_cast<QLabel *>(heading)->setText(text); }});
        for (const SwapRequestDto &swap : swaps) {
            // The card can call open long after this loop, so the lambda holds a guarded pointer
            // and does nothing once the scope is gone.
            const QPointer<ProviderScope> scope = m_scope;
            const qint64 id = swap.id;
            const auto open = [scope, id] {
                if (scope)
                    scope->read(appRouterProvider)->push(AppRoutes::swapDetail(id));
            };
            const QPointer<CardActionTracker> tracker = m_tracker;
            // The id alone is the key, without the section, so a swap that moves from open to done
            // is still the same entry.
            entries.append({QString::number(id),
                            [this, swap, open, tracker]() -> QWidget * {
                                if (!m_scope)
                                    return nullptr;
                                return new SwapCard(*m_scope, swap, {.onOpen = open, .showStation = true, .detailed = false}, tracker);
                            },
                            [swap](QWidget *card) { static_cast<SwapCard *>(card)->setSwap(swap); }});
        }
    }

    QPointer<ProviderScope> m_scope;
    QPointer<CardActionTracker> m_tracker;
    KeyedCardList *m_cards;
    EmptyCard *m_empty;
};

// Reloads both boxes and waits for both.
QCoro::Task<void> reloadBoxes(QPointer<ProviderScope> scope)
{
    if (!scope)
        co_return;
    // The first failure is kept and thrown only after both boxes were tried, so a failing incoming
    // box does not stop the outgoing one from reloading. If both fail, the incoming box's error is
    // the one reported.
    std::exception_ptr failure;
    for (const SwapBox box : {SwapBox::Incoming, SwapBox::Outgoing}) {
        try {
            co_await refreshProvider(scope, &mySwapsProvider(box));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

SwapsTab::SwapsTab(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_tracker(new CardActionTracker(this))
{
    setObjectName(u"swaps-tab"_s);
    // The callbacks below may run after the scope has been destroyed, so they capture this guard
    // instead of the reference.
    const QPointer<ProviderScope> guard(&scope);
    // Pulling the list down becomes F5 and the refresh button.
    m_refresh = new RefreshAction(this, [guard]() -> QCoro::Task<void> { co_await reloadBoxes(guard); });
    m_refresh->button()->setObjectName(u"swaps-refresh"_s);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(DesignTokens::kSpaceS);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_refresh->button());
    columnLayout->addLayout(top);

    using View = AsyncValueView<QList<SwapRequestDto>>;
    auto *view = new View(
        [this](const QList<SwapRequestDto> &swaps, QWidget *current) -> QWidget * {
            // The cast gives null when the current widget is absent or not a list; only then is a
            // new one built. Reusing the list is what lets its cards be updated in place.
            auto *list = dynamic_cast<SwapsList *>(current);
            if (!list)
                list = new SwapsList(m_scope, m_tracker, nullptr);
            list->showSwaps(swaps);
            // cards() returns null until the first data has been shown, because the list is
            // created only here.
            m_cards = list->cards();
            return list;
        },
        [guard] {
            // A retry invalidates the whole provider family, which covers both boxes.
            if (guard)
                guard->invalidateFamily(mySwapsProvider);
        },
        column);
    view->setKeepDataOnError(true);
    // A failed load stands in the middle of the page like every error view;
    // its own button retries, so the refresh button steps aside.
    connect(view, &AsyncValueViewBase::stateShown, this, [this](AsyncValueViewBase::Shown shown) {
        placeState(shown == AsyncValueViewBase::Shown::Error);
    });
    watchProvider(view, scope, allMySwapsProvider,
                  [view](const AsyncValue<QList<SwapRequestDto>> &value) { view->setValue(value); });
    columnLayout->addWidget(view, 1);

    m_center = new SwapPageColumn(column, kColumnMaxWidth,
                                  QMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                           DesignTokens::kSpaceXl));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(verticalScrollArea(m_center, this));
    // Applies the state the view has already reached, since earlier calls of placeState() could
    // not lay out a column that did not exist yet.
    placeState(view->shown() == AsyncValueViewBase::Shown::Error);
}

void SwapsTab::placeState(bool failed)
{
    m_failed = failed;
    // The view can report a state while the constructor is still running. The flag is kept, and
    // the layout follows from the constructor's last call.
    if (!m_center)
        return;
    m_refresh->button()->setVisible(!failed);
    m_center->setFillsHeight(failed);
    // Start alignment needs a wide page with data; an error fills the height and is not moved to
    // the start.
    m_center->setAtStart(isWide(this) && !failed);
}

void SwapsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size can change only the result of isWide(), so the remembered m_failed is enough and
    // the button and height are left alone.
    m_center->setAtStart(isWide(this) && !m_failed);
}
