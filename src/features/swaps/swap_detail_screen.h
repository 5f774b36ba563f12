#pragma once

// The page of one swap request ("Tauschanfrage"): its parties see the
// detailed card with their answers, anybody else the review with the lead's
// decision. Both offer "Im Dienstplan zeigen". A reload updates what is
// shown in place, so a running answer keeps its busy mark and message.

#include <QWidget>

class ProviderScope;

class SwapDetailScreen final : public QWidget {
    Q_OBJECT
public:
    SwapDetailScreen(ProviderScope &scope, qint64 swapId, QWidget *parent = nullptr);

    [[nodiscard]] qint64 swapId() const { return m_swapId; }

private:
    ProviderScope &m_scope;
    qint64 m_swapId;
};
