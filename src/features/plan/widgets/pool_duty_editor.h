#pragma once

// The duty of a pool person (someone from outside the station) on one day:
// pick a saved pool person or create one, give a pool shift type or own
// times ("Zeit frei"), save or remove. One request each through the plan's
// controller; the editor closes on success and confirms in a short message,
// and stays open with every input on failure.

#include "core/models/plan_models.h"
#include "core/widgets/shift_chips.h"
#include "features/roster/plan_keys.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class CustomTimeSection;
class ModalOverlay;
class ProviderScope;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

// Active day and night types with both times, in the plan's order.
[[nodiscard]] QList<ShiftTypeDto> poolShiftTypes(const MonthPlanDto &plan);

// "DGKP · 3 Dienste · zuletzt 02.03." / "PFA · noch nie hier".
[[nodiscard]] QString poolPersonLine(const PoolPersonDto &person);

// The hint under own times that parse and differ, else none:
// "8:00 h · zählt als Nachtdienst – für F/S/N-Vorgaben bitte F, S oder N wählen".
[[nodiscard]] std::optional<QString> freeHint(const QString &start, const QString &end,
                                              const QList<ShiftTypeDto> &poolTypes);

// The initials of a pool person in a pale lilac circle.
class PoolAvatar final : public QWidget {
    Q_OBJECT
public:
    explicit PoolAvatar(const QString &name, int size = 28, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    int m_size;
};

// A choice of the kind of duty; selectable, at least 36 px high on wide
// windows and 44 px otherwise.
class KindChip final : public QAbstractButton {
    Q_OBJECT
public:
    KindChip(bool marked, const std::optional<ShiftChipData> &chip, const QString &text, std::function<void()> onTap,
             QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    std::optional<ShiftChipData> m_chip;
};

// One saved pool person in the search list.
class PersonOption final : public QAbstractButton {
    Q_OBJECT
public:
    PersonOption(const QString &name, const QString &detail, std::function<void()> onTap, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

struct PickedPoolPerson {
    qint64 id = 0;
    std::optional<QString> detail;
    QString displayName;
    Qualification qualification = Qualification::Unknown;
};

// The chosen person with "Ändern" (keyed "pool-picked").
class PickedPerson final : public QFrame {
    Q_OBJECT
public:
    PickedPerson(const PickedPoolPerson &person, std::function<void()> onChange, bool busy, QWidget *parent = nullptr);
};

// Keyed "pool-editor".
class PoolDutyEditor final : public QWidget {
    Q_OBJECT
public:
    PoolDutyEditor(ProviderScope &scope, PlanKey key, QDate date, std::optional<qint64> poolPersonId,
                   std::optional<PoolDutyDto> existing, std::optional<StaffingStatusDto> preset,
                   std::function<void()> onClose, QWidget *parent = nullptr);

    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::optional<PickedPoolPerson> &picked() const { return m_picked; }
    [[nodiscard]] std::optional<qint64> selectedType() const { return m_selectedType; }
    [[nodiscard]] bool ownTime() const { return m_ownTime; }

    void save();
    void remove();

private:
    void fill();
    void pick(const PoolPersonDto &person);
    void startCreate();
    void unpick();
    void chooseType(qint64 typeId);
    void chooseFree();
    void clearErrors(const QStringList &names);
    void rebuild();
    [[nodiscard]] QWidget *kindChips(const MonthPlanDto &plan, const QList<ShiftTypeDto> &types, QWidget *body);
    void addActions(QHBoxLayout *row);
    [[nodiscard]] QWidget *searchPanel(QWidget *parent);
    [[nodiscard]] QWidget *createForm(QWidget *parent);
    [[nodiscard]] QString shortDay() const;

    ProviderScope &m_scope;
    PlanKey m_key;
    QDate m_date;
    std::optional<qint64> m_poolPersonId;
    std::optional<StaffingStatusDto> m_preset;
    std::function<void()> m_onClose;

    std::optional<PoolDutyDto> m_existing;
    std::optional<PickedPoolPerson> m_picked;
    bool m_creating = false;
    Qualification m_qualification = Qualification::Dgkp;
    std::optional<qint64> m_selectedType;
    bool m_ownTime = false;
    bool m_busy = false;
    QHash<QString, QString> m_fieldErrors;
    std::optional<QString> m_error;

    QLineEdit *m_search;
    QLineEdit *m_first;
    QLineEdit *m_last;
    CustomTimeSection *m_times;
    QWidget *m_fieldPark;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

struct PoolDutyEditorOptions {
    std::optional<PoolDutyDto> existing;
    std::optional<qint64> poolPersonId;
    std::optional<StaffingStatusDto> preset;
};

// In an adaptive panel of at most 600 px that does not scroll itself.
ModalOverlay *openPoolDutyEditor(QWidget *screen, ProviderScope &scope, PlanKey key, QDate date,
                                 PoolDutyEditorOptions options = {});
