#pragma once
// The dialogs in which the signed-in person changes their own data. Each
// reports true once the server saved the change (the opener then confirms it)
// and false when it was cancelled; only while context exists.
//
//   showEditProfileDialog(this, scope, user, [this](bool saved) { if (saved) showInfoSnackBar(this, u"Profil gespeichert."_s); });
#include "core/models/common_models.h"

#include <functional>

class ModalOverlay;
class ProviderScope;
class QWidget;

using SettingsDialogResult = std::function<void(bool saved)>;

// First and last name and gender.
ModalOverlay *showEditProfileDialog(QWidget *context, ProviderScope &scope, const UserDto &user,
                                    SettingsDialogResult onResult = {});
// Changes the password, or sets a first one for a person without.
ModalOverlay *showChangePasswordDialog(QWidget *context, ProviderScope &scope, SettingsDialogResult onResult = {});
// Sets or removes the own telephone number.
ModalOverlay *showOwnPhoneDialog(QWidget *context, ProviderScope &scope, const UserDto &user,
                                 SettingsDialogResult onResult = {});
