#pragma once

// The colleagues who could stand in on one day of a sick report, and the
// requests to them: the inline block under a duty (first three candidates),
// the whole list in a dialog or bottom sheet, and one candidate's row.
//
//   column->addWidget(new CoverSuggestionsBlock(scope, report, day, this));
//   showCoverSuggestions(this, scope, report, day);

#include "core/models/cover_models.h"
#include "core/models/sick_models.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

class CardActionTracker;
class KeyedCardList;
class ProviderScope;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The small capital heading of the lead's blocks ("KÖNNTE EINSPRINGEN", "VERLAUF").
[[nodiscard]] QLabel *sickCapsHeading(const QString &text, QWidget *parent = nullptr);

// The whole list: a dialog of at most 560 x 640 from 840 px on, else a bottom
// sheet at most 85 % high. onClosed runs when it is closed.
void showCoverSuggestions(QWidget *context, ProviderScope &scope, const SickReportDto &report, const SickDayDto &day,
                          std::function<void()> onClosed = {});

// One candidate: avatar, name, what the rule checks say, and "Anfragen" (or
// "angefragt"). Asking runs through the tracker of its list, by user id.
class CoverCandidateRow final : public QWidget {
    Q_OBJECT
public:
    CoverCandidateRow(ProviderScope &scope, CardActionTracker *tracker, SickReportDto report, SickDayDto day,
                      CoverCandidateDto candidate, QWidget *parent = nullptr);

    void setCandidate(const CoverCandidateDto &candidate);
    [[nodiscard]] bool isCleanMatch() const;
    [[nodiscard]] bool isBusy() const;

private:
    void rebuild();
    void applyBusy();
    void ask();

    QPointer<ProviderScope> m_scope;
    QPointer<CardActionTracker> m_tracker;
    SickReportDto m_report;
    SickDayDto m_day;
    CoverCandidateDto m_candidate;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QPointer<QPushButton> m_ask;
};

// Under a duty that needs cover: "KÖNNTE EINSPRINGEN", up to three
// candidates (or loading, failure, nobody), who is asked already, and the
// button to the whole list.
class CoverSuggestionsBlock final : public QWidget {
    Q_OBJECT
public:
    CoverSuggestionsBlock(ProviderScope &scope, SickReportDto report, SickDayDto day, QWidget *parent = nullptr);

private:
    void refresh();

    ProviderScope &m_scope;
    SickReportDto m_report;
    SickDayDto m_day;
    CardActionTracker *m_tracker;
    KeyedCardList *m_rows;
    QWidget *m_loading;
    QWidget *m_failed;
    QLabel *m_empty;
    QPushButton *m_open;
};
