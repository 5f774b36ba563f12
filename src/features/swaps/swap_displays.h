#pragma once

// The read-only pieces every swap screen is built from: the status pill, the
// chip of one swapped duty, the exchange of a swap card, the plan after the
// swap, quoted comments, the rule findings and the two person tiles. None of
// them talks to the server; names, comments and finding texts are shown as
// plain text.
//
//   column->addWidget(new SwapStatusPill(swap.status, std::nullopt, /*filled=*/true));
//   column->addWidget(new SwapExchange(swap.items, swap.requester.displayName, swap.target.displayName,
//                                      viewerIsRequester, viewerIsTarget, applied, awaiting, refused));

#include "core/models/common_models.h"
#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/widgets/shift_chips.h"
#include "features/swaps/swap_display_rules.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

class Pill;

// A fully rounded pill of the status's label (or the given one), cut with an
// ellipsis; read as "Status: …". Clear with a ring in the status's colour, or
// filled (bold): in the status's colour, awaiting approval on its pale fill.
[[nodiscard]] Pill *swapStatusPill(SwapStatus status, std::optional<QString> label = std::nullopt, bool filled = false,
                                   QWidget *parent = nullptr);

// One swapped duty: a dashed "leer" without a duty, the grey own-time chip
// ("swap-custom-time"), else the shift type's chip; the duty's description as tooltip.
class SwapShiftChip final : public QWidget {
    Q_OBJECT
public:
    SwapShiftChip(const std::optional<SwapShiftDto> &shift, ShiftChipSize size, QWidget *parent = nullptr);
};

// The body of a swap card. For one of the two parties two tiles ("Du gibst
// ab", "Du bekommst") with the marker of the state between them; for anyone
// else both parties stacked with the summary line between them.
class SwapExchange final : public QWidget {
    Q_OBJECT
public:
    SwapExchange(const QList<SwapItemDto> &items, const QString &requesterName, const QString &targetName,
                 bool viewerIsRequester, bool viewerIsTarget, bool applied, bool awaitingApproval, bool refused,
                 QWidget *parent = nullptr);
};

// The plan after the swap ("swap-after-table"): a row per person, a column
// per day, the duty each has then; changed cells highlighted.
class SwapAfterTable final : public QWidget {
    Q_OBJECT
public:
    SwapAfterTable(const QList<SwapItemDto> &items, const QString &requesterName, const QString &targetName,
                   QWidget *parent = nullptr);
};

// A grey block with an optional small label and the text in German quotes.
class SwapQuote final : public QWidget {
    Q_OBJECT
public:
    explicit SwapQuote(const QString &text, const std::optional<QString> &label = std::nullopt,
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The findings worst first as cards ("swap-finding-<rule>-<user>-<date>-<n>"),
// then the note that rules do not block.
class SwapFindings final : public QWidget {
    Q_OBJECT
public:
    SwapFindings(const QList<Finding> &findings, const QHash<qint64, QString> &names, QWidget *parent = nullptr);

    // The key of the card at position index of the sorted list.
    [[nodiscard]] static QString cardKey(const Finding &finding, int index);
};

// What one person gives and receives, with the hours the swap changes when
// deltaMinutes is given. Given entries are keyed keyPrefix-yyyy-MM-dd.
class SwapPersonTile final : public QWidget {
    Q_OBJECT
public:
    SwapPersonTile(const QString &name, const SwapGives &gives, const SwapGives &gets, const QString &keyPrefix,
                   std::optional<qint64> deltaMinutes = std::nullopt, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Two person tiles side by side with equal widths from breakpoint logical
// pixels of available width on, else stacked, an exchange icon between them.
class SwapPeople final : public QWidget {
    Q_OBJECT
public:
    SwapPeople(SwapPersonTile *first, SwapPersonTile *second, qreal breakpoint, QWidget *parent = nullptr);

    [[nodiscard]] bool sideBySide() const { return m_sideBySide; }

private:
    void decide();

    QBoxLayout *m_layout;
    QLabel *m_icon;
    qreal m_breakpoint;
    bool m_sideBySide = false;
    bool m_decided = false;
};
