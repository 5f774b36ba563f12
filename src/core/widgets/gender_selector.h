/*
 * Declares a widget that holds the chosen gender, with nullopt for no answer, and reports clicks,
 * but not calls of setCurrent, through a callback that may be empty.
 */
#pragma once

// The gender choice of profile forms: "Keine Angabe", female, male.

#include "core/models/common_enums.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;

class GenderSelector final : public QWidget {
    Q_OBJECT
public:
    GenderSelector(std::optional<Gender> current, std::function<void(std::optional<Gender>)> onChanged,
                   const QString &hint = {}, QWidget *parent = nullptr);

    void setCurrent(std::optional<Gender> gender);
    [[nodiscard]] std::optional<Gender> current() const { return m_current; }

private:
    std::optional<Gender> m_current;
    QButtonGroup *m_group;
};
