#pragma once

// The station lead's sick reports: four key figures, the current and the
// done reports in two tabs, and the chosen report's lead view beside the
// list (from 760 px) or as a pushed page (narrower). A report that another
// screen put into sickReportFocusProvider opens after the frame that saw it,
// once; the focus is cleared before it opens. The last list stays shown
// while it reloads and after a failed reload.
//
//   auto *section = new SickReportsSection(scope, stationId);

#include "features/admin/widgets/admin_list.h"

#include "core/models/sick_models.h"
#include "core/state/async_value.h"

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MasterDetailRow;
class ProviderScope;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class RefreshAction;
class SplitBuilder;
struct StationMemberDto;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

// The four key figures of a station's reports on a day.
struct SickReportFigures {
    int sickToday = 0;      // current reports that began by today
    int openShifts = 0;     // understaffed duties of the current reports
    int unseen = 0;         // current reports nobody acknowledged
    int noCertificate = 0;  // current reports without a receipt and without a file

    friend bool operator==(const SickReportFigures &, const SickReportFigures &) = default;
};
[[nodiscard]] SickReportFigures sickReportFigures(const QList<SickReportDto> &reports, const QDate &today);

// "Dienst offen" for one, else the number and " Dienste offen".
[[nodiscard]] QString sickOpenShiftsText(qint64 count);

// One key figure: the count above its label, red (alert) or amber when above 0.
class SickFigure final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { Zero, Alert, Warning };

    SickFigure(const QString &label, bool alert, QWidget *parent = nullptr);
    void setCount(int count);
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] Tone tone() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_alert;
    int m_count = 0;
};

// The four figures in 4 columns from 640 px of available width, else in 2.
class SickFigureGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBreakpoint = 640;
    static constexpr int kGap = 10;

    SickFigureGrid(std::function<void()> onTap, QWidget *parent = nullptr);
    void setFigures(const SickReportFigures &figures);
    [[nodiscard]] int columns() const { return m_columns; }

private:
    void decide();

    QGridLayout *m_grid;
    QList<SickFigure *> m_figures;
    int m_columns = 0;
};

// "Aktuell n" and "Erledigt n" over a thin line.
class SickListTabs final : public QWidget {
    Q_OBJECT
public:
    SickListTabs(int current, int done, bool showsDone, std::function<void(bool done)> onTap,
                 QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One report of the list: name, period and open duties; a red dot while unseen.
class SickReportTile final : public AdminListTile {
    Q_OBJECT
public:
    SickReportTile(const SickReportDto &report, bool selected, bool chevron, std::function<void()> onTap,
                   QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] bool marked() const { return m_marked; }
    [[nodiscard]] qint64 reportId() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_id;
    bool m_marked;
};

class SickReportsSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 340;

    SickReportsSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);
    ~SickReportsSection() override;

    // Wide: the report becomes the selection; narrow: its page is pushed.
    void open(const SickReportDto &report, bool wide);
    // Asks which active member is sick and opens the report-sick screen for them.
    void reportFor();

    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] bool showsDone() const { return m_done; }
    [[nodiscard]] std::optional<qint64> effectiveSelection() const;
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }
    [[nodiscard]] SickFigureGrid *figures() const { return m_figures; }

private:
    enum class Body { None, Loading, List, Split };

    QWidget *build(bool wide);
    void take(const AsyncValue<QList<SickReportDto>> &value);
    void refresh();
    void fillList();
    void markSelection();
    void updateDetail();
    void selectTab(bool done);
    void showCurrent();
    void scheduleFocus();
    // False when the focus is no longer the one seen.
    bool actOnFocus(qint64 seen);
    [[nodiscard]] QList<SickReportDto> shownList() const;
    [[nodiscard]] std::optional<SickReportDto> reportById(qint64 id) const;
    static QCoro::Task<void> reportForTask(QPointer<SickReportsSection> self);

    ProviderScope &m_scope;
    qint64 m_stationId;
    AsyncValue<QList<SickReportDto>> m_state;
    std::optional<QList<SickReportDto>> m_reports;
    std::optional<qint64> m_selected;
    bool m_done = false;
    bool m_wide = false;
    bool m_focusPending = false;

    RefreshAction *m_refresh;
    SplitBuilder *m_split = nullptr;
    QPointer<SickFigureGrid> m_figures;
    QPointer<QVBoxLayout> m_bodySlot;
    QPointer<QWidget> m_body;
    Body m_bodyKind = Body::None;
    QPointer<QVBoxLayout> m_listColumn;
    QPointer<QScrollArea> m_listArea;
    QList<QPointer<SickReportTile>> m_tiles;
    QPointer<MasterDetailRow> m_row;
    bool m_detailShown = false;
    std::optional<qint64> m_detailFor;  // the selection the detail shows
};
