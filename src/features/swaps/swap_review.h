#pragma once

// The page body on which a station lead (anybody who is no party of the
// swap) looks at one swap request and, where the server allows it, approves
// or rejects it: the request, its steps, the rule check of an open request
// and the decision. Wide with a 340 px side column, compact with an action
// bar at the bottom. A reloaded record updates it in place (setSwap); a
// running decision goes on.

#include "core/models/swap_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ProviderScope;
class QVBoxLayout;

enum class StepTone { Done, Waiting, Upcoming, Failed };

struct SwapReviewStep {
    StepTone tone = StepTone::Upcoming;
    QString title;
    QString detail;
};
// The steps a swap has gone through and the ones ahead, by its status.
[[nodiscard]] QList<SwapReviewStep> swapReviewSteps(const SwapRequestDto &swap);

class SwapReview final : public QWidget {
    Q_OBJECT
public:
    // header (may be null) stands above the content and is kept through updates.
    SwapReview(ProviderScope &scope, SwapRequestDto swap, bool compact, QWidget *header, QWidget *parent = nullptr);

    void setSwap(const SwapRequestDto &swap);
    void setCompact(bool compact);
    [[nodiscard]] const SwapRequestDto &swap() const { return m_swap; }
    [[nodiscard]] bool compact() const { return m_compact; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The decisions behind the two buttons.
    void approve();
    void reject();

private:
    void rebuild();
    void setBusy(bool busy);
    [[nodiscard]] QWidget *decisionButtons(QWidget *parent, bool bar);

    friend struct SwapReviewRun;

    ProviderScope &m_scope;
    SwapRequestDto m_swap;
    bool m_compact;
    QPointer<QWidget> m_header;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    bool m_busy = false;
    bool m_running = false;
};
