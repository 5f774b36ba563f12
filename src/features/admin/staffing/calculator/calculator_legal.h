#pragma once

// The legal basis of the staffing calculator, folded to its header or
// unfolded with title, citation, facts, sections, the interpretation note
// and the addresses. The server's addresses are never opened: they are shown
// as selectable plain text and copied (should opening ever be wanted, it goes
// through ExternalLinks, which opens only http and https).
//
//   auto *legal = new CalculatorLegalCard;
//   legal->setLegal(state.legal, m_legalOpen, [this] { toggleLegal(); });

#include "core/models/staffing_calculator_models.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The short title, "WWPG-DVO" when the server sends none.
[[nodiscard]] QString legalShortTitle(const LegalBasisDto &legal);

// One address: grey label, the address selectable, and a copy button.
class CalculatorLegalLink final : public QWidget {
    Q_OBJECT
public:
    CalculatorLegalLink(const QString &label, const QString &address, const QString &id, QWidget *parent = nullptr);
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }

private:
    QString m_address;
    QToolButton *m_copy;
};

class CalculatorLegalCard final : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorLegalCard(QWidget *parent = nullptr);
    // toggle folds or unfolds; the owner keeps the flag and sets the card again.
    void setLegal(const LegalBasisDto &legal, bool open, std::function<void()> toggle);
    [[nodiscard]] bool isOpen() const { return m_open; }

private:
    [[nodiscard]] QWidget *buildHeader(const LegalBasisDto &legal, bool open, QWidget *parent);
    [[nodiscard]] QWidget *buildDetails(const LegalBasisDto &legal, QWidget *parent);

    QVBoxLayout *m_content;
    std::function<void()> m_toggle;
    bool m_open = false;
};
