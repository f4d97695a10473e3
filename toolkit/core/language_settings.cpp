/*
 * Holds the shared language settings; resetting puts back each member's default.
 */
#include "toolkit/core/language_settings.h"

LanguageSettings Language;

void ResetLanguage() { Language = LanguageSettings{}; }
