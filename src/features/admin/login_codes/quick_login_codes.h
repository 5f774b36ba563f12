#pragma once

// Quick login codes: invitation codes for several new colleagues of a
// station at once. One row per person (names, qualification and weekly hours
// all optional), one validity for all; the rows can be filled by pasting
// lines, also cells copied from a spreadsheet, into one first-name field.
// The codes are made one after another; once every row became a code the
// view shows them (quick_codes_result.h). Closing forgets every code and
// its secret and makes the code lists reload. The values and their texts are
// in quick_code_values.cpp, the editor of one row in quick_code_row_editor.cpp.
//
//   showQuickLoginCodes(this, scope, orgId, stationId, station.name);
//
// A dialog of at most 820 × 780 on wide windows, a page over the whole
// window on narrow ones.

#include "core/models/common_enums.h"
#include "core/models/login_code_models.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class BusyButton;
class ChoiceChip;
class KeyedCardList;
class NoticeBox;
class ProviderScope;
class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QuickCodeRowEditor;
class QuickCodesResultView;
struct RotationDto;

// The value of one person.
struct QuickCodeDraft {
    // A new row's hours: 40 a week.
    static constexpr qint64 kDefaultWeeklyMinutes = 2400;

    QString firstName;
    QString lastName;
    std::optional<Qualification> qualification;
    std::optional<qint64> weeklyMinutes;

    // Empty names, no qualification, 40 hours.
    [[nodiscard]] static QuickCodeDraft defaultValue();
    // The same four values, no gender.
    [[nodiscard]] LoginCodePrefill prefill() const;

    friend bool operator==(const QuickCodeDraft &, const QuickCodeDraft &) = default;
};

// The most weekly hours a row may ask for: 80.
inline constexpr qint64 kQuickCodeMaxWeeklyMinutes = 4800;

// Minutes of a typed hours text ("38,5", "38:30"); none when empty, unreadable or negative.
[[nodiscard]] std::optional<qint64> parseQuickCodeHours(const QString &text);
// "" for none, "40" for whole hours, else "38:30".
[[nodiscard]] QString quickCodeHoursText(std::optional<qint64> minutes);
// Whether a row's hours text may be sent: empty, or at most 80 hours.
[[nodiscard]] bool quickCodeHoursValid(const QString &text);
// A qualification by its wire value or label in any case, or by the start
// of a word for trainees and others ("Schülerin", "sonst.").
[[nodiscard]] std::optional<Qualification> parseQuickCodeQualification(const QString &text);
// One person per non-blank line: TAB-separated cells (first name, last name,
// qualification, hours) or words (the last one is the last name).
[[nodiscard]] QList<QuickCodeDraft> parseQuickCodePaste(const QString &text);
// "3 Personen · 2 DGKP, 1 PFA / PA": by writing group when the station's
// rotation (null while it is not loaded) has at least two groups enabled,
// else by qualification.
[[nodiscard]] QString quickCodeSummary(const QList<std::optional<Qualification>> &qualifications,
                                       const RotationDto *rotation);

// A created code with the value of its person.
struct QuickCodeCreated {
    LoginCodeCreatedDto created;
    QuickCodeDraft draft;
};

class QuickLoginCodesView final : public QWidget {
    Q_OBJECT
public:
    struct Input {
        qint64 organizationId = 0;
        qint64 stationId = 0;
        QString stationName;  // empty when none
        bool page = false;    // the full-screen page of narrow windows, else the dialog
    };
    // The validities offered, in days.
    static constexpr int kValidities[] = {7, 14, 30};

    QuickLoginCodesView(ProviderScope &scope, Input input, QWidget *parent = nullptr);
    ~QuickLoginCodesView() override;

    // Forgets every code and row, makes the code lists reload and asks to be
    // closed. Every way of closing comes here.
    void close();
    // Forgets every code and row without asking (the frame goes by itself).
    void forget();

    // The first row's first name takes the keyboard.
    void focusFirstRow();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool showsResult() const { return m_result != nullptr; }
    [[nodiscard]] int validityDays() const { return m_validDays; }
    // The rows' ids in their order.
    [[nodiscard]] QList<int> rowIds() const;
    // Every code still held, in the form and in the result.
    [[nodiscard]] int heldCodes() const;
    [[nodiscard]] bool isClosed() const { return m_closed; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    // The dialog or page should go.
    void closeRequested();

private:
    struct Row {
        int id = 0;
        QString firstName;
        QString lastName;
        QString hoursText;
        std::optional<Qualification> qualification;
        std::optional<QString> error;
        bool done = false;
    };
    friend class QuickCodeRowEditor;

    Row *rowOf(int id);
    int addRow(const QuickCodeDraft &value, qsizetype at);
    void removeRow(int id);
    void rowChanged(int id);
    void firstNameEdited(int id, const QString &text);
    void chooseValidity(int days);
    void create();
    void showResult();
    [[nodiscard]] bool creatingAllowed() const;
    [[nodiscard]] QWidget *buildHeader();
    [[nodiscard]] QWidget *buildForm();
    [[nodiscard]] QWidget *buildFooter();
    void refreshRows();
    void refresh();
    static QCoro::Task<void> runCreation(QPointer<QuickLoginCodesView> self, QList<int> ids, int validDays);

    ProviderScope &m_scope;
    Input m_input;
    QList<Row> m_rows;
    int m_nextRowId = 0;
    int m_validDays = 14;
    bool m_busy = false;
    bool m_closed = false;
    QList<QuickCodeCreated> m_created;
    std::shared_ptr<const RotationDto> m_rotation;  // while loaded

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_formColumn = nullptr;
    QWidget *m_footer = nullptr;
    QuickCodesResultView *m_result = nullptr;
    QToolButton *m_closeIcon = nullptr;
    NoticeBox *m_notice = nullptr;
    QWidget *m_columnTitles = nullptr;
    KeyedCardList *m_rowList = nullptr;
    QPushButton *m_addRow = nullptr;
    QList<ChoiceChip *> m_validityChips;
    QLabel *m_summary = nullptr;
    QBoxLayout *m_footerLine = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_showCreated = nullptr;
    BusyButton *m_create = nullptr;
};

// Opens the view over the window of context: the dialog on wide windows, the
// page "Login-Codes erstellen" on narrow ones.
void showQuickLoginCodes(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId,
                         const QString &stationName);
