#pragma once

// The Forum ("/market"): the hub with a tile for swap requests and one for
// the market, the member's swaps, and the chosen station's market, where a
// lead offers duties and members apply. Which view shows is forumTabProvider;
// a pending marketFocusProvider id opens the market and highlights its card.
//
//   pages.set(RouteId::Market, [](const RoutePage &, ProviderScope &scope) { return new MarketScreen(scope); });

#include "core/models/market_models.h"
#include "core/widgets/icons.h"
#include "features/market/market_providers.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

template<typename T>
class AsyncValueView;
class KeyedCardList;
class Pill;
class ProviderScope;
class QLabel;
class RefreshAction;
class QVBoxLayout;
class ShellScaffold;

// One hub tile: an icon on a square in the accent colour, the title below
// and, above 0, a red badge with the count (key "forum-badge-" + title).
class ForumTile final : public QAbstractButton {
    Q_OBJECT
public:
    ForumTile(const QString &title, Icon icon, QColor accent, int count, QWidget *parent = nullptr);

    [[nodiscard]] int count() const { return m_count; }
    // "Marktplatz, 2 neu", or the title alone without news.
    [[nodiscard]] static QString accessibleLabel(const QString &title, int count);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Icon m_icon;
    QColor m_accent;
    int m_count;
    Pill *m_badge = nullptr;
};

// The two tiles: side by side from 840 px on in at most 760 × 280, else stacked.
class ForumHub final : public QWidget {
    Q_OBJECT
public:
    ForumHub(ProviderScope &scope, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    ProviderScope &m_scope;
    int m_swaps = 0;
    int m_market = 0;
    bool m_wide = false;
    bool m_built = false;
};

class MarketScreen final : public QWidget {
    Q_OBJECT
public:
    enum class View { NoStation, Hub, Swaps, Market };

    explicit MarketScreen(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] std::optional<qint64> highlightedOfferId() const { return m_highlighted; }
    [[nodiscard]] ShellScaffold *scaffold() const { return m_scaffold; }

    // Invalidates the list of key and waits for its new state; a failure stays with the list.
    QCoro::Task<void> reload(MarketOffersKey key);
    // The stable scroll key of an offer's card, made on first use.
    QString keyFor(qint64 offerId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void update();
    void updateHeader();
    void showList();
    // The offers as cards, built on the first data and updated in place after it.
    [[nodiscard]] QWidget *showOffers(const QList<MarketOfferDto> &offers, QWidget *current);
    void consumeFocus(const QList<MarketOfferDto> &offers, bool reloading);
    void openForm();
    [[nodiscard]] QWidget *buildMarketView();
    [[nodiscard]] QWidget *createButton(const QString &name);
    // The lead's filter "market-include-closed", selected while closed offers show.
    [[nodiscard]] QWidget *includeClosedChip(QWidget *parent);

    ProviderScope &m_scope;
    ShellScaffold *m_scaffold;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    View m_view = View::NoStation;
    std::optional<qint64> m_stationId;
    bool m_lead = false;
    MarketOffersKey m_key;
    bool m_built = false;
    bool m_wide = false;
    bool m_switchQueued = false;

    // The market view's parts.
    AsyncValueView<QList<MarketOfferDto>> *m_list = nullptr;
    // Inside the list's page, which goes while the offers load or failed.
    QPointer<QWidget> m_refreshError;
    QPointer<QWidget> m_empty;
    QPointer<KeyedCardList> m_cards;
    RefreshAction *m_refresh = nullptr; // a child of the market view
    std::optional<AsyncValue<QList<MarketOfferDto>>> m_offers;

    QHash<qint64, QString> m_keys;
    std::optional<qint64> m_highlighted;
};
