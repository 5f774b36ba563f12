#pragma once

// The station's writing-order wheel in the administration: the editor (the
// order of the members, the writing groups, the anchor month), the preview
// of who writes first in the coming twelve months, the group editor dialog
// and the dialog that asks from which month a new order applies.
//
//   auto *section = new RotationSection(scope, stationId);
//
// All edits stay in the section until "Speichern". The section takes the
// server's rotation over only while nothing is edited; it does not ask
// before it is left (its edits simply go).

#include "core/models/calendar_types.h"
#include "core/models/rotation_models.h"
#include "core/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AdminSaveBar;
class DraftSave;
class ModalOverlay;
class ProviderScope;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RotationPreview;
class SegmentedChoice;
class SplitBuilder;
template<typename T>
class AsyncValueView;

// Where a row's menu moves its member.
enum class RotationMoveTarget { Top, Up, Down, Bottom };

// "Gruppen bearbeiten": one group number per qualification; unchosen
// numbers vanish and the rest close up.
class RotationGroupEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    explicit RotationGroupEditor(const QualificationGroups &groups, QWidget *parent = nullptr);

    // Each of the five qualifications with its group number in groups.
    [[nodiscard]] static QMap<Qualification, int> choiceOf(const QualificationGroups &groups);
    // The highest number a segment offers for that many groups: 3 to 5.
    [[nodiscard]] static int highestOffered(qsizetype groupCount);

    [[nodiscard]] const QMap<Qualification, int> &choice() const { return m_choice; }
    [[nodiscard]] QualificationGroups result() const;

Q_SIGNALS:
    void applied(const QualificationGroups &groups);
    void cancelled();

private:
    void setChoice(QMap<Qualification, int> choice);
    void refresh();

    QMap<Qualification, int> m_choice;
    int m_highest;
    QList<std::pair<Qualification, SegmentedChoice *>> m_segments;
    QLabel *m_result;
};

ModalOverlay *openRotationGroupEditor(QWidget *context, const QualificationGroups &groups);
// The new groups, or none when dismissed.
[[nodiscard]] QCoro::Task<std::optional<QualificationGroups>> askRotationGroups(QWidget *context,
                                                                                QualificationGroups groups);

// "Ab wann gilt die neue Reihenfolge?": one option per month whose writing
// has begun, and the month after them (selected at first), which keeps them.
class RotationApplyFromDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    explicit RotationApplyFromDialog(QList<YearMonth> fixedMonths, QWidget *parent = nullptr);

    // The month chosen, none for the last option.
    [[nodiscard]] std::optional<YearMonth> from() const;

Q_SIGNALS:
    void confirmed();
    void cancelled();

private:
    void select(int option);

    QList<YearMonth> m_months;
    int m_selected;
    QList<QWidget *> m_options;
};

// What the dialog answered: none when dismissed, else the month to apply
// from (itself none for the last option).
using RotationApplyFrom = std::optional<std::optional<YearMonth>>;
ModalOverlay *openRotationApplyFrom(QWidget *context, const QList<YearMonth> &fixedMonths);
[[nodiscard]] QCoro::Task<RotationApplyFrom> askRotationApplyFrom(QWidget *context, QList<YearMonth> fixedMonths);

// Who writes first in the coming months: the server's preview of the saved
// wheel, or the months the section computed from unsaved edits; below, the
// whole order of the selected month as a list or a wheel.
class RotationPreview final : public QWidget {
    Q_OBJECT
public:
    struct GroupColumn {
        qint64 group = 0;
        QString name;
        bool operator==(const GroupColumn &) const = default;
    };

    RotationPreview(ProviderScope &scope, qint64 stationId, YearMonth first,
                    std::optional<QList<RotationMonthDto>> localMonths, QWidget *parent = nullptr);
    ~RotationPreview() override;

    // Local months while the section has unsaved changes, none for the saved preview.
    void showMonths(YearMonth first, std::optional<QList<RotationMonthDto>> localMonths);
    // The section's names of its groups by number; they replace the names the
    // months carry, so that the pane and the editor name a group alike.
    void setGroupNames(QMap<qint64, QString> names);

    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] bool wheelView() const { return m_wheel; }

    // Every group number of the months, ascending, named as in the latest month that has it.
    [[nodiscard]] static QList<GroupColumn> groupColumns(const QList<RotationMonthDto> &months);
    // "aktuell" (the first row, grouped) and "festgelegt – Schreibphase läuft", joined by " · ".
    [[nodiscard]] static QString marksOf(const RotationMonthDto &month, bool firstRow, bool grouped);

private:
    struct Watch;

    void follow();
    QWidget *build(const QList<RotationMonthDto> &months, QWidget *current);
    QWidget *content(const QList<RotationMonthDto> &months);
    // One month's row: its first writers (per group), its marks; a click selects it.
    QWidget *monthRow(const RotationMonthDto &month, int index, bool selected, bool grouped,
                      const QList<GroupColumn> &columns, QWidget *page);
    // The selected month's whole order as a list or a wheel, per group when it has groups.
    void addOrder(QVBoxLayout *column, const RotationMonthDto &month, bool grouped, QWidget *page);
    void select(int index);
    void setWheel(bool wheel);
    void redraw();

    ProviderScope &m_scope;
    qint64 m_stationId;
    YearMonth m_first;
    std::optional<QList<RotationMonthDto>> m_local;
    AsyncValue<QList<RotationMonthDto>> m_saved;
    QMap<qint64, QString> m_groupNames;
    qint64 m_viewerId = 0;
    int m_selected = 0;
    bool m_wheel = false;
    AsyncValueView<QList<RotationMonthDto>> *m_view;
    std::unique_ptr<Watch> m_watch;
};

class RotationSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEditorWidth = 440;

    RotationSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);
    ~RotationSection() override;

    [[nodiscard]] qint64 stationId() const { return m_stationId; }
    [[nodiscard]] const QList<RotationMemberDto> &members() const { return m_members; }
    [[nodiscard]] std::optional<YearMonth> anchor() const { return m_anchor; }
    [[nodiscard]] bool groupsEnabled() const { return m_groupsEnabled; }
    [[nodiscard]] const QList<RotationGroupDto> &groups() const { return m_groups; }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool isSaving() const;
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] bool isWide() const { return m_wide; }

    // The members of one group, in wheel order.
    [[nodiscard]] QList<RotationMemberDto> membersOf(qint64 group) const;
    // The order saved and previewed: with groups on, group after group, then
    // the members of no group.
    [[nodiscard]] QList<RotationMemberDto> wheel() const;

    // Moves one member inside the whole wheel (no group) or inside one group.
    void reorder(std::optional<qint64> group, int from, int to);
    void move(std::optional<qint64> group, int index, RotationMoveTarget target);
    void discard();
    void save();
    void editGroups();

private:
    void watched(const AsyncValue<RotationDto> &value);
    void takeOverIfNew();
    void sync(const RotationDto &rotation);
    void edit(const std::function<void()> &change);
    void redraw();
    [[nodiscard]] YearMonth currentMonth() const;
    [[nodiscard]] std::optional<QList<RotationMonthDto>> localMonths() const;
    [[nodiscard]] QMap<qint64, QString> groupNames() const;

    QWidget *body();
    QWidget *layoutFor(bool wide);
    QWidget *editorPane();
    void fillEditor();
    QWidget *groupsSwitch();
    QWidget *anchorLine();
    QWidget *rowList(const QList<RotationMemberDto> &members, std::optional<qint64> group);
    QWidget *groupBlock(const RotationGroupDto &group);

    static QCoro::Task<void> editGroupsFlow(QPointer<RotationSection> self);

    ProviderScope &m_scope;
    qint64 m_stationId;

    // What the provider holds and how often it delivered a rotation; the
    // stamp of the one last taken over.
    std::optional<RotationDto> m_latest;
    quint64 m_latestStamp = 0;
    quint64 m_takenStamp = 0;
    std::optional<RotationDto> m_taken;

    QList<RotationMemberDto> m_members;
    std::optional<YearMonth> m_anchor;
    bool m_groupsEnabled = true;
    QList<RotationGroupDto> m_groups;
    bool m_groupsEdited = false;
    bool m_dirty = false;
    DraftSave *m_save;
    std::optional<QString> m_error;
    bool m_wide = false;
    int m_narrowTab = 0;

    AsyncValueView<RotationDto> *m_view = nullptr;
    QPointer<QWidget> m_body;
    SplitBuilder *m_split = nullptr;
    AdminSaveBar *m_saveBar = nullptr;
    QPointer<QVBoxLayout> m_editorColumn;
    QPointer<QScrollArea> m_editorScroll;
    QPointer<RotationPreview> m_preview;
    QList<RotationMonthDto> m_serverMonths;
    struct PreviewWatch;
    std::unique_ptr<PreviewWatch> m_previewWatch;
};
