#pragma once

// The station view of the log: four key figures, the row of filters (person,
// kind, after release) and the table of the month's changes grouped by day.
//
//   auto *kpis = new LogKpis(changes.stats, this);
//   auto *filters = new LogStationFilters({.setPerson = …, .setKind = …, .setAfterReleaseOnly = …}, this);
//   filters->setState(changes.changes, filter);          // updates in place
//   auto *table = new LogStationTable([this](const PlanChange &c) { open(c); }, this);
//   table->setChanges(filterLogChanges(changes.changes, filter));  // resets the model
//
// A month can hold thousands of changes: the table is one list view over a
// model whose rows a delegate paints; a filter change resets the model and
// builds no widgets.

#include "core/models/plan_change_models.h"
#include "features/activity/log_providers.h"
#include "features/activity/widgets/log_widgets.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class ChoiceChip;
class ElidedTextLabel;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

// "Abgelehnt", the account label of time off, else the kind's label.
[[nodiscard]] QString logKindShort(const PlanChange &change);

// --- Key figures

class LogKpis final : public QWidget {
    Q_OBJECT
public:
    explicit LogKpis(const PlanChangeStats &stats, QWidget *parent = nullptr);

    // The value colour of each figure: amber after a release, green or red hours.
    [[nodiscard]] static QColor afterReleaseColor(qint64 count);
    [[nodiscard]] static QColor hoursColor(qint64 deltaMinutes);
};

// --- Filters

struct LogStationFilterActions {
    std::function<void(std::optional<qint64>)> setPerson;
    std::function<void(std::optional<LogKindFilter>)> setKind;
    std::function<void(bool)> setAfterReleaseOnly;
};

class LogStationFilters final : public QWidget {
    Q_OBJECT
public:
    explicit LogStationFilters(LogStationFilterActions actions, QWidget *parent = nullptr);

    // The month's changes (unfiltered) and the current filter.
    void setState(const QList<PlanChange> &changes, const LogStationFilter &filter);

    // "Mitarbeiter: Alle (42)" or "Mitarbeiter: Anna Berger".
    [[nodiscard]] static QString personFace(const QList<std::pair<ActivityPerson, int>> &people, int total,
                                            std::optional<qint64> selected);

    [[nodiscard]] QPushButton *personButton() const { return m_person; }
    [[nodiscard]] bool personHighlighted() const { return m_personHighlighted; }
    // The chip of "Alle" (none) or a kind; null when hidden.
    [[nodiscard]] ChoiceChip *chip(std::optional<LogKindFilter> kind) const;
    [[nodiscard]] QCheckBox *afterReleaseBox() const { return m_afterRelease; }
    // The person menu as it would open now; the caller owns it.
    [[nodiscard]] QMenu *buildPersonMenu(QWidget *parent) const;

private:
    void openPersonMenu();
    void stylePerson(bool highlighted);

    LogStationFilterActions m_actions;
    QPushButton *m_person;
    ElidedTextLabel *m_personText;
    QList<ChoiceChip *> m_chips; // "Alle" first, then the kinds in their order
    QCheckBox *m_afterRelease;
    QList<std::pair<ActivityPerson, int>> m_people;
    int m_total = 0;
    std::optional<qint64> m_selectedPerson;
    bool m_personHighlighted = false;
    bool m_updating = false;
};

// --- Table

// The column widths shared by the header and every row.
struct LogTableColumns {
    static constexpr qreal kMinimumWidth = 900;
    static constexpr qreal kPadding = 16;
    static constexpr qreal kGap = 16;
    static constexpr qreal kPerson = 200;
    static constexpr qreal kKind = 150;
    static constexpr qreal kHours = 80;
    static constexpr qreal kActor = 180;

    qreal person = 0, kind = 0, line = 0, hours = 0, actor = 0; // left edges
    qreal lineWidth = 0;

    [[nodiscard]] static LogTableColumns of(qreal width);
};

class LogStationTableModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1 };
    enum class RowKind { Day, Change };

    struct Row {
        RowKind kind = RowKind::Change;
        QDate day;
        int change = -1;         // index into changes()
        bool firstOfDay = false; // no divider above
    };

    explicit LogStationTableModel(QObject *parent = nullptr);

    void setChanges(QList<PlanChange> changes);
    [[nodiscard]] const QList<PlanChange> &changes() const { return m_changes; }
    [[nodiscard]] const Row &row(int index) const { return m_rows.at(index); }
    [[nodiscard]] const QList<LogLineItem> &lineItems(int change) const;

    // "MI 05.03."
    [[nodiscard]] static QString dayHeading(const QDate &day);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<PlanChange> m_changes;
    QList<Row> m_rows;
    mutable QHash<int, QList<LogLineItem>> m_lineItems;
};

class LogStationTableDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] static qreal dayHeight();
    [[nodiscard]] static qreal rowHeight(const LogStationTableModel &model, int change, qreal width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class LogStationTable final : public QWidget {
    Q_OBJECT
public:
    explicit LogStationTable(std::function<void(const PlanChange &)> onTap, QWidget *parent = nullptr);

    // The changes to show, filtered and ascending by day and time.
    void setChanges(QList<PlanChange> changes);

    [[nodiscard]] LogStationTableModel *model() const { return m_model; }
    [[nodiscard]] QListView *view() const { return m_view; }
    [[nodiscard]] QScrollArea *sideways() const { return m_sideways; }
    [[nodiscard]] QWidget *sheet() const { return m_sheet; }

private:
    std::function<void(const PlanChange &)> m_onTap;
    LogStationTableModel *m_model;
    QListView *m_view;
    QScrollArea *m_sideways;
    QWidget *m_sheet;
};
