#pragma once

// The menu of a staffing footer cell's gap button: the day's gaps, what the
// market can do for the shown one and the pool duty as the other way out.
// On wide windows a popup placed at the button, else an adaptive sheet.

#include "core/models/validation_models.h"
#include "core/widgets/icons.h"
#include "core/widgets/content_button.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class ModalOverlay;
class ProviderScope;
class QLabel;
class QVBoxLayout;

inline constexpr int kGapPopupWidth = 360;

// Where the popup stands in the window: centred on the anchor and kept 16 px
// inside the edges; above an anchor lower than 300 px, else below it.
[[nodiscard]] QRect gapPopupRect(const QRect &anchor, const QSize &window, int height);

// Shows the menu for the gaps (the clicked one first). anchor is the gap
// button in window coordinates, empty when it has not been laid out.
ModalOverlay *openStaffingGapMenu(QWidget *context, ProviderScope &scope, const QRect &anchor, const QDate &date,
                                  const QList<StaffingStatusDto> &gaps, PlanKey key);

// A white tile: icon (progress while busy), title and muted subtitle; the
// whole tile is the button. Without a tap action it is disabled.
class GapActionTile final : public ContentButton {
    Q_OBJECT
public:
    GapActionTile(Icon icon, const QColor &accent, const QString &title, const QString &subtitle,
                  std::function<void()> onTap, bool busy, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// Keyed "gap-menu".
class StaffingGapMenu final : public QWidget {
    Q_OBJECT
public:
    StaffingGapMenu(ProviderScope &scope, PlanKey key, QDate date, QList<StaffingStatusDto> gaps, QPointer<QWidget> origin,
                    std::function<void()> onClose, bool popup, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }

private:
    void rebuild();
    [[nodiscard]] QWidget *gapHeader(const StaffingStatusDto &gap, const MonthPlanDto *plan, int inset);
    [[nodiscard]] QWidget *gapChips(const QList<StaffingStatusDto> &gaps, QWidget *parent);
    void market();
    void pool();
    void close();
    [[nodiscard]] QList<StaffingStatusDto> currentGaps() const;

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    QDate m_date;
    QList<StaffingStatusDto> m_given;
    QPointer<QWidget> m_origin;
    std::function<void()> m_onClose;
    bool m_popup;
    int m_selected = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};
