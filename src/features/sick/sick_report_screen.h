#pragma once

// Reporting sick: for oneself, or by a lead for a member of the station. The
// first day and the expected end, the duties that will be marked, a message
// and, for oneself, up to five certificate files; then the report's page.
//
//   openSickReport(this, scope);                                  // oneself
//   openSickReport(this, scope, member, stationId);               // a member

#include "core/models/common_models.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "features/sick/sick_platform.h"
#include "features/sick/sick_preview.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class BusyButton;
class SegmentedChoice;
struct DatePickerOptions;
class LimitedTextEdit;
class ProviderScope;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// Pushes the screen over the whole window; it closes itself after a report.
void openSickReport(QWidget *context, ProviderScope &scope, std::optional<UserRef> person = std::nullopt,
                    std::optional<qint64> stationId = std::nullopt);

enum class SickStart { Today, Tomorrow, Date };
enum class SickUntil { Unknown, OneDay, ThreeDays, Date };

class SickReportScreen final : public QWidget {
    Q_OBJECT
public:
    // forUser and stationId together: a lead reports that member at that station.
    SickReportScreen(ProviderScope &scope, std::optional<UserRef> forUser, std::optional<qint64> stationId,
                     QWidget *parent = nullptr);
    ~SickReportScreen() override;

    [[nodiscard]] bool forOther() const { return m_forUser.has_value(); }
    // The first day, the last day (none: open) and the preview's key, for today as the clock says.
    [[nodiscard]] QDate from() const;
    [[nodiscard]] std::optional<QDate> to() const;
    [[nodiscard]] SickPreviewKey previewKey() const;
    [[nodiscard]] const QList<SickPickedFile> &files() const { return m_files; }
    [[nodiscard]] bool isSending() const { return m_sending; }
    // Busy look of the send button and the photo controls.
    void setSending(bool sending);

private:
    QWidget *buildSinceSection(QWidget *body);
    QWidget *buildAffectedSection(QWidget *body);
    QWidget *buildMessageBlock(QWidget *body, bool other);
    QWidget *buildPhotosBlock(QWidget *body);
    QFrame *buildSendBar();
    [[nodiscard]] QDate today() const;
    [[nodiscard]] QDate previewEnd() const;
    void chooseStart(SickStart start);
    void chooseUntil(SickUntil until);
    // Opens a choice's date picker; a picked day is taken in and shown, a cancel keeps the choice.
    using TakeDay = void (*)(SickReportScreen &screen, QDate day);
    void pickChoiceDay(DatePickerOptions options, TakeDay take);
    void refresh();
    void refreshChoices();
    void followPreview();
    void showPreview();
    void refreshPhotos();
    void pickPhoto(SickFileSource source);
    void send();

    ProviderScope *m_scope;
    std::optional<UserRef> m_forUser;
    std::optional<qint64> m_stationId;
    QDateTime m_now;

    SickStart m_start = SickStart::Today;
    SickUntil m_until = SickUntil::Unknown;
    std::optional<QDate> m_startDay;
    std::optional<QDate> m_endDay;
    QList<SickPickedFile> m_files;
    bool m_sending = false;
    bool m_picking = false;

    std::optional<SickPreviewKey> m_previewKey;
    FamilyWatch<FutureProviderFamily<QList<SickPreviewDay>, SickPreviewKey>> m_preview;
    AsyncValue<QList<SickPreviewDay>> m_previewValue = AsyncValue<QList<SickPreviewDay>>::loading();

    SegmentedChoice *m_segments = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_startText = nullptr;
    QLabel *m_untilHint = nullptr;
    QLabel *m_affectedHint = nullptr;
    QLabel *m_affectedCount = nullptr;
    QVBoxLayout *m_previewRows = nullptr;
    QPointer<QWidget> m_previewContent;
    LimitedTextEdit *m_message = nullptr;
    QVBoxLayout *m_photoRows = nullptr;
    QPointer<QWidget> m_photoContent;
    BusyButton *m_sendButton = nullptr;
};
