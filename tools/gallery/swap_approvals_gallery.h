#pragma once

// The swap approvals section for review by eye, filled from the test
// harness's loopback server: its three tabs, and the finished swaps' detail
// in the sheet of the narrow layout.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "admin-swaps-review", "admin-swaps-waiting", "admin-swaps-done", "admin-swaps-done-detail".
[[nodiscard]] QStringList swapApprovalsGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderSwapApprovalsGalleryPage(const QString &page, QSize windowSize);
