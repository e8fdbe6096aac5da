#pragma once

namespace vertanum::app {

// Makes Qt's own dialogs and buttons (open, save, print, page setup, the standard buttons) speak
// Russian, as the rest of the program does, from the translations Qt carries (Debian's
// qt6-translations-l10n). True when they were found and installed; without them those dialogs
// stay in English and the program works on.
bool InstallQtTranslations();

}  // namespace vertanum::app
