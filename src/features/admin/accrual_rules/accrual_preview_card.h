#pragma once

// What the accrual rule being edited would credit: the server's summary, its
// worked examples, the month's total on the station with the first people,
// and its warnings. A pure view of the editor's three values.
//
//   auto *card = new AccrualPreviewCard(parent);
//   card->setPreview(preview, /*loading=*/true, u"Vorschau nach vollständiger Eingabe – …"_s);

#include "core/models/accrual_models.h"

#include <QFrame>
#include <QString>

#include <optional>

class BusyRing;
class QVBoxLayout;

class AccrualPreviewCard final : public QFrame {
    Q_OBJECT
public:
    explicit AccrualPreviewCard(QWidget *parent = nullptr);

    // A message says why the preview is missing or outdated; both may show.
    void setPreview(const std::optional<AccrualPreviewDto> &preview, bool loading, const std::optional<QString> &message);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body = nullptr;
    BusyRing *m_ring = nullptr;
};

// "Im März 2026 auf der Station: 3 Personen, gesamt +6:00 h"; none without totals.
[[nodiscard]] std::optional<QString> accrualPreviewTotalLine(const AccrualPreviewDto &preview);
// The first four people with their credits, then "+ N weitere".
[[nodiscard]] QString accrualPreviewPeopleLine(const QList<AccrualPreviewPersonDto> &people);
