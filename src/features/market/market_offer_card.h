#pragma once

// One offer of the market list with every action on it: the header that
// everybody sees, then the lead's applicants and decisions (the offer's
// canManage) or the member's own application. Controls follow the offer's
// flags; the server decides. Every write but withdrawing one's own
// application asks first; while a write runs every control of the card is
// disabled. Server texts are shown as plain text.
//
//   auto *card = new MarketOfferCard(scope, offer, offer.id == focusedId, list);
//   card->setOffer(updated, false);   // the list updates a card in place

#include "core/models/market_models.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class ModalOverlay;
class ProviderScope;
class QVBoxLayout;
class Pill;

class MarketOfferCard;

// The card's one flag and its write frame.
class MarketOfferCardState final {
public:
    explicit MarketOfferCardState(MarketOfferCard &card) : m_card(&card) {}

    [[nodiscard]] bool busy() const { return m_busy; }
    // Busy from the write's start to its end; the success text or the German
    // failure shows only while the card is still there.
    [[nodiscard]] QCoro::Task<void> run(QCoro::Task<MarketOfferDto> action, QString successText);

private:
    QPointer<MarketOfferCard> m_card;
    bool m_busy = false;
};

class MarketOfferCard final : public QFrame {
    Q_OBJECT
public:
    MarketOfferCard(ProviderScope &scope, MarketOfferDto offer, bool highlighted = false, QWidget *parent = nullptr);
    ~MarketOfferCard() override;

    [[nodiscard]] const MarketOfferDto &offer() const { return m_offer; }
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] bool isBusy() const { return m_state.busy(); }
    void setOffer(MarketOfferDto offer, bool highlighted);

    // The four actions, each on the offer the card shows.
    void apply();
    void withdraw();
    void cancelOffer();
    void assign(const MarketApplicantDto &applicant);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class MarketOfferCardState;
    void rebuild();
    void toggleDetails(qint64 userId);

    ProviderScope &m_scope;
    MarketOfferDto m_offer;
    bool m_highlighted;
    MarketOfferCardState m_state;
    QSet<qint64> m_expanded;  // applicants whose details show; kept across rebuilds
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};

class OfferHeader final : public QWidget {
    Q_OBJECT
public:
    explicit OfferHeader(const MarketOfferDto &offer, QWidget *parent = nullptr);

    // The status pill of the offer, or nullptr when its state has none.
    [[nodiscard]] static Pill *statusPill(const MarketOfferDto &offer, QWidget *parent = nullptr);
};

// The shift type's chip, or the own time's.
[[nodiscard]] QWidget *marketShiftChip(const MarketShiftDto &shift, QWidget *parent);

class MemberSection final : public QWidget {
    Q_OBJECT
public:
    MemberSection(const MarketOfferDto &offer, bool busy, std::function<void()> onApply,
                  std::function<void()> onWithdraw, QWidget *parent = nullptr);
};

class LeadSection final : public QWidget {
    Q_OBJECT
public:
    LeadSection(const MarketOfferDto &offer, bool busy, const QSet<qint64> &expanded,
                std::function<void(const MarketApplicantDto &)> onAssign, std::function<void()> onCancel,
                std::function<void(qint64 userId)> onToggleDetails, QWidget *parent = nullptr);
};

class MarketApplicantTile final : public QFrame {
    Q_OBJECT
public:
    MarketApplicantTile(const MarketOfferDto &offer, const MarketApplicantDto &applicant, bool busy, bool expanded,
                        std::function<void()> onAssign, std::function<void()> onToggleDetails,
                        QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return m_expanded; }

    // The display name up to its first blank.
    [[nodiscard]] static QString firstName(const QString &displayName);

private:
    bool m_expanded;
};

// The server's check in a box tinted by its result.
class MarketCheckLine final : public QFrame {
    Q_OBJECT
public:
    MarketCheckLine(const MarketCheckDto &check, bool listFindings, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarketCheckResult m_result;
};

// "Dienst vergeben?", with the check's warnings.
class AssignDialog final : public QWidget {
    Q_OBJECT
public:
    AssignDialog(const MarketOfferDto &offer, const MarketApplicantDto &applicant, QWidget *parent = nullptr);

    // Opens it over context's window; onResult gets true only for the confirm
    // button, and nothing once context is gone.
    static ModalOverlay *open(QWidget *context, const MarketOfferDto &offer, const MarketApplicantDto &applicant,
                              std::function<void(bool)> onResult);

signals:
    void answered(bool confirmed);
};
