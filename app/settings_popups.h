// The popup menus under the main bar's EdOptions, External and Colors items,
// their help lines, and the notice for the colour settings, which the
// program does not have yet.
#pragma once

void OptionsPopup();
void ExternalPopup();
void ColorsPopup();

// Help lines for MenuChoice while each popup runs.
void OptionsHelpLine();
void ExternalHelpLine();
void ColorsHelpLine();

// Two tones and a notice until a key is pressed; the main menu then opens on
// the number of the Colors item that was chosen.
void NotImplementedNotice();
