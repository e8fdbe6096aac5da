#pragma once

#include <QString>

namespace vertanum::app {

// Makes Qt's own dialogs and buttons (open, save, print, page setup, the standard buttons) speak
// Russian, as the rest of the program does, from the translations Qt carries (Debian's
// qt6-translations-l10n). True when they were found and installed; without them those dialogs
// stay in English and the program works on.
bool InstallQtTranslations();

// The file type names Qt 6 gives the file dialog ("Folder", "File", "%1 File", "Drive"), which
// Debian's translations still carry only under Qt 5's context and so leave in English; empty for
// any other text.
QString FileTypeTranslation(const char* context, const char* source);

}  // namespace vertanum::app
