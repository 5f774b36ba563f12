#pragma once

// The member's own view of one sick report, a page over the whole window:
// the period and its marked days, the certificate files, the message, and
// the actions the report still allows (call, extend, healthy, withdraw).
// The just-sent form greets after reporting and reminds to call.

#include "core/models/sick_models.h"
#include "core/models/station_contact_models.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DetailPage;
class ProviderScope;
class QVBoxLayout;
class SickAttachmentsSection;
struct SickDayDto;
struct StationContactDto;

// Opens the page for reportId; report, when handed in, shows until the fresh
// one is loaded. onClosed runs when the page is left.
void openSickReportDetail(QWidget *context, ProviderScope &scope, qint64 reportId,
                          const std::optional<SickReportDto> &report = std::nullopt,
                          std::function<void()> onClosed = {});

// The same page, in the just-sent form when justSent; the page, or null without context.
DetailPage *pushSickReportDetail(QWidget *context, ProviderScope &scope, qint64 reportId,
                                 std::optional<SickReportDto> report, bool justSent,
                                 std::function<void()> onClosed = {});

// One marked or skipped day with the duty that was planned on it.
class MarkedDayRow final : public QWidget {
    Q_OBJECT
public:
    // A day of a withdrawn report counts as planned again: no "krank" pill.
    explicit MarkedDayRow(const SickDayDto &day, bool withdrawn = false, QWidget *parent = nullptr);
};

class SickReportDetailScreen final : public QWidget {
    Q_OBJECT
public:
    SickReportDetailScreen(ProviderScope &scope, qint64 reportId, std::optional<SickReportDto> report, bool justSent,
                           QWidget *parent = nullptr);

    // The report shown: the provider's, else the one handed in.
    [[nodiscard]] const std::optional<SickReportDto> &shownReport() const { return m_report; }

private:
    void rebuild();
    [[nodiscard]] QWidget *buildBody();
    [[nodiscard]] QWidget *buildActions();
    [[nodiscard]] std::optional<StationContactDto> firstContact() const;

    ProviderScope *m_scope;
    qint64 m_reportId;
    std::optional<SickReportDto> m_report;
    bool m_justSent;
    bool m_loadFailed = false;
    std::exception_ptr m_error;
    std::optional<QList<StationContactsDto>> m_contacts;
    QDateTime m_now;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
    QPointer<SickAttachmentsSection> m_attachments;
    bool m_announced = false;
};
