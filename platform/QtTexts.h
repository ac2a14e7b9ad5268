// SPDX-License-Identifier: MIT
#pragma once

// Makes Qt's own texts (a line edit's context menu, say) speak Russian like the rest of the
// program, whatever the desktop's language, from Qt's installed translations. False, with
// nothing changed, when they are not installed. Call once, after the application object.
bool InstallQtTranslations();
