#pragma once

// The station's phone contacts that a member sees when reporting sick, and
// the switch that tells the leads of every sick report. The contacts are
// loaded once into editable entries; later data never replaces them. Each
// card is kept by its entry's own identity, so a move or a removal leaves
// the other cards and what is typed in them alone. While a save runs every
// control is disabled: the answer replaces the entries, and a keystroke made
// meanwhile would be lost.
//
//   auto *section = new StationContactsSection(scope, stationId);

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DraftSave;
class BusyButton;
class KeyedCardList;
class ProviderScope;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SwitchRow;
struct StationContactsDto;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

// One edited contact: the three texts as typed, under an identity that
// lives as long as the entry.
struct StationContactDraft {
    quint64 identity = 0;
    QString label;
    QString phone;
    QString availability;
    // A loaded contact's number as stored and as shown: while the shown text
    // stands, the stored value is sent back, never its display form.
    QString storedPhone;
    QString shownPhone;

    [[nodiscard]] bool isBlank() const;
    [[nodiscard]] bool isComplete() const;
    [[nodiscard]] QString phoneToSend() const;
};

// The card of one entry: collapsed (title and number) or open for editing.
class StationContactCard final : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int index)> toggle;
        std::function<void(int index)> remove;
        std::function<void(int index, int step)> move;
        std::function<void()> changed;
    };

    StationContactCard(std::shared_ptr<StationContactDraft> draft, Actions actions, QWidget *parent = nullptr);

    // Builds the content again only when open or closed changes.
    void setState(int index, int count, bool expanded, bool busy);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void buildCollapsed(QVBoxLayout *column);
    void buildExpanded(QVBoxLayout *column);
    void applyState();
    QLineEdit *addInput(QVBoxLayout *column, const QString &label, const QString &field, const QString &hint,
                        QString StationContactDraft::*text);

    std::shared_ptr<StationContactDraft> m_draft;
    Actions m_actions;
    int m_index = -1;
    int m_count = 0;
    bool m_expanded = false;
    bool m_busy = false;
    bool m_built = false;
    QWidget *m_content = nullptr;
    QPointer<QToolButton> m_edit, m_up, m_down;
    QPointer<QPushButton> m_delete;
    QPointer<QLabel> m_heading;
    QList<QPair<QPointer<QLineEdit>, QString>> m_inputs;  // with their field name
};

class StationContactsSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 10;

    StationContactsSection(ProviderScope &scope, qint64 stationId, QWidget *parent = nullptr);
    ~StationContactsSection() override;

private:
    QWidget *buildPage();
    void load(const StationContactsDto &data);
    void replaceEntries(const StationContactsDto &data);
    void add();
    void move(int index, int step);
    void remove(int index);
    void toggle(int index);
    void changed();
    void setNotify(bool on);
    void save();
    // Brings the cards, the add button, the switch and "Speichern" up to date.
    void refresh();

    ProviderScope &m_scope;
    qint64 m_stationId;
    std::optional<QList<std::shared_ptr<StationContactDraft>>> m_entries;
    bool m_notify = true;
    std::optional<int> m_expanded = 0;
    bool m_changed = false;
    quint64 m_nextIdentity = 1;

    DraftSave *m_saveStep;
    QPointer<KeyedCardList> m_cards;
    QPointer<QWidget> m_addFrame;
    QPointer<QPushButton> m_add;
    QPointer<SwitchRow> m_switch;
    QPointer<BusyButton> m_save;
};
