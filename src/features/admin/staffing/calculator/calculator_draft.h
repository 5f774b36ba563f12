#pragma once

// The editable input of the staffing calculator: one text per input as the
// user typed it, read, checked, compared with the legal values and turned
// into the server's input. It does not talk to the server.
//
//   CalculatorDraft draft(state.defaults);
//   draft.load(state.input, state.defaults);
//   draft.ratios[4] = u"1,8"_s;
//   if (draft.validate().isEmpty()) send(draft.toInput());

#include "core/models/staffing_calculator_models.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The keys of the calculator's inputs: the draft's messages, its overrides,
// the server's field errors and a hint's field all use them.
namespace CalculatorField {
inline constexpr int levelCount = 8;  // care levels 0 to 7
[[nodiscard]] QString residents(int level);  // "residents[3]"
[[nodiscard]] QString ratios(int level);     // "ratios[3]"
inline const QString additionalFte = QStringLiteral("additionalFte");
inline const QString additionalFteNote = QStringLiteral("additionalFteNote");
inline const QString reductionPercent = QStringLiteral("reductionPercent");
inline const QString reductionReason = QStringLiteral("reductionReason");
inline const QString overrideLimits = QStringLiteral("overrideLimits");
inline const QString dgkpMinShare = QStringLiteral("dgkpMinShare");
inline const QString supportMaxShare = QStringLiteral("supportMaxShare");
inline const QString fullTimeHoursPerWeek = QStringLiteral("fullTimeHoursPerWeek");
inline const QString notes = QStringLiteral("notes");
inline const QString planCheck = QStringLiteral("planCheck");
}  // namespace CalculatorField

class CalculatorDraft {
public:
    static constexpr int levelCount = CalculatorField::levelCount;

    explicit CalculatorDraft(const CalculatorDefaults &defaults = builtInCalculatorDefaults());

    // The defaults always hold eight ratios: a short list from the server is
    // filled with the built-in ratios, a longer one cut to eight.
    [[nodiscard]] const CalculatorDefaults &defaults() const { return m_defaults; }
    [[nodiscard]] double defaultRatio(int level) const;

    // Replaces the defaults and fills every text from the server's input.
    void load(const CalculatorInput &input, const CalculatorDefaults &defaults);

    // Field key to German message, one per failing field; empty when the
    // draft may be previewed and saved.
    [[nodiscard]] QMap<QString, QString> validate() const;
    [[nodiscard]] CalculatorInput toInput() const;
    // Changes with everything typed, also where the number stays the same ("20,0" for "20").
    [[nodiscard]] QString signature() const;
    // The keys whose value departs from the legal one, ratios by level first.
    [[nodiscard]] QStringList overrides() const;
    // Puts one value back to its legal default; unknown keys do nothing.
    void reset(const QString &key);
    void resetAll();

    // Empty reads 0; none for a text that is no whole number.
    [[nodiscard]] std::optional<qint64> residentsAt(int level) const;
    // Empty reads the default ratio; none when unreadable.
    [[nodiscard]] std::optional<double> ratioAt(int level) const;
    // Residents per ratio; none without both or with a ratio not above 0.
    [[nodiscard]] std::optional<double> levelFte(int level) const;
    [[nodiscard]] double minFte() const;
    [[nodiscard]] qint64 totalResidents() const;
    [[nodiscard]] std::optional<double> additionalFteValue() const;
    [[nodiscard]] std::optional<double> reductionValue() const;
    [[nodiscard]] std::optional<double> dgkpShareValue() const;
    [[nodiscard]] std::optional<double> supportShareValue() const;
    [[nodiscard]] std::optional<double> fullTimeValue() const;

    // The editable text of a field key, null for keys without one (the flags, unknown keys).
    [[nodiscard]] QString *text(const QString &key);

    // Plain strings hold nothing to release; kept so the owner ends the draft in one place.
    void dispose() {}

    std::array<QString, levelCount> residents;
    std::array<QString, levelCount> ratios;
    QString additionalFte;
    QString additionalFteNote;
    QString reductionPercent;
    QString reductionReason;
    QString dgkpMinShare;
    QString supportMaxShare;
    QString fullTimeHoursPerWeek;
    QString notes;
    bool overrideLimits = false;
    bool planCheck = false;

private:
    // Trimmed text: empty reads as fallback, else parseDecimalInput.
    [[nodiscard]] static std::optional<double> _decimal(const QString &text, double fallback);
    // Unreadable, or further than 1e-9 from the legal value.
    [[nodiscard]] static bool _differs(const std::optional<double> &value, double legal);

    CalculatorDefaults m_defaults;
};
