#pragma once

// The check rules' pieces for review by eye until the rules section shows
// them: rows beside the editor of a catalogue rule with its default hints,
// the editor of a custom rule, and the dialog that asks for the reason
// before a legal rule is relaxed. Wide from 760 px.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-rule-editor", "admin-rule-editor-custom", "admin-rule-relax".
[[nodiscard]] QStringList rulesGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderRulesGalleryPage(const QString &page, QSize windowSize);
