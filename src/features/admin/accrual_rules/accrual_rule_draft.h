#pragma once

// The unsaved input of one accrual rule while its editor is open: every typed
// value as the text the field shows, every choice as a value or a set. It
// checks the input with German messages under the server's field keys and
// builds the body that both saving and the live preview send.
//
//   AccrualRuleDraft draft = AccrualRuleDraft::create(typeId, planMonth);
//   draft.perShift = u"1:30"_s;
//   if (draft.validate(/*preview=*/true).isEmpty()) preview(draft.toUpsert());
//
// Category and qualification wires this client does not know (and the
// categories the editor offers no chip for) ride along unseen and are sent
// back unchanged.

#include "core/models/accrual_models.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Field key to German message, in the order of the checks.
using AccrualFieldErrors = QList<std::pair<QString, QString>>;

class AccrualRuleDraft final {
public:
    // A new rule on the given account, valid from the first day of month.
    [[nodiscard]] static AccrualRuleDraft create(std::optional<qint64> accountTypeId, YearMonth month);
    // A stored rule; with copy the start of a new rule that duplicates it.
    [[nodiscard]] static AccrualRuleDraft of(const AccrualRuleDto &rule, bool copy);

    QString name;
    std::optional<qint64> accountTypeId;
    AccrualTrigger trigger = AccrualTrigger::ShiftCategory;
    QSet<ShiftCategory> categories;
    QSet<QString> codes;
    QString windowStart;
    QString windowEnd;
    AccrualAmountMode mode = AccrualAmountMode::PerShift;
    // One text per mode side by side; only the current mode's counts.
    QString perShift;
    QString perHour;
    QString percent;
    QString min;  // blank: no minimum
    StaffingDays days;
    AnyYesNo nschgEligible = AnyYesNo::Any;
    QSet<Qualification> qualifications;  // empty: all
    AnyYesNo additional = AnyYesNo::Any;
    bool includeCustom = true;
    QString cap;  // blank: no monthly cap
    std::optional<QDate> validFrom;
    std::optional<QDate> validUntil;
    QString note;
    bool active = true;
    std::optional<qint64> sortOrder;
    QStringList unknownCategories;
    QStringList unknownQualifications;

    [[nodiscard]] std::optional<LocalTime> start() const;
    [[nodiscard]] std::optional<LocalTime> end() const;
    // Minutes per duty or per hour, or a whole percentage; none when unreadable.
    [[nodiscard]] std::optional<qint64> amountValue() const;
    // Whether any condition differs from "every duty counts".
    [[nodiscard]] bool hasConditions() const;

    // Empty when valid. The preview needs no name.
    [[nodiscard]] AccrualFieldErrors validate(bool preview = false) const;
    // Does not check: callers validate first.
    [[nodiscard]] AccrualRuleUpsert toUpsert() const;

    // The draft owns plain values only, so there is nothing to release; the
    // editor still calls this when it is torn down, and the draft is not used
    // afterwards.
    void dispose() {}

    // The categories and qualifications in the order they are sent.
    [[nodiscard]] static QList<ShiftCategory> knownCategories();
    [[nodiscard]] static QList<Qualification> knownQualifications();

private:
    AccrualRuleDraft() = default;
};
