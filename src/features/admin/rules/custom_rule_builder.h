#pragma once

// The screen on which an organisation administrator builds a custom rule from
// one of the templates, or changes one: the template tiles, the rule's
// sentence with its fields and chips, the severity, name and source, and a
// preview of how often the rule would be violated in next month's plan of
// the current station. The values and their checks are CustomRuleValues.
//
//   auto *builder = new CustomRuleBuilder(scope, {.organizationId = org, .stationId = station,
//       .stationName = name, .shiftCodes = codes, .onSaved = [](const RuleConfigDto &) {…}});

#include "features/admin/rules/custom_rule_values.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class BusyRing;
class DraftSave;
class ErrorLine;
class FieldFrame;
class QHBoxLayout;
class NoticeBox;
class ProviderScope;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RuleSeveritySegments;

struct CustomRuleBuilderInputs {
    qint64 organizationId = 0;
    std::optional<RuleConfigDto> rule{};     // the custom rule being edited; none for a new one
    std::optional<qint64> stationId{};       // the session's station: the preview runs on it
    std::optional<QString> stationName{};
    QStringList shiftCodes{};                // that station's day and night codes, in list order
    std::function<void(const RuleConfigDto &)> onSaved{};
    std::function<void()> onCancel{};
};

class CustomRuleBuilder final : public QWidget {
    Q_OBJECT
public:
    CustomRuleBuilder(ProviderScope &scope, CustomRuleBuilderInputs inputs, QWidget *parent = nullptr);

    [[nodiscard]] const CustomRuleValues &values() const { return m_values; }
    // The first day of the calendar month after the one of now.
    [[nodiscard]] static QDate previewMonth(const QDateTime &now);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class TemplateTile;
    class RuleBody;

    void changed(const std::function<void(CustomRuleValues &)> &change);
    void refreshPreview();
    void save();
    void refresh();
    void rebuildRule();
    void refreshPreviewBox();
    // Rebuilt parts join the focus chain at its end; this puts them back in reading order.
    void fixTabOrder();
    // The parts of the builder, top to bottom.
    [[nodiscard]] QVBoxLayout *buildHeading();
    [[nodiscard]] QWidget *buildTiles(bool wide);
    [[nodiscard]] QWidget *buildSeverity();
    void buildNameAndSource(QVBoxLayout *column);
    [[nodiscard]] QWidget *buildPreviewBox();
    [[nodiscard]] QHBoxLayout *buildActions();
    [[nodiscard]] QWidget *buildRuleBody();
    [[nodiscard]] QString fieldMessage(const QString &local, bool showLocal, const QString &key) const;
    [[nodiscard]] QString serverError(const QString &key) const { return m_serverErrors.value(key); }

    static QCoro::Task<void> sendPreview(QPointer<CustomRuleBuilder> self, CustomRuleRequest request, QDate month,
                                         qint64 stationId, int run);

    QPointer<ProviderScope> m_scope;
    CustomRuleBuilderInputs m_inputs;
    DraftSave *m_save;
    CustomRuleValues m_values;
    bool m_submitted = false;
    std::optional<QString> m_saveError;
    QHash<QString, QString> m_serverErrors;
    std::optional<CustomRulePreviewDto> m_previewResult;
    bool m_previewBusy = false;
    std::optional<QString> m_previewError;
    int m_previewRun = 0;
    bool m_shownOnce = false;

    QList<TemplateTile *> m_tiles;
    QVBoxLayout *m_ruleSlot = nullptr;
    QWidget *m_ruleBody = nullptr;
    RuleSeveritySegments *m_segments = nullptr;
    QLabel *m_explanation = nullptr;
    FieldFrame *m_nameFrame = nullptr;
    QLineEdit *m_name = nullptr;
    FieldFrame *m_sourceFrame = nullptr;
    QLineEdit *m_source = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_previewTitle = nullptr;
    BusyRing *m_previewRing = nullptr;
    QVBoxLayout *m_previewLines = nullptr;
    NoticeBox *m_error = nullptr;
    QAbstractButton *m_cancel = nullptr;
    BusyButton *m_saveButton = nullptr;
};
