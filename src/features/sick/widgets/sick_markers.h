#pragma once

// The small shared pieces of the sick-report screens: the white card that
// frames every block (SickSection), the chip of the duty planned on a sick
// day (SickOriginalChip) and one day of a report with that duty (SickDayRow).
// sickPill itself is in core/widgets/sick_marks.
//
//   auto *section = new SickSection(u"Tage"_s, sickPill(u"aktiv"_s), parent);
//   section->addChild(new SickDayRow({.day = day.date, .text = line}, section));

#include <QDate>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class Pill;
struct SickDayDto;

class SickSection final : public QFrame {
    Q_OBJECT
public:
    // spacing: between the children; 0 when they bring their own.
    explicit SickSection(std::optional<QString> title = std::nullopt, Pill *pill = nullptr, int spacing = 0,
                         QWidget *parent = nullptr);

    // Stretched to the card's width.
    void addChild(QWidget *child);
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_children = nullptr;
    QLabel *m_title = nullptr;
};

struct SickOriginalChipData {
    std::optional<QString> code;
    std::optional<QString> label;
    std::optional<QString> color; // "#RRGGBB" as ShiftChip::hex reads it
    bool free = false;

    // The duty planned on the day; free when the member had none (skipped).
    [[nodiscard]] static SickOriginalChipData day(const SickDayDto &day);
};

// A large shift chip of the code, else the label, else "?"; a dashed "–" when free.
[[nodiscard]] QWidget *sickOriginalChip(const SickOriginalChipData &data, QWidget *parent = nullptr);

struct SickDayRowData {
    QDate day;
    SickOriginalChipData chip;
    QString text;
};

// The day, the chip, the text (two lines at most), and the trailing control,
// by default the "krank" pill.
class SickDayRow final : public QWidget {
    Q_OBJECT
public:
    explicit SickDayRow(SickDayRowData data, QWidget *trailing = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
