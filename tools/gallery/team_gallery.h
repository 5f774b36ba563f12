#pragma once

// The station team's forms for review by eye, on the loopback server
// (organisation 3, station 7): the profile of an employee account after a
// sign-in link in development mode, the profile of a plain member, the form
// that adds an organisation member, and the employee form. Wide from 840 px
// the form stands in a detail card, narrower it fills the window.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// "team-member-account", "team-member-profile", "team-member-add", "team-employee-form".
[[nodiscard]] QStringList teamGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderTeamGalleryPage(const QString &page, QSize windowSize);
