#pragma once

// The save bar of an editor that keeps drafts and sends them only on
// "Speichern": a state text (quiet, emphasised or amber) that says whether
// unsaved changes exist, an optional "Verwerfen" and the busy "Speichern".
// The bar holds no state of its own: its owner words the text and decides
// what is enabled, then hands the whole state over after every change.
//
//   auto *bar = new AdminSaveBar({.bar = u"rules-save-bar"_s, .state = u"rules-save-state"_s,
//                                 .discard = u"rules-discard"_s, .save = u"rules-save"_s},
//                                [this] { save(); }, [this] { discard(); });
//   bar->setState({.text = u"2 ungespeicherte Änderungen"_s, .tone = AdminSaveBar::Tone::Emphasised,
//                  .canDiscard = true, .canSave = true, .saving = false});

#include <QString>
#include <QWidget>

#include <functional>

class BusyButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Object names of the bar's parts; an empty discard key: the bar has no "Verwerfen".
struct AdminSaveBarKeys {
    QString bar;
    QString state;
    QString discard;
    QString save;
};

class AdminSaveBar final : public QWidget {
    Q_OBJECT
public:
    enum class Tone {
        Quiet,       // nothing to save
        Emphasised,  // unsaved changes
        Amber,       // unsaved changes that need attention (a warning of the owner's)
    };

    struct State {
        QString text;
        Tone tone = Tone::Quiet;
        bool canDiscard = false;
        bool canSave = false;
        bool saving = false;  // "Speichern" shows its progress and takes no click

        bool operator==(const State &) const = default;
    };

    AdminSaveBar(AdminSaveBarKeys keys, std::function<void()> onSave, std::function<void()> onDiscard = {},
                 QWidget *parent = nullptr);

    void setState(const State &state);
    // A widget above the state text, in its column (a result figure).
    void addAboveState(QWidget *widget);
    [[nodiscard]] const State &state() const { return m_state; }

    [[nodiscard]] QLabel *stateLabel() const { return m_text; }
    [[nodiscard]] QPushButton *discardButton() const { return m_discard; }  // null without "Verwerfen"
    [[nodiscard]] BusyButton *saveButton() const { return m_save; }

private:
    void refresh();

    std::function<void()> m_onSave;
    State m_state;
    QLabel *m_text;
    QVBoxLayout *m_textColumn;
    QPushButton *m_discard = nullptr;
    BusyButton *m_save;
};
