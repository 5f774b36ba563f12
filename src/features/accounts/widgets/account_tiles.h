#pragma once

// The display pieces of the time accounts: the icon of an account type, the
// chips in three tones and of a planned status, the consumption bar with its
// striped planned part, the overview card of one account, the attention card
// and the row of one booking. Every text, figure and decision comes from
// account_insights.h; these hold no state. The parts of a card carry keys as
// object names ("account-balance-URLAUB", "account-chip-expiry-URLAUB").
//
//   auto *card = new AccountOverviewCard({.balance = b, .today = today, .action = [=] { open(b); }});
//   AccountTypeIcon::paint(painter, cellRect.adjusted(4, 4, -4, -4), type);   // a table cell, no widget

#include "core/models/time_account_enums.h"
#include "core/widgets/icons.h"
#include "features/accounts/account_insights.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Pill;
class QPainter;
class QPushButton;
struct PillTone;

enum class AccountChipTone { Warning, Info, Neutral };

[[nodiscard]] PillTone accountChipTone(AccountChipTone tone);
// The icon of an account type by its code; the piggy bank for every code without one of its own.
[[nodiscard]] Icon accountIcon(const QString &code);
[[nodiscard]] Icon accountEntryIcon(AccountEntryKind kind);
[[nodiscard]] Icon accountAttentionIcon(AccountAttentionKind kind);
// The type's colour; the colour of the account's bars.
[[nodiscard]] QColor accountColor(const AccountTypeDto &type);

// The icon of an account type on a rounded square in the pale shade of the
// type's colour, the symbol at 55 % of the side in the dark shade.
class AccountTypeIcon final : public QWidget {
    Q_OBJECT
public:
    AccountTypeIcon(const AccountTypeDto &type, int size, QWidget *parent = nullptr);

    // The same look into box (square), for painted tables.
    static void paint(QPainter &painter, const QRectF &box, const AccountTypeDto &type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountTypeDto m_type;
};

// A fully rounded chip in one of the tones: solid, or white with a dashed outline.
[[nodiscard]] Pill *accountChip(const QString &label, AccountChipTone tone, bool dashed = false,
                                QWidget *parent = nullptr);
// "beantragt" dashed, "geplant" solid blue, "genehmigt" and "gutgeschrieben" green.
[[nodiscard]] Pill *plannedStatusChip(PlannedStatus status, QWidget *parent = nullptr);

// A track 8 px high: the used part in the colour, the planned part striped,
// the rest empty. Fractions outside 0 … 1 are clamped; planned is cut to what
// remains after used.
class AccountBar final : public QWidget {
    Q_OBJECT
public:
    // The parts' shares of 1000, rounded half away from zero; a part that is not there is 0.
    struct Parts {
        int used = 0;
        int planned = 0;
        int rest = 0;
        friend bool operator==(const Parts &, const Parts &) = default;
    };

    AccountBar(double used, double planned, const QColor &color, QWidget *parent = nullptr);

    [[nodiscard]] static Parts partsOf(double used, double planned);
    [[nodiscard]] Parts parts() const { return partsOf(m_used, m_planned); }
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_used;
    double m_planned;
    QColor m_color;
    // The stripes, drawn once per colour and height.
    QPixmap m_stripes;
    QColor m_stripesColor;
};

struct AccountOverviewCardOptions {
    AccountBalanceDto balance{};
    QDate today{};
    std::function<void()> action{};  // none: the card is no tap target
    std::optional<QuotaFigures> quota{};
    int openRequests = 0;
};

// One account: icon, name and rule text, the balance with its note and the
// planned consumption, the quota or cap bar, the projection and the chips.
// With an action the whole card is one button ("account-card-" and the code).
class AccountOverviewCard final : public QWidget {
    Q_OBJECT
public:
    explicit AccountOverviewCard(AccountOverviewCardOptions options, QWidget *parent = nullptr);

    [[nodiscard]] bool hasAction() const { return bool(m_action); }
    // Runs the action, as a tap does; nothing without one.
    void activate();
    // What assistive technology reads for the card.
    [[nodiscard]] QString spokenLabel() const { return m_spoken; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_capExceeded = false;
    QString m_spoken;
};

// An amber card: the kind's icon, the attention's title and hint, and a text
// button (the label with " →") that runs the action.
class AccountAttentionCard final : public QWidget {
    Q_OBJECT
public:
    AccountAttentionCard(const AccountAttention &attention, const QString &actionLabel, std::function<void()> action,
                         QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_button = nullptr;
};

// One booking: the kind's icon, the title, the comment, the date line and the signed minutes.
class AccountEntryTile final : public QWidget {
    Q_OBJECT
public:
    AccountEntryTile(const AccountEntryDto &entry, bool divider, QWidget *parent = nullptr);

    // The title line: the kind's label, or the rule's credit or reversal.
    [[nodiscard]] static QString titleOf(const AccountEntryDto &entry);
    [[nodiscard]] QColor iconColor() const { return m_iconColor; }

private:
    QColor m_iconColor;
};
