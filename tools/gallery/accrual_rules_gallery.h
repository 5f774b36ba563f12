#pragma once

// The accrual rule editor and its preview card for review by eye, filled from
// the test harness's loopback server.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-accrual-rule-editor" (a new rule with its preview),
// "admin-accrual-rule-conditions" (a time-window rule with its conditions open),
// "admin-accrual-preview-card" (the card's states side by side).
[[nodiscard]] QStringList accrualRulesGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAccrualRulesGalleryPage(const QString &page, QSize windowSize);
